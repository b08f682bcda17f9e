#include "shell/top_bar.h"

#include "screens/widgets.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace talso::shell {

using screens::ColorRect;
using screens::SvgImage;

namespace {
constexpr int kImageWidth = 74;
constexpr int kTitleMargin = 60;
constexpr int kIconSize = 30;

constexpr int kTitlePixels = 20;
constexpr int kSmallestTitlePixels = 12;
constexpr int kTitleFlags = Qt::AlignCenter | Qt::TextWordWrap;

// Shows the whole title, never cut, in the one size of all page titles: on one line, or on two
// for the longest (more, or smaller, only for a title longer than any real one).
class FittingTitle : public QLabel {
public:
    using QLabel::QLabel;

    QStringList pageTitles;

    QFont fitted() const {
        for (int pixels = pagesPixels(); pixels >= kSmallestTitlePixels; --pixels)
            if (fitsWhole(pixels, text()))
                return screens::appFont(pixels);
        return screens::appFont(kSmallestTitlePixels);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    bool fitsOneLine(int pixels, const QString& title) const {
        // A pixel or two spare: the painter lays text out with fractional advances.
        return QFontMetrics(screens::appFont(pixels)).horizontalAdvance(title) <=
               contentsRect().width() - 2;
    }
    bool fitsWhole(int pixels, const QString& title) const {
        const QRect room = contentsRect();
        const QRect need = QFontMetrics(screens::appFont(pixels))
                               .boundingRect(QRect(QPoint(), room.size()), kTitleFlags, title);
        return fitsOneLine(pixels, title) ||
               (need.width() <= room.width() && need.height() <= room.height());
    }
    // The one size for every page title: the largest that shows each whole, on one line or,
    // for the longest, two.
    int pagesPixels() const {
        for (int pixels = kTitlePixels; pixels > kSmallestTitlePixels; --pixels)
            if (std::all_of(pageTitles.begin(), pageTitles.end(),
                            [&](const QString& title) { return fitsWhole(pixels, title); }))
                return pixels;
        return kSmallestTitlePixels;
    }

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

void TopBar::setPageTitles(const QStringList& titles) {
    static_cast<FittingTitle*>(labelTopLocation)->pageTitles = titles;
    labelTopLocation->update();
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
