#pragma once

#include <QFont>
#include <QWidget>

class QLabel;

namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

// Layout_Top_Main: the blue bar with the menu and back images and the page title.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget* parent = nullptr);

    // The face the bar draws its title in: the largest that shows it whole, on one line or two.
    QFont TitleFont() const;

    screens::ColorRect* Rectangle_Top_Main = nullptr;
    screens::SvgImage* Image_main_menu = nullptr;
    screens::SvgImage* Image_main_back = nullptr;
    screens::SvgImage* Image_Brand = nullptr;
    QLabel* Label_Top_location = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
};

} // namespace talso::shell
