#pragma once

#include "screens/widgets.h"

class QLabel;

namespace talso::shell {

// Rectangle_No_connection: dims the page area while the fan does not answer, and greys the
// pages under it until the fan answers again.
class NoConnectionOverlay : public screens::ColorRect {
    Q_OBJECT
public:
    explicit NoConnectionOverlay(QWidget* parent = nullptr);
    void setTexts(const QString& warning, const QString& noConnection);
    // The message box stays centred, W - 40 wide, at most 600.
    void fitToWindow();

    screens::ColorRect* rectangleNoConnectionText = nullptr;
    QLabel* labelWarning = nullptr;
    QLabel* labelNoConnection = nullptr;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void greyThePages(bool grey);
};

} // namespace talso::shell
