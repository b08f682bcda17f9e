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

    // The face the bar draws its title in: the largest size that shows every page title whole
    // at this width (the longest on two lines), so titles keep one size from page to page.
    QFont titleFont() const;
    // Every title the bar shows, in the chosen language.
    void setPageTitles(const QStringList& titles);

    screens::ColorRect* rectangleTopMain = nullptr;
    screens::SvgImage* imageMainMenu = nullptr;
    screens::SvgImage* imageMainBack = nullptr;
    screens::SvgImage* imageBrand = nullptr;
    QLabel* labelTopLocation = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
};

} // namespace talso::shell
