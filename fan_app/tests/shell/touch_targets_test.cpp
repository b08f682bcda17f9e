/*
 * Checks with simulated taps and keys that the window's controls are large enough for a finger and
 * that the focus ring follows the keyboard, not the tap. The size test opens one stop of the page
 * tour per data row, scrolls each control into view and probes the window around its centre. The
 * focus tests walk through the drawer by tapping named widgets, then compare pictures of the
 * focused widget with and without the focus. Slides of the drawer have to be settled between taps,
 * since a tap is aimed at where a widget lies at that moment.
 */
#include "page_tour.h"
#include "shell/main_window.h"
#include "shell_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

using namespace talso;
using shell::testing::ShellHarness;

namespace {

// Least width and height of a tap area, in the window's own pixels.
constexpr int kFinger = 48;

// childAt gives the innermost visible widget, so a hit on a part inside the control counts as
// well. It gives null outside the window or where no child lies, which counts as a miss.
bool touches(QWidget& window, QWidget* control, QPoint at) {
    QWidget* hit = window.childAt(at);
    return hit && (hit == control || control->isAncestorOf(hit));
}

// How wide and high the area is that a finger can land on around the control's centre and
// still reach it (or a part of it), as the window system finds the widget under a tap.
QSize tapArea(QWidget& window, QWidget* control) {
    const QPoint centre = control->mapTo(&window, control->rect().center());
    auto reach = [&](QPoint step) {
        int n = 0;
        // Walks outwards one pixel at a time until another widget or the edge is hit, at most 400
        // steps, so n is the number of pixels reached beyond the centre.
        while (n < 400 && touches(window, control, centre + step * (n + 1)))
            ++n;
        return n;
    };
    // The 1 is the centre pixel. A control 48 wide has its centre at x = 23, so it reaches 23 to
    // the left and 24 to the right: 23 + 24 + 1 = 48.
    return {reach({-1, 0}) + reach({1, 0}) + 1, reach({0, -1}) + reach({0, 1}) + 1};
}

// A check box or radio button reacts to a press at the corners of its finger-sized area too.
bool pressReachesButton(QWidget& window, QAbstractButton* button, QPoint offset) {
    const QPoint corner = button->mapTo(&window, button->rect().center()) + offset;
    QWidget* hit = window.childAt(corner);
    if (!hit)
        return false;
    // Remembered before the click because the checked button of an exclusive group can't be
    // unchecked directly; checking the former one again is what undoes the press.
    QAbstractButton* checkedBefore = button->group() ? button->group()->checkedButton() : nullptr;
    const bool wasChecked = button->isChecked();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // The click goes to the widget found under the point, in that widget's coordinates, so a label
    // or frame covering the button has to pass the press on for the test to succeed.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, corner));
    // Back to how the page was, so the next control is measured where it was laid out.
    if (checkedBefore)
        checkedBefore->setChecked(true);
    else
        button->setChecked(wasChecked);
    // Delivers pending layout requests at once; setting the state back only queues them, and the
    // caller goes on to measure without returning to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Exactly one click: 0 means the press got lost, 2 would switch the button twice.
    return clicks.count() == 1;
}

} // namespace

class TouchTargetsTest : public QObject {
    Q_OBJECT
private slots:
    void everyControl_takesAFingerSizedTap_data();
    void everyControl_takesAFingerSizedTap();
    void taps_leaveNoFocusRing();
    void sheetOpenedByATap_ringsItsButtonOnlyAfterAKey();
    void keys_showTheFocusRing_data();
    void keys_showTheFocusRing();
};

// A row carries only the index of its stop; the test builds the tour again and opens that stop on
// a fresh harness.
void TouchTargetsTest::everyControl_takesAFingerSizedTap_data() {
    QTest::addColumn<int>("stop");
    const auto tour = shell::testing::pageTour();
    for (int i = 0; i < int(tour.size()); ++i)
        QTest::newRow(qPrintable(tour[i].name)) << i;
}

