/*
 * Gives a scroll area thin overlay scroll bars by setting one shared proxy style on the area and
 * both of its bars. The style answers two queries itself and leaves the rest to Fusion.
 */
#include "screens/overlay_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>

namespace talso::screens {

namespace {

constexpr int kBarWidth = 6;

class OverlayScrollBarStyle : public QProxyStyle {
public:
    OverlayScrollBarStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent)
            return kBarWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* overlayStyle() {
    // One style for every list, freed with the application.
    static QStyle* style = [] {
        auto* made = new OverlayScrollBarStyle;
        // QWidget::setStyle() takes no ownership, so the application becomes the parent; it must
        // exist before the first call.
        made->setParent(qApp);
        return made;
    }();
    return style;
}

} // namespace

void useOverlayScrollBars(QAbstractScrollArea* area) {
    area->setStyle(overlayStyle());
    // A style set on a widget does not pass to its children, so each bar needs its own call.
    area->verticalScrollBar()->setStyle(overlayStyle());
    area->horizontalScrollBar()->setStyle(overlayStyle());
}

} // namespace talso::screens
