/*
 * Builds a menu that slides in from the window's left edge over a dimming shade and reports taps
 * by row index. The kRows table drives buildRows, and a row's place in it is the index that
 * itemTapped sends and that setTexts and setSelected use. openDrawer and closeDrawer record the
 * direction in opening_ and start slide_, whose finished handler announces the result and hides a
 * closed drawer. A narrow strip at the edge turns a swipe to the right into openDrawer and passes
 * a plain tap on to the page below.
 */
#include "shell/drawer_menu.h"

#include "screens/overlay_scroll_bars.h"
#include "screens/settings_controls.h"
#include "screens/widgets.h"
#include "shell/layout_rules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;
using screens::SvgImage;

namespace {

constexpr int kSlideMs = 200;
constexpr int kRowHeight = 50;
constexpr int kEdgeWidth = 12;
// A swipe is twice as long as the 12-pixel strip is wide, so it ends outside the strip. Its moves
// still arrive, because Qt keeps sending the mouse to the pressed widget until the release.
constexpr int kSwipeDistance = 24;
constexpr int kSubItemIndent = 28;
const QColor kRowFill = QColor::fromRgba(0xFFFFFFFF);
const QColor kSelectedFill = QColor::fromRgba(0xFFE3F0FD);

// Object names and picture of one row. buildRows finds arrows by the word "arrow" in an image
// name, so renaming an image can change what it shows.
struct RowDesign {
    const char* item;
    const char* rectangle;
    const char* label;
    const char* icon;
    // An initializer_list does not own its elements; these stay valid because their arrays live as
    // long as the table.
    std::initializer_list<const char*> images; // the first one shows the icon
    bool subItem;
};

// List order of ListBox_Menu.
const RowDesign kRows[kMenuItemCount] = {
    {"ListBoxItem_m_Home",
     "Rectanglem_m_home",
     "Label_m_home",
     "home",
     {"Image_m_home", "Image11"},
     false},
    {"ListBoxIte_m_Settings",
     "Rectangle_m_Settings",
     "Label_m_Settings",
     "settings",
     {"Image_m_settings", "Image_settings_m_arrow_down", "Image_settings_m_arrow_up"},
     false},
    {"ListBoxIte_m_Sensors",
     "Rectangle_m_Sensors",
     "Label_m_Sensors",
     "sensors",
     {"Image1", "Image12"},
     true},
    {"ListBoxIte_m_Modes",
     "Rectangle_m_Modes",
     "Label_m_Modes",
     "modes",
     {"Image13", "Image2"},
     true},
    {"ListBoxIte_m_Timers",
     "Rectangle_m_Timers",
     "Label_m_Timers",
     "timers",
     {"Image14", "Image3"},
     true},
    {"ListBoxIte_m_Reset",
     "Rectangle_m_Reset",
     "Label_m_Reset",
     "reset",
     {"Image15", "Image4"},
     true},
    {"ListBoxIte_m_Connection",
     "Rectangle_m_Connection",
     "Label_m_Connection",
     "connection",
     {"Image7", "Image_m_Connection_arrow_down", "Image_m_Connection_arrow_up"},
     false},
    {"ListBoxIte_m_List", "Rectangle_m_List", "Label_m_List", "list", {"Image16", "Image5"}, true},
    {"ListBoxItem_m_wifi_setup",
     "Rectangle_m_wifi_setup",
     "Label_m_wifi_setup",
     "wifi",
     {"Image17", "Image6"},
     true},
    {"ListBoxItem_m_Engineer_firmware",
     "Rectangle_m_Engineer_firmware",
     "Label_m_Engineer_firmware",
     "firmware",
     {"Image22", "Image72"},
     false},
    {"ListBoxIte_m_Information",
     "Rectanglem_m_Information",
     "Label_m_Information",
     "information",
     {"Image18", "Image8"},
     false},
};

QString icon(const QString& name) {
    return QStringLiteral(":/fan/icons/%1.svg").arg(name);
}

} // namespace

// A header's rows in display order. An item that heads no group gives an empty list, which
// groupUnfolded reports as folded.
std::vector<MenuItem> groupItems(MenuItem header) {
    if (header == MenuItem::Settings)
        return {MenuItem::Sensors, MenuItem::Modes, MenuItem::Timers, MenuItem::Reset};
    if (header == MenuItem::Connection)
        return {MenuItem::List, MenuItem::WifiSetup};
    return {};
}

