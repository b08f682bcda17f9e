#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace talso::screens {

// A modal card inside the window, as a phone app shows its dialogs and pickers: it covers the
// whole window, dims the page, centres a white card no wider than the window and keeps taps
// and keys from reaching the page. Escape rejects; closing deletes the sheet.
// While one is open the window's own keys (back, menu) stay with it: see isSheetOpen().
class OverlaySheet : public QWidget {
    Q_OBJECT
public:
    // Covers `host`'s window and follows its size.
    explicit OverlaySheet(QWidget* host);

    // Where the content goes, above the buttons.
    QVBoxLayout* body() const { return body_; }
    // A wide button along the bottom; the last primary one is the default for Enter.
    QPushButton* addButton(const QString& objectName, const QString& text, bool primary);
    QWidget* card() const { return card_; }
    // A tap on the dimmed page outside the card closes the sheet as Cancel does.
    void setCancelOnOutsideTap(bool cancel) { cancelOnOutsideTap_ = cancel; }

    void open();
    // Closes with `accepted` reported once through finished().
    void finish(bool accepted);

signals:
    void finished(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();

    QWidget* window_;
    QWidget* card_;
    QVBoxLayout* body_;
    QHBoxLayout* buttons_;
    QPushButton* default_ = nullptr;
    bool done_ = false;
    bool cancelOnOutsideTap_ = false;
    bool pressedOutside_ = false;
};

// A button in the sheets' look: primary filled blue, the others (Cancel among them) outlined.
QPushButton* makeSheetButton(QWidget* parent, const QString& objectName, const QString& text,
                             bool primary);

// True while a sheet covers the window, so that the window leaves its keys to the sheet.
bool isSheetOpen(const QWidget* window);

} // namespace talso::screens
