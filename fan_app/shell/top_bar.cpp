#include "shell/top_bar.h"

#include "screens/widgets.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

namespace talso::shell {

using screens::ColorRect;
using screens::SvgImage;

namespace {
constexpr int kImageWidth = 74;
constexpr int kTitleMargin = 60;
constexpr int kIconSize = 30;

constexpr int kTitlePixels = 20;
constexpr int kSmallestOneLinePixels = 15;
constexpr int kSmallestTitlePixels = 12;
constexpr int kTitleFlags = Qt::AlignCenter | Qt::TextWordWrap;

// Shows the whole title, never cut: on one line, a little smaller where needed, otherwise
// wrapped onto two lines (or more for a title longer than any real one).
class FittingTitle : public QLabel {
public:
    using QLabel::QLabel;

    QFont fitted() const {
        const QRect room = contentsRect();
        for (int pixels = kTitlePixels; pixels >= kSmallestOneLinePixels; --pixels) {
            const QFont face = screens::appFont(pixels);
            // A pixel or two spare: the painter lays text out with fractional advances.
            if (QFontMetrics(face).horizontalAdvance(text()) <= room.width() - 2)
                return face;
        }
        for (int pixels = kTitlePixels - 2; pixels >= kSmallestTitlePixels; --pixels) {
            const QFont face = screens::appFont(pixels);
            const QFontMetrics metrics(face);
            const QRect need =
                metrics.boundingRect(QRect(QPoint(), room.size()), kTitleFlags, text());
            if (need.width() <= room.width() && need.height() <= room.height())
                return face;
        }
        return screens::appFont(kSmallestTitlePixels);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(fitted());
        painter.drawText(contentsRect(), kTitleFlags, text());
    }
};

} // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent) {
    screens::initScreenResources();
    setObjectName("Layout_Top_Main");
    rectangleTopMain = new ColorRect(this, "Rectangle_Top_Main", screens::kBrandBlue);
    auto* shadow = new QGraphicsDropShadowEffect(rectangleTopMain);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    rectangleTopMain->setGraphicsEffect(shadow);

    labelTopLocation = new FittingTitle(rectangleTopMain);
    labelTopLocation->setObjectName("Label_Top_location");
    labelTopLocation->setFont(screens::appFont(kTitlePixels));
    screens::setTextColour(labelTopLocation, screens::kWhite);
    labelTopLocation->setAlignment(Qt::AlignCenter);
    imageBrand = new SvgImage(rectangleTopMain, "Image_Brand", ":/fan/logo.svg");
    imageBrand->hide();
    imageMainMenu = new SvgImage(rectangleTopMain, "Image_main_menu", ":/fan/icons/menu.svg");
    imageMainBack = new SvgImage(rectangleTopMain, "Image_main_back", ":/fan/icons/back.svg");
    imageMainBack->hide();
    for (SvgImage* image : {imageMainMenu, imageMainBack}) {
        image->setCursor(Qt::PointingHandCursor);
        image->setIconSize(kIconSize);
        // The title's room depends on which images are shown.
        image->installEventFilter(this);
    }
}

QFont TopBar::titleFont() const {
    return static_cast<const FittingTitle*>(labelTopLocation)->fitted();
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        layOut();
    return QWidget::eventFilter(watched, event);
}

void TopBar::layOut() {
    rectangleTopMain->setGeometry(rect());
    const int h = height();
    // The shown images take the 74-wide tap areas from the left, the bar's whole height, a
    // hidden one leaves no gap; each picture is drawn small in the middle of its area.
    int taken = 0;
    for (SvgImage* image : {imageMainMenu, imageMainBack}) {
        if (image->isHidden())
            continue;
        image->setGeometry(taken * kImageWidth, 0, kImageWidth, h);
        ++taken;
    }
    imageBrand->setGeometry(kImageWidth * 2, 8, 120, h - 16);
    // Equal room on both sides keeps the title centred on the bar.
    const int margin = qMax(kTitleMargin, taken * kImageWidth);
    labelTopLocation->setGeometry(margin, 0, qMax(0, width() - 2 * margin), h);
}

} // namespace talso::shell
