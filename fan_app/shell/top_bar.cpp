#include "shell/top_bar.h"

#include "screens/widgets.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>

namespace talso::shell {

using screens::ColorRect;
using screens::SvgImage;

namespace {
constexpr int kImageWidth = 74;
constexpr int kTitleMargin = 60;
constexpr int kIconSize = 30;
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

    Label_Top_location = screens::MakeLabel(Rectangle_Top_Main, "Label_Top_location", {}, 20, false,
                                            screens::kWhite);
    Label_Top_location->setAlignment(Qt::AlignCenter);
    Image_Brand = new SvgImage(Rectangle_Top_Main, "Image_Brand", ":/fan/logo.svg");
    Image_Brand->hide();
    Image_main_menu = new SvgImage(Rectangle_Top_Main, "Image_main_menu", ":/fan/icons/menu.svg");
    Image_main_back = new SvgImage(Rectangle_Top_Main, "Image_main_back", ":/fan/icons/back.svg");
    Image_main_back->hide();
    for (SvgImage* image : {Image_main_menu, Image_main_back})
        image->setCursor(Qt::PointingHandCursor);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Rectangle_Top_Main->setGeometry(rect());
    const int h = height();
    // The pictures are centred in their 74-wide tap areas.
    const QRect iconArea((kImageWidth - kIconSize) / 2, (h - kIconSize) / 2, kIconSize, kIconSize);
    Image_main_menu->setGeometry(iconArea);
    Image_main_back->setGeometry(iconArea.translated(kImageWidth, 0));
    Image_Brand->setGeometry(kImageWidth * 2, 8, 120, h - 16);
    Label_Top_location->setGeometry(kTitleMargin, 0, qMax(0, width() - 2 * kTitleMargin), h);
}

} // namespace talso::shell