DrawerMenu::DrawerMenu(QWidget* window) : QWidget(window), window_(window), slide_(this, "pos") {
    screens::initScreenResources();
    setObjectName("MultiView_Menu");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The shade and the edge strip are children of the window, not of the drawer, because they
    // cover parts of the window outside it. Alpha 0x66 is 102 of 255, so the black is about 40
    // percent opaque.
    shade = new ColorRect(window, "MultiView_Menu_shade", QColor::fromRgba(0x66000000));
    shade->hide();
    connect(shade, &ColorRect::clicked, this, &DrawerMenu::closeDrawer);
    edgeSwipe = new QWidget(window);
    edgeSwipe->setObjectName("MultiView_Menu_edge");
    // The strip is a plain QWidget, so its mouse events are handled in this class's eventFilter.
    edgeSwipe->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new ColorRect(this, "Layout_Top_Menu", screens::kBrandBlue);
    layoutTopMenu = top;
    labelMenu = screens::makeLabel(top, "Label_menu", {}, 20, false, screens::kWhite);
    imageBack = new SvgImage(top, "Image_back", icon("back"));
    imageBack->setFixedSize(screens::kFingerSize, screens::kFingerSize);
    imageBack->setIconSize(30);
    imageBack->setCursor(Qt::PointingHandCursor);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(13, 0, 16, 0);
    topRow->addWidget(imageBack);
    topRow->addSpacing(9);
    topRow->addWidget(labelMenu, 1);
    column->addWidget(top);
    connect(imageBack, &SvgImage::clicked, this, &DrawerMenu::closeDrawer);

    listBoxMenu = new QScrollArea(this);
    listBoxMenu->setObjectName("ListBox_Menu");
    listBoxMenu->setFrameShape(QFrame::NoFrame);
    listBoxMenu->setWidgetResizable(true);
    listBoxMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    screens::grabTouchScrolling(listBoxMenu->viewport());
    screens::useOverlayScrollBars(listBoxMenu);
    column->addWidget(listBoxMenu, 1);
    connect(listBoxMenu->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DrawerMenu::onMenuScrolled);
    buildRows();

    slide_.setDuration(kSlideMs);
    slide_.setEasingCurve(QEasingCurve::OutCubic);
    // One handler serves both directions and goes by opening_. Stopping a slide midway does not
    // raise finished, so a drawer turned back halfway announces only the state it ends in.
    connect(&slide_, &QPropertyAnimation::finished, this, [this] {
        if (opening_) {
            emit onMenuShown();
            return;
        }
        // Hiding waits for the end of the slide; done in closeDrawer, it would make the drawer
        // vanish at once.
        hide();
        shade->hide();
        emit onMenuHidden();
    });
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(1.0);
    setGraphicsEffect(opacity_);
    hide();
    // Uses layoutTopMenu, shade and edgeSwipe, so it must come after they are created.
    fitToWindow(window->width(), window->height());
}

