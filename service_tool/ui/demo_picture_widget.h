#pragma once

#include <QColor>
#include <QSvgRenderer>
#include <QWidget>

namespace kiv::ui {

// One picture of the simulated control panel: a symbol drawn plain or lit, that reacts to the
// mouse like the panel's buttons.
class DemoPictureWidget : public QWidget {
    Q_OBJECT
public:
    DemoPictureWidget(const QString& symbol, const QColor& color, QWidget* parent = nullptr);

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSvgRenderer renderer_;
    bool held_ = false;
};

} // namespace kiv::ui
