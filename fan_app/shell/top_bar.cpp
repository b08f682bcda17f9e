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

    QFont Fitted() const {
        const QRect room = contentsRect();
        for (int pixels = kTitlePixels; pixels >= kSmallestOneLinePixels; --pixels) {
            const QFont face = screens::AppFont(pixels);
            // A pixel or two spare: the painter lays text out with fractional advances.
            if (QFontMetrics(face).horizontalAdvance(text()) <= room.width() - 2)
                return face;
        }
        for (int pixels = kTitlePixels - 2; pixels >= kSmallestTitlePixels; --pixels) {
            const QFont face = screens::AppFont(pixels);
            const QFontMetrics metrics(face);
            const QRect need = metrics.boundingRect(QRect(QPoint(), room.size()), kTitleFlags, text());
            if (need.width() <= room.width() && need.height() <= room.height())
                return face;
        }
        return screens::AppFont(kSmallestTitlePixels);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(Fitted());
        painter.drawText(contentsRect(), kTitleFlags, text());
    }
};

} // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent) {
    screens::InitScreenResources();
    setObjectName("Layout_Top_Main");
    Rectangle_Top_Main = new ColorRect(this, "Rectangle_Top_Main", screens::kBrandBlue);
    auto* shadow = new QGraphicsDropShadowEffect(Rectangle_Top_Main);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    Rectangle_Top_Main->setGraphicsEffect(shadow);

    Label_Top_location = new FittingTitle(Rectangle_Top_Main);
    Label_Top_location->setObjectName("Label_Top_location");
    Label_Top_location->setFont(screens::AppFont(kTitlePixels));
    screens::SetTextColour(Label_Top_location, screens::kWhite);
    Label_Top_location->setAlignment(Qt::AlignCenter);
    Image_Brand = new SvgImage(Rectangle_Top_Main, "Image_Brand", ":/fan/logo.svg");
    Image_Brand->hide();
    Image_main_menu = new SvgImage(Rectangle_Top_Main, "Image_main_menu", ":/fan/icons/menu.svg");
    Image_main_back = new SvgImage(Rectangle_Top_Main, "Image_main_back", ":/fan/icons/back.svg");
    Image_main_back->hide();
    for (SvgImage* image : {Image_main_menu, Image_main_back}) {
        image->setCursor(Qt::PointingHandCursor);
        // The title's room depends on which images are shown.
        image->installEventFilter(this);
    }
}

QFont TopBar::TitleFont() const {
    return static_cast<const FittingTitle*>(Label_Top_location)->Fitted();
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        LayOut();
    return QWidget::eventFilter(watched, event);
}

void TopBar::LayOut() {
    Rectangle_Top_Main->setGeometry(rect());
    const int h = height();
    // The shown images take the 74-wide tap areas from the left, a hidden one leaves no gap;
    // each picture is centred in its area.
    int taken = 0;
    for (SvgImage* image : {Image_main_menu, Image_main_back}) {
        if (image->isHidden())
            continue;
        image->setGeometry(taken * kImageWidth + (kImageWidth - kIconSize) / 2, (h - kIconSize) / 2,
                           kIconSize, kIconSize);
        ++taken;
    }
    Image_Brand->setGeometry(kImageWidth * 2, 8, 120, h - 16);
    // Equal room on both sides keeps the title centred on the bar.
    const int margin = qMax(kTitleMargin, taken * kImageWidth);
    Label_Top_location->setGeometry(margin, 0, qMax(0, width() - 2 * margin), h);
}

} // namespace talso::shell