void DrawerMenu::buildRows() {
    auto* content = new QWidget(listBoxMenu);
    content->setObjectName("ListBox_Menu_content");
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (int i = 0; i < kMenuItemCount; ++i) {
        const RowDesign& design = kRows[i];
        MenuRow& row = rows_[i];
        row.item = new QFrame(content);
        row.item->setObjectName(design.item);
        row.item->setFixedHeight(kRowHeight);
        auto* holder = new QHBoxLayout(row.item);
        holder->setContentsMargins(0, 0, 0, 0);
        row.rectangle = new ColorRect(row.item, design.rectangle, kRowFill);
        row.rectangle->setCursor(Qt::PointingHandCursor);
        holder->addWidget(row.rectangle);
        auto* line = new QHBoxLayout(row.rectangle);
        // A sub-item starts at 18 + 28 = 46 pixels, a main item at 18.
        line->setContentsMargins(18 + (design.subItem ? kSubItemIndent : 0), 0, 18, 0);
        line->setSpacing(14);
        row.label = screens::makeLabel(row.rectangle, design.label, {}, 17);
        // Lets a tap on the text reach the rectangle below it, which sends the signal.
        row.label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Long translations take a second line instead of running past the drawer's edge.
        row.label->setWordWrap(true);
        row.tapTargets.push_back(row.rectangle);
        int n = 0;
        for (const char* name : design.images) {
            // "Image_m_Connection_arrow_up" contains "arrow" and does not end in "down", so it
            // gets the up arrow; "Image12" gets the row's own icon.
            const bool arrow = QString(name).contains("arrow");
            const QString picture = !arrow                           ? icon(design.icon)
                                    : QString(name).endsWith("down") ? icon("arrow_down")
                                                                     : icon("arrow_up");
            auto* image = new SvgImage(row.rectangle, name, picture);
            image->setFixedSize(26, 26);
            row.tapTargets.push_back(image);
            // An image has its own click signal, so it reports the same index as the rectangle.
            // The index is captured by value because the loop variable is gone when the tap comes.
            connect(image, &SvgImage::clicked, this, [this, i] { emit itemTapped(i); });
            if (n == 0) {
                // The label follows the first image and takes the stretch, so arrows added
                // afterwards sit at the right edge. Both arrows are in the layout, and showGroup
                // leaves one of them visible.
                line->addWidget(image);
                line->addWidget(row.label, 1);
            } else if (arrow) {
                line->addWidget(image);
            } else {
                // The design's second picture of a page item stays out of sight.
                image->hide();
            }
            ++n;
        }
        connect(row.rectangle, &ColorRect::clicked, this, [this, i] { emit itemTapped(i); });
        list->addWidget(row.item);
    }
    // This stretch must stay the last entry, since addSection inserts just before it.
    list->addStretch(1);
    list_ = list;
    listBoxMenu->setWidget(content);
    // The lookup goes by object name through the whole subtree, so it needs the rows in place and
    // the names as kRows spells them. showGroup uses the pointers without a check.
    imageSettingsMArrowDown = findChild<SvgImage*>("Image_settings_m_arrow_down");
    imageSettingsMArrowUp = findChild<SvgImage*>("Image_settings_m_arrow_up");
    imageMConnectionArrowDown = findChild<SvgImage*>("Image_m_Connection_arrow_down");
    imageMConnectionArrowUp = findChild<SvgImage*>("Image_m_Connection_arrow_up");
}

void DrawerMenu::setTexts(const std::array<QString, kMenuItemCount>& labels, const QString& title) {
    for (int i = 0; i < kMenuItemCount; ++i)
        rows_[i].label->setText(labels[i]);
    labelMenu->setText(title);
}

void DrawerMenu::addSection(QWidget* section) {
    // Below the menu's items, above the stretch that keeps the rows at the top.
    section->setParent(listBoxMenu->widget());
    // With 11 rows and the stretch, count() is 12 and the section goes in at position 11. The next
    // one goes in at 12, so sections keep the order in which they were added.
    list_->insertWidget(list_->count() - 1, section);
}

void DrawerMenu::openDrawer() {
    // opening_ stays true while the drawer is open, not just while it slides, so a repeated call
    // does nothing.
    if (opening_)
        return;
    opening_ = true;
    shade->setGeometry(window_->rect());
    shade->setVisible(shadeOn_);
    // The shade is raised before the drawer, which puts it above the page but below the menu.
    shade->raise();
    show();
    raise();
    slide_.stop();
    // Starting from the current position lets an interrupted slide turn round without a jump: a
    // drawer caught at -120 moves from there to 0.
    slide_.setStartValue(pos());
    slide_.setEndValue(QPoint(0, 0));
    slide_.start();
}

// Does nothing unless the drawer is open or opening. The shade stays up until the slide has ended.
void DrawerMenu::closeDrawer() {
    if (!opening_)
        return;
    opening_ = false;
    slide_.stop();
    slide_.setStartValue(pos());
    slide_.setEndValue(QPoint(-width(), 0));
    slide_.start();
}

void DrawerMenu::finishSlide() {
    // Jumping to the total duration ends the animation as if it had run out, so the finished
    // handler runs before this returns.
    if (slide_.state() == QAbstractAnimation::Running)
        slide_.setCurrentTime(slide_.totalDuration());
}