void TouchTargetsTest::everyControl_takesAFingerSizedTap() {
    QFETCH(int, stop);
    ShellHarness harness;
    harness.writeSettingsFile(shell::testing::settingsBytes(0, {{"Kitchen", "00AA00AA00AA00AA"}}));
    shell::MainWindow& window = harness.openWindow();
    window.resize(360, 640);
    QWidget* root = shell::testing::pageTour()[stop].open(harness);
    const QList<QWidget*> controls = shell::testing::shownControls(*root);
    // A stop without controls is accepted only if it has a root of its own; finding none in the
    // whole window means that the search failed.
    QVERIFY(!controls.isEmpty() || root != &window);
    // Larger than the 360 x 640 window, so the first measured control replaces it; boundedTo keeps
    // the smaller width and the smaller height separately.
    QSize smallest(1000, 1000);
    for (QWidget* control : controls) {
        shell::testing::scrollIntoView(control);
        const QString what =
            control->objectName() + " (" + control->metaObject()->className() + ")";
        // In a list the rows are what a finger aims at, so each row's height is checked instead of
        // the area of the list.
        if (auto* list = qobject_cast<QListWidget*>(control)) {
            for (int row = 0; row < list->count(); ++row) {
                const QRect item = list->visualItemRect(list->item(row));
                QVERIFY2(item.height() >= kFinger, qPrintable(what));
                smallest = smallest.boundedTo(item.size());
            }
            continue;
        }
        const QSize area = tapArea(window, control);
        qWarning() << "DBG" << what << control->geometry() << control->mapTo(&window, QPoint())
                   << area;
        smallest = smallest.boundedTo(area);
        QVERIFY2(area.width() >= kFinger && area.height() >= kFinger,
                 qPrintable(what + QString(": %1 x %2").arg(area.width()).arg(area.height())));
        const QPoint centre = control->mapTo(&window, control->rect().center());
        // 48 / 2 - 1 = 23, so the corners lie 23 pixels from the centre and still inside an area
        // of exactly 48. tapArea measures only along the two axes; a neighbour that cuts into a
        // corner shows up here.
        const int half = kFinger / 2 - 1;
        for (QPoint corner :
             {QPoint(-half, -half), QPoint(half, -half), QPoint(-half, half), QPoint(half, half)})
            QVERIFY2(touches(window, control, centre + corner), qPrintable(what));
        auto* box = qobject_cast<QAbstractButton*>(control);
        // Only check boxes and radio buttons are really pressed, as pressReachesButton can put
        // their checked state back.
        if (box && (qobject_cast<QCheckBox*>(box) || qobject_cast<QRadioButton*>(box))) {
            QVERIFY2(pressReachesButton(window, box, QPoint(-half, -half)), qPrintable(what));
            QVERIFY2(pressReachesButton(window, box, QPoint(half, half)), qPrintable(what));
        }
    }
    qInfo("smallest tap area: %d x %d", smallest.width(), smallest.height());
}

namespace {

// Whether the focused widget draws a ring: it looks different with the focus than without.
bool ringShown(QWidget* widget) {
    // No widget, or one without the focus, counts as showing no ring. A test that needs the focus
    // to be there has to check it separately.
    if (!widget || !widget->hasFocus())
        return false;
    const QImage focused = widget->grab().toImage();
    widget->clearFocus();
    const QImage unfocused = widget->grab().toImage();
    // Gives the focus back with a neutral reason, so that the restoring itself doesn't pass for a
    // Tab key.
    widget->setFocus(Qt::OtherFocusReason);
    return focused != unfocused;
}

// Clicks the middle of the named widget, or the child lying there, after scrolling it into view. A
// missing widget is recorded as a failure and ends this helper, not the calling test.
void tap(QWidget& window, const char* name) {
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(widget, name);
    shell::testing::scrollIntoView(widget);
    const QPoint middle = widget->rect().center();
    QWidget* touched = widget->childAt(middle);
    QWidget* target = touched ? touched : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// Tab until the focus reaches the target, as a keyboard user does: at least once.
bool tabTo(QWidget& window, QWidget* target) {
    // The key is pressed before the focus is compared, so a target that already has the focus must
    // be left and reached again. The limit of 200 ends the search when the target isn't in the tab
    // order.
    for (int press = 0; press < 200; ++press) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &window, Qt::Key_Tab);
        if (QApplication::focusWidget() == target)
            return true;
    }
    return false;
}

