/*
 * Lays a translucent sheet with a centred warning box over its parent and greys the parent's other
 * direct children while it is shown. Showing or hiding the overlay is the only switch: event()
 * passes the change to greyThePages, which sets or removes an effect on each sibling. Size follows
 * the parent through an event filter, and the resize that results centres the box again. Both
 * labels stay empty until setTexts is called.
 */
#include "shell/no_connection_overlay.h"

#include "shell/layout_rules.h"

#include <QEvent>
#include <QGraphicsColorizeEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace talso::shell {

namespace {
constexpr int kBoxHeight = 165;
} // namespace

NoConnectionOverlay::NoConnectionOverlay(QWidget* parent)
    : ColorRect(parent, "Rectangle_No_connection", QColor::fromRgba(0x83000000)) {
    rectangleNoConnectionText = new screens::ColorRect(this, "Rectangle_no_connection_text",
                                                       QColor::fromRgba(0xF0FFFFFF), 14);
    auto* column = new QVBoxLayout(rectangleNoConnectionText);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    labelWarning = screens::makeLabel(rectangleNoConnectionText, "Label_Warning", {}, 20, true,
                                      screens::kWarning);
    labelNoConnection =
        screens::makeLabel(rectangleNoConnectionText, "Label_no_connection", {}, 17);
    for (QLabel* label : {labelWarning, labelNoConnection}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Covers the whole page area, whatever size it takes.
    if (parent)
        parent->installEventFilter(this);
}

bool NoConnectionOverlay::event(QEvent* event) {
    // These two events follow the overlay's own show and hide calls even while an ancestor is
    // hidden, so the greying is already in place when the window appears.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        greyThePages(event->type() == QEvent::ShowToParent);
    return ColorRect::event(event);
}

void NoConnectionOverlay::greyThePages(bool grey) {
    if (!parentWidget())
        return;
    // The last values stay readable but no longer look live.
    for (QWidget* page : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The overlay is a direct child of the same parent, so without this test it would grey its
        // own warning.
        if (page == this)
            continue;
        if (!grey) {
            // A widget holds one effect at a time; setting null deletes the greying, and setting a
            // new one deletes the one before.
            page->setGraphicsEffect(nullptr);
            continue;
        }
        auto* greying = new QGraphicsColorizeEffect(page);
        greying->setColor(QColor(0x80, 0x80, 0x80));
        greying->setStrength(1.0);
        page->setGraphicsEffect(greying);
    }
}

bool NoConnectionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return ColorRect::eventFilter(watched, event);
}

void NoConnectionOverlay::setTexts(const QString& warning, const QString& noConnection) {
    labelWarning->setText(warning);
    labelNoConnection->setText(noConnection);
}

void NoConnectionOverlay::fitToWindow() {
    const int boxWidth = noConnectionBoxWidth(width());
    // Integer halves: in a page area 640 high the box starts at (640 - 165) / 2 = 237.
    rectangleNoConnectionText->setGeometry((width() - boxWidth) / 2, (height() - kBoxHeight) / 2,
                                           boxWidth, kBoxHeight);
}

void NoConnectionOverlay::resizeEvent(QResizeEvent* event) {
    ColorRect::resizeEvent(event);
    fitToWindow();
}

} // namespace talso::shell
