/*
 * Builds a list of closures that each bring an open window to one page or drawer state, and finds
 * the widgets there that a user can operate. A caller takes the stops from pageTour, runs open on
 * its harness, passes the returned root to shownControls, and may hand a control it got to
 * scrollIntoView. The state lives in the window itself, so a stop's controls have to be read
 * before the next stop hides them.
 */
#include "page_tour.h"

#include "screens/home_page.h"
#include "screens/modes_page.h"
#include "screens/sensors_page.h"
#include "screens/timers_page.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/drawer_menu.h"
#include "shell/firmware_page.h"
#include "shell/info_pages.h"
#include "shell/main_window.h"
#include "shell/navigation.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "shell_harness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace talso::shell::testing {

namespace {

// Layout requests wait as posted events. Delivering them first brings sizes up to date before the
// other events run, so callers don't measure the geometry from before a page switch.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// The page comes as a function and is looked up when open runs, so the tour can be built before
// there is a window. The returned root is the whole window, which makes visible controls around
// the page count as well.
PageStop pageStop(const char* name, QWidget* (*page)(MainWindow&)) {
    return {name, [page](ShellHarness& harness) {
                // The start-up's hidden first opening of the drawer ends first.
                settleDrawer(*harness.window().navigation());
                // The page function runs before showPage, so what it prepares, such as home's
                // low-battery warning, is in place when the page shows.
                harness.showPage(page(harness.window()));
                settle();
                return static_cast<QWidget*>(&harness.window());
            }};
}

// Puts the home page behind the drawer but returns the drawer alone, so the page's controls stay
// out of the stop. Group text other than "settings" means the connection group.
PageStop drawerStop(const char* name, const char* group) {
    return {name, [group](ShellHarness& harness) {
                MainWindow& window = harness.window();
                harness.showPage(window.home());
                settleDrawer(*window.navigation());
                DrawerMenu* drawer = window.navigation()->menu();
                drawer->openDrawer();
                settleDrawer(*window.navigation());
                const MenuItem header =
                    QByteArray(group) == "settings" ? MenuItem::Settings : MenuItem::Connection;
                // The header is clicked only while its group is folded, so a group left open by an
                // earlier stop stays as it is.
                if (!drawer->groupUnfolded(header))
                    QTest::mouseClick(drawer->row(header).rectangle, Qt::LeftButton);
                settle();
                return static_cast<QWidget*>(drawer);
            }};
}

bool isControl(QWidget* widget) {
    // A scroll bar is also a QAbstractSlider, so it has to be turned away before the slider test
    // below accepts it.
    if (qobject_cast<QScrollBar*>(widget))
        return false;
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
        qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) ||
        qobject_cast<QAbstractItemView*>(widget))
        return true;
    // The text field inside a spin box or choice box is part of that control, which is counted
    // already; counting both would list one control twice.
    if (qobject_cast<QLineEdit*>(widget))
        return !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) &&
               !qobject_cast<QComboBox*>(widget->parentWidget());
    const bool ours =
        qobject_cast<screens::SvgImage*>(widget) || qobject_cast<screens::ColorRect*>(widget);
    // Pictures and rectangles also serve as decoration; being reachable with Tab is what marks one
    // as a button.
    return ours && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

// The names have to differ: the screen reader test joins them with object names into map keys, and
// picks out "home" by its name.
std::vector<PageStop> pageTour() {
    return {
        pageStop("home",
                 [](MainWindow& w) -> QWidget* {
                     // The low-battery warning is a control of its own while it shows.
                     w.home()->status(screens::HomePage::Alarm).show(true);
                     return w.home();
                 }),
        pageStop("sensors", [](MainWindow& w) -> QWidget* { return w.sensors(); }),
        pageStop("modes", [](MainWindow& w) -> QWidget* { return w.modes(); }),
        pageStop("timers", [](MainWindow& w) -> QWidget* { return w.timers(); }),
        pageStop("reset", [](MainWindow& w) -> QWidget* { return w.factoryReset(); }),
        pageStop("connection list", [](MainWindow& w) -> QWidget* { return w.connectionList(); }),
        pageStop("quick setup step 1", [](MainWindow& w) -> QWidget* { return w.wifiStep1(); }),
        pageStop("quick setup step 2", [](MainWindow& w) -> QWidget* { return w.wifiStep2(); }),
        pageStop("Wi-Fi settings", [](MainWindow& w) -> QWidget* { return w.wifi(); }),
        pageStop("firmware", [](MainWindow& w) -> QWidget* { return w.firmware(); }),
        pageStop("information", [](MainWindow& w) -> QWidget* { return w.about(); }),
        drawerStop("drawer, settings", "settings"),
        drawerStop("drawer, connection", "connection"),
    };
}

// Searches at any depth but leaves out root itself. A control scrolled out of sight still counts
// as visible to Qt and is listed.
QList<QWidget*> shownControls(QWidget& root) {
    QList<QWidget*> controls;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (widget->isVisible() && isControl(widget))
            controls << widget;
    return controls;
}

// Climbs to the nearest scroll area whose content holds the control and moves that one alone;
// without such an area nothing happens.
void scrollIntoView(QWidget* control) {
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up);
            area && area->widget() && area->widget()->isAncestorOf(control)) {
            // Not ensureWidgetVisible: for a text field it shows only the cursor.
            const QRect shown(control->mapTo(area->widget(), QPoint(0, 0)), control->size());
            // ensureVisible takes a point and margins around it, so the centre with half the size
            // covers the control: one of 200x41 asks for margins of 101 and 21.
            area->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 1,
                                shown.height() / 2 + 1);
            settle();
            return;
        }
}

} // namespace talso::shell::testing