QWidget* openShownWindow(ShellHarness& harness) {
    shell::MainWindow& window = harness.openWindow();
    window.activateWindow();
    // Widgets get the keyboard focus only in an active window; without it the ring checks would
    // say nothing.
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    shell::testing::settleDrawer(*window.navigation());
    return &window;
}

} // namespace

void TouchTargetsTest::taps_leaveNoFocusRing() {
    ShellHarness harness;
    QWidget* window = openShownWindow(harness);
    QVERIFY(window);
    // A keyboard user was here before: the ring goes with the first tap.
    QTest::keyClick(window, Qt::Key_Tab);
    // The order is a route: the drawer opens, its settings part unfolds, a page is chosen, and
    // only then can the controls of that page be tapped.
    const char* taps[] = {
        "Image_main_menu",       "Rectangle_m_Settings",        "Rectangle_m_Sensors",
        "CheckBox_Light_sensor", "TrackBar_Temperature_sensor", "Image_main_menu",
        "Rectangle_m_Modes",     "CheckBox_Silent_mode",        "TrackBar_Boost_speed"};
    for (const char* name : taps) {
        tap(*window, name);
        shell::testing::settleDrawer(*harness.window().navigation());
        QVERIFY2(!ringShown(QApplication::focusWidget()), name);
    }
}

void TouchTargetsTest::sheetOpenedByATap_ringsItsButtonOnlyAfterAKey() {
    ShellHarness harness;
    // The recorded message boxes would open no sheet, and there would be no button to look at.
    harness.realDialogs = true;
    QWidget* window = openShownWindow(harness);
    QVERIFY(window);
    tap(*window, "Image_main_menu");
    shell::testing::settleDrawer(*harness.window().navigation());
    tap(*window, "Rectangle_m_Settings");
    tap(*window, "Rectangle_m_Modes");
    shell::testing::settleDrawer(*harness.window().navigation());
    tap(*window, "Image_24_hours_mode_help");
    auto* ok = window->findChild<QWidget*>("OverlaySheet_ok");
    QVERIFY(ok && ok->isVisible());
    // Checked before the ring, because ringShown also gives false for a widget without the focus.
    QCOMPARE(QApplication::focusWidget(), ok);
    QVERIFY(!ringShown(ok));
    QTest::keyClick(ok, Qt::Key_Tab);
    // Looks at whichever widget has the focus now, as Tab may have moved it.
    QVERIFY(ringShown(QApplication::focusWidget()));
}

void TouchTargetsTest::keys_showTheFocusRing_data() {
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("control");
    // An empty menu item means that the control is looked for without opening the drawer.
    QTest::newRow("menu button") << QString() << "Image_main_menu";
    QTest::newRow("check box") << "Rectangle_m_Sensors"
                               << "CheckBox_Motion_sensor";
    QTest::newRow("slider") << "Rectangle_m_Modes"
                            << "TrackBar_Boost_speed";
    QTest::newRow("radio button") << "Rectangle_m_Timers"
                                  << "RadioButton_turn_off_delay_timer_5_min";
    QTest::newRow("help icon") << "Rectangle_m_Modes"
                               << "Image_24_hours_mode_help";
}

void TouchTargetsTest::keys_showTheFocusRing() {
    QFETCH(QString, menuItem);
    QFETCH(QString, control);
    ShellHarness harness;
    QWidget* window = openShownWindow(harness);
    QVERIFY(window);
    if (!menuItem.isEmpty()) {
        tap(*window, "Image_main_menu");
        shell::testing::settleDrawer(*harness.window().navigation());
        tap(*window, "Rectangle_m_Settings");
        tap(*window, qPrintable(menuItem));
        shell::testing::settleDrawer(*harness.window().navigation());
    }
    auto* target = window->findChild<QWidget*>(control);
    QVERIFY(target);
    QVERIFY(tabTo(*window, target));
    QVERIFY(ringShown(target));
    // A tap anywhere on the page takes the ring away, though the focus stays.
    tap(*window, "Label_Top_location");
    // Same focus check as above, but now after a tap on a plain label: the ring has to go even
    // though the tapped widget isn't the one that had it.
    QVERIFY(!ringShown(QApplication::focusWidget()));
}

QTEST_MAIN(TouchTargetsTest)
#include "touch_targets_test.moc"
