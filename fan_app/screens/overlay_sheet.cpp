/*
 * Shows a card over a dimmed window and reports one accepted or rejected result. The caller fills
 * the body and adds buttons, then calls open(), which sizes the card, shows the sheet and picks
 * the focus. Escape, the back key and, if enabled, a tap outside all end in finish(), which emits
 * the result and lets the sheet delete itself. Until then an event filter on the window keeps the
 * sheet as large as the window.
 */
#include "screens/overlay_sheet.h"

#include "screens/widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talso::screens {

namespace {
// Kept free on both sides of the card, and above and below it as well.
constexpr int kSideMargin = 20;
constexpr int kWidestCard = 440;
constexpr int kButtonHeight = kFingerSize;

QString buttonStyle(bool primary) {
    // The app's blue, as on every page, so that Cancel looks the same in the sheets and in the
    // connection dialog.
    const QString blue = kBrandBlue.name();
    // QString::arg() replaces every occurrence of %1, so one call fills in all the places that use
    // the blue.
    return primary
               ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none;"
                                " border-radius: 8px; padding: 0 12px; }"
                                "QPushButton:pressed { background: #045387; }"
                                "QPushButton[focusVisible=\"true\"] { border: 2px solid #045387; }")
                     .arg(blue)
               : QStringLiteral("QPushButton { background: #FFFFFF; color: %1;"
                                " border: 1px solid %1; border-radius: 8px; padding: 0 12px; }"
                                "QPushButton:pressed { background: #E3EEF9; }"
                                "QPushButton[focusVisible=\"true\"] { border: 2px solid %1; }")
                     .arg(blue);
}
} // namespace

bool isSheetOpen(const QWidget* window) {
    // Sheets are children of the window itself, so this search finds them whichever page opened
    // them. A finished sheet that still waits for its deletion is hidden and does not count.
    const QList<OverlaySheet*> sheets = window->findChildren<OverlaySheet*>();
    return std::any_of(sheets.begin(), sheets.end(),
                       [](const OverlaySheet* sheet) { return sheet->isVisible(); });
}

OverlaySheet::OverlaySheet(QWidget* host)
    : QWidget(host->window()), window_(host->window()), card_(new QWidget(this)) {
    setObjectName("OverlaySheet");
    // The sheet must be created with new, and callers must not keep a plain pointer to it after it
    // has finished.
    setAttribute(Qt::WA_DeleteOnClose);
    card_->setObjectName("OverlaySheet_card");
    card_->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card, so labels and buttons inside it do not pick up the white
    // rounded background.
    card_->setStyleSheet("#OverlaySheet_card { background: #FFFFFF; border-radius: 12px; }");
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(18, 20, 18, 16);
    column->setSpacing(18);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    column->addLayout(body_);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(12);
    column->addLayout(buttons_);
    window_->installEventFilter(this);
    // An explicit hide keeps the sheet from appearing together with its window before open() is
    // called.
    hide();
}

QPushButton* makeSheetButton(QWidget* parent, const QString& objectName, const QString& text,
                             bool primary) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFont(appFont(16, true));
    button->setMinimumHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(buttonStyle(primary));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* OverlaySheet::addButton(const QString& objectName, const QString& text, bool primary) {
    auto* button = makeSheetButton(card_, objectName, text, primary);
    // Equal stretch gives the buttons equal shares of the row.
    buttons_->addWidget(button, 1);
    if (primary)
        default_ = button;
    return button;
}

void OverlaySheet::open() {
    // Placing comes first so that the sheet appears at its final size; raise() then lifts it above
    // its sibling widgets.
    place();
    show();
    raise();
    // A focus proxy set on the sheet wins over the default button, because setFocus() passes the
    // focus on to it. With neither, the sheet itself takes the focus so that keys still reach it.
    if (!focusProxy() && default_)
        default_->setFocus();
    else
        setFocus();
}

void OverlaySheet::finish(bool accepted) {
    if (done_)
        return;
    // Set before the signal goes out, so a slot that calls finish() again returns at once and the
    // result is reported once.
    done_ = true;
    window_->removeEventFilter(this);
    hide();
    // A slot may delete the sheet while handling the signal; the guarded pointer then turns null
    // and close() is skipped.
    QPointer<OverlaySheet> self(this);
    emit finished(accepted);
    if (self)
        close();
}

void OverlaySheet::place() {
    setGeometry(window_->rect());
    // A window 360 wide gives a card of 320, and one 800 wide gives the limit of 440. The inner
    // maximum keeps the width from going negative in a tiny window.
    const int width = qMin(kWidestCard, qMax(0, window_->width() - 2 * kSideMargin));
    card_->setFixedWidth(width);
    const QLayout* column = card_->layout();
    // Wrapped text grows taller as the card gets narrower, so the height is asked for at the width
    // just chosen. In a window 600 high the card is cut to at most 560.
    const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height();
    const int height = qMin(wanted, qMax(0, window_->height() - 2 * kSideMargin));
    card_->setFixedHeight(height);
    card_->move((window_->width() - width) / 2, (window_->height() - height) / 2);
}

void OverlaySheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
}

void OverlaySheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused button, as Space does, and otherwise the default one.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused && isAncestorOf(focused))
            focused->click();
        else if (default_)
            default_->click();
        break;
    default:
        break;
    }
    // Keys never fall through to the page under the sheet.
    event->accept();
}

void OverlaySheet::keyReleaseEvent(QKeyEvent* event) {
    // Closing on the release keeps that release from reaching the page as its own back key.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && !event->isAutoRepeat())
        finish(false);
    event->accept();
}

void OverlaySheet::mousePressEvent(QMouseEvent* event) {
    // A tap on the dimmed page belongs to the sheet, not to what lies under it.
    pressedOutside_ = event->button() == Qt::LeftButton &&
                      !card_->geometry().contains(event->position().toPoint());
    event->accept();
}

void OverlaySheet::mouseReleaseEvent(QMouseEvent* event) {
    // Both the press and the release must fall outside the card, so a drag that starts on the card
    // and ends beside it cancels nothing.
    const bool tappedOutside = pressedOutside_ && event->button() == Qt::LeftButton &&
                               !card_->geometry().contains(event->position().toPoint());
    pressedOutside_ = false;
    event->accept();
    if (cancelOnOutsideTap_ && tappedOutside)
        finish(false);
}

bool OverlaySheet::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base result is returned, so the window still handles its own
    // resize.
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

bool OverlaySheet::focusNextPrevChild(bool next) {
    // Tab cycles through the sheet's own controls only; Qt moving the focus off a closed sheet
    // goes its usual way.
    if (!isVisible())
        return QWidget::focusNextPrevChild(next);
    QWidget* start = focusWidget() ? focusWidget() : this;
    // Walks the window's circular focus chain, skipping widgets outside the sheet, until it finds
    // one that can take Tab or comes back to the start. The start case returns true as well, which
    // tells Qt the key is dealt with and leaves the focus where it was.
    for (QWidget* candidate = start;;) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            return true;
        if (candidate != this && isAncestorOf(candidate) && candidate->isVisible() &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

} // namespace talso::screens