// With hidden set, the drawer can be shown and slide without being seen. The opacity changes at
// once, the shade's setting at the next openDrawer.
void DrawerMenu::setFirstShowLook(bool hidden) {
    opacity_->setOpacity(hidden ? 0.0 : 1.0);
    shadeOn_ = !hidden;
}

void DrawerMenu::fitToWindow(int windowWidth, int windowHeight) {
    setFixedSize(drawerWidth(windowWidth), windowHeight);
    // The top bar takes 12 percent of the height: 84 pixels in a window 700 high.
    layoutTopMenu->setFixedHeight(qRound(windowHeight * 0.12));
    // Only a closed drawer at rest is moved. Its place depends on its width, so a new width needs
    // a new position, while a running slide is left alone.
    if (!opening_ && slide_.state() != QAbstractAnimation::Running)
        placeOutside();
    shade->setGeometry(window_->rect());
    edgeSwipe->setGeometry(0, 0, kEdgeWidth, windowHeight);
    // The strip goes above the page so that it gets the press first; a visible drawer is then
    // raised above the strip, so its own left edge stays tappable.
    edgeSwipe->raise();
    if (isVisible())
        raise();
}

void DrawerMenu::placeOutside() {
    move(-width(), 0);
}

// An index out of range is ignored. Other rows keep their state, so the caller must unselect the
// previous row; with several selected, selectedIndex returns the lowest.
void DrawerMenu::setSelected(int index, bool selected) {
    if (index < 0 || index >= kMenuItemCount)
        return;
    rows_[index].selected = selected;
    rows_[index].rectangle->setFill(selected ? kSelectedFill : kRowFill);
}

int DrawerMenu::selectedIndex() const {
    for (int i = 0; i < kMenuItemCount; ++i)
        if (rows_[i].selected)
            return i;
    return -1;
}

// The header must be Settings or Connection, because the arrow choice below treats everything
// other than Settings as Connection.
void DrawerMenu::showGroup(MenuItem header, bool unfolded) {
    for (MenuItem item : groupItems(header))
        row(item).item->setVisible(unfolded);
    SvgImage* down =
        header == MenuItem::Settings ? imageSettingsMArrowDown : imageMConnectionArrowDown;
    SvgImage* up = header == MenuItem::Settings ? imageSettingsMArrowUp : imageMConnectionArrowUp;
    down->setVisible(!unfolded);
    up->setVisible(unfolded);
}

bool DrawerMenu::groupUnfolded(MenuItem header) const {
    const std::vector<MenuItem> items = groupItems(header);
    // isHidden tells whether the row itself was hidden. isVisible would also be false for an
    // unfolded group while the whole drawer is closed.
    return !items.empty() && !row(items.front()).item->isHidden();
}

bool DrawerMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edgeSwipe)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        swipeStart_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        swiping_ = true;
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // A press at x 5 becomes a swipe at x 29, which is 24 further right; vertical movement
        // does not count. Clearing swiping_ keeps later moves from opening again and the release
        // from being taken for a tap.
        if (swiping_ && at.x() - swipeStart_.x() >= kSwipeDistance) {
            swiping_ = false;
            openDrawer();
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Still set at the release means the distance was not reached, so the press is
            // replayed where it began.
            if (swiping_)
                passTapThroughEdge(swipeStart_);
            swiping_ = false;
        }
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// The strip lies over every page's left edge: a tap that is no swipe belongs to what is under
// it, such as the left end of the connection list's bar.
void DrawerMenu::passTapThroughEdge(QPoint globalPosition) {
    // childAt skips widgets with this attribute; without it the strip would find itself. It is
    // cleared right after, or the strip would get no further presses.
    edgeSwipe->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* target = window_->childAt(window_->mapFromGlobal(globalPosition));
    edgeSwipe->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!target)
        return;
    const QPointF local = target->mapFromGlobal(QPointF(globalPosition));
    const QPointF scene = window_->mapFromGlobal(QPointF(globalPosition));
    // The target reads positions in its own coordinates, so the point is converted for it, for the
    // window and for the screen.
    QMouseEvent press(QEvent::MouseButtonPress, local, scene, QPointF(globalPosition),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QCoreApplication::sendEvent(target, &press);
    // The button that changed is the left one, but none is held any more, hence NoButton for the
    // held buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, local, scene, QPointF(globalPosition),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace talso::shell
