#pragma once

#include <QPropertyAnimation>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace talso::screens {
class ColorRect;
class SvgImage;
} // namespace talso::screens

namespace talso::shell {

// Items of ListBox_Menu in list order; the value is the item's index in the list.
enum class MenuItem {
    Home,
    Settings,
    Sensors,
    Modes,
    Timers,
    Reset,
    Connection,
    List,
    WifiSetup,
    EngineerFirmware,
    Information,
};
inline constexpr int kMenuItemCount = 11;

// One row of the menu: its frame, label and every picture that is a tap target for it.
struct MenuRow {
    QFrame* item = nullptr;
    screens::ColorRect* rectangle = nullptr;
    QLabel* label = nullptr;
    std::vector<QWidget*> tapTargets;
    bool selected = false;
};

// MultiView_Menu: the drawer that slides in from the left over the window, with a dimming shade
// behind it and a 12-wide strip at the window's left edge that opens it by a swipe.
class DrawerMenu : public QWidget {
    Q_OBJECT
public:
    explicit DrawerMenu(QWidget* window);

    void setTexts(const std::array<QString, kMenuItemCount>& labels, const QString& title);
    // A block of rows of its own below the menu's items, scrolled with them.
    void addSection(QWidget* section);

    void openDrawer();
    void closeDrawer();
    // The slide is running or the drawer is out.
    bool isOpenOrOpening() const { return opening_; }
    // Ends a running slide at once (its shown or hidden notification follows).
    void finishSlide();
    QPropertyAnimation& slide() { return slide_; }

    // The normal look (opaque, with the shade) comes only after the hidden first opening.
    void setFirstShowLook(bool hidden);

    // The drawer's width follows the window.
    void fitToWindow(int windowWidth, int windowHeight);

    MenuRow& row(MenuItem item) { return rows_[static_cast<int>(item)]; }
    const MenuRow& row(MenuItem item) const { return rows_[static_cast<int>(item)]; }
    void setSelected(int index, bool selected);
    // Index of a selected item, -1 if none.
    int selectedIndex() const;

    // The foldable groups: the header's arrows and whether its items are shown.
    void showGroup(MenuItem header, bool unfolded);
    bool groupUnfolded(MenuItem header) const;

    QWidget* layoutTopMenu = nullptr;
    QLabel* labelMenu = nullptr;
    screens::SvgImage* imageBack = nullptr;
    QScrollArea* listBoxMenu = nullptr;
    screens::SvgImage* imageSettingsMArrowDown = nullptr;
    screens::SvgImage* imageSettingsMArrowUp = nullptr;
    screens::SvgImage* imageMConnectionArrowDown = nullptr;
    screens::SvgImage* imageMConnectionArrowUp = nullptr;
    // The shade over the window while the drawer is out; a tap on it closes the drawer.
    screens::ColorRect* shade = nullptr;
    // The strip at the left edge that takes the opening swipe.
    QWidget* edgeSwipe = nullptr;

signals:
    void itemTapped(int index);
    void onMenuShown();
    void onMenuHidden();
    void onMenuScrolled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows();
    void placeOutside();
    void passTapThroughEdge(QPoint globalPosition);

    QWidget* window_;
    std::array<MenuRow, kMenuItemCount> rows_{};
    QVBoxLayout* list_ = nullptr;
    QPropertyAnimation slide_;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    bool opening_ = false;
    bool shadeOn_ = true;
    QPoint swipeStart_;
    bool swiping_ = false;
};

// Items of each foldable group.
std::vector<MenuItem> groupItems(MenuItem header);

} // namespace talso::shell
