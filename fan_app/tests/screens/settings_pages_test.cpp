/*
 * Drives the settings pages as a user would, with clicks, keys and the time picker, and compares
 * the commands they queue byte for byte. Answers from the fan go in through the fixture's receive,
 * either to prepare a page or to show that they move controls without sending anything back. Both
 * directions meet in the userChange debounce: a user action starts it, received settings are held
 * off while it runs, and tests end it by calling onTrackBarTimeout instead of waiting. The last
 * test examines drawn pixels rather than commands.
 */
#include "screens_fixture.h"

#include "screens/settings_controls.h"
#include "screens/time_editor.h"
#include "screens/time_picker.h"
#include "screens/widgets.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionButton>
#include <QtTest>

using Bytes = std::vector<std::uint8_t>;
// Needed for the Bytes columns, since QFETCH gets its values back through Qt's meta-type system.
Q_DECLARE_METATYPE(Bytes)

namespace {

bool shown(ScreensFixture& f, const char* name) {
    return f.shown(QString::fromLatin1(name));
}

// A tap in the middle of a widget, on whatever lies there (a time editor's inner line edit).
void tapMiddle(QWidget* widget) {
    const QPoint middle = widget->rect().center();
    // QTest sends the event straight to the widget it is given, without the hit test of a real
    // tap, so the child under the point is looked up here. Where there is no child, childAt
    // returns null and the widget itself is clicked. The point is then translated into the
    // target's own coordinates.
    QWidget* touched = widget->childAt(middle);
    QWidget* target = touched ? touched : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, middle));
}

// Null means that the editor is missing or disabled, so the caller fails on a clear check and not
// on a tap that did nothing.
talso::screens::TimePicker* tapOpen(ScreensFixture& f, const char* editorName) {
    auto* editor = f.find<talso::screens::TimeEditor>(editorName);
    if (!editor || !editor->isEnabled())
        return nullptr;
    tapMiddle(editor);
    return editor->picker();
}

// Closes a time editor's picker the way a user does: tap the time, pick, tap OK.
void pickTime(ScreensFixture& f, const char* editorName, QTime picked) {
    talso::screens::TimePicker* picker = tapOpen(f, editorName);
    // A failing QVERIFY returns from this helper only. The calling test goes on, with the failure
    // already recorded.
    QVERIFY(picker);
    picker->setTime(picked);
    // The button is found by the editor's object name plus a suffix, for example
    // TimeEdit_Silent_mode_to_picker_ok, so the picker's naming has to follow the editor's.
    QTest::mouseClick(picker->findChild<QPushButton*>(QString(editorName) + "_picker_ok"),
                      Qt::LeftButton);
    QVERIFY(!f.find<talso::screens::TimeEditor>(editorName)->pickerOpen());
}

} // namespace

class SettingsPagesTest : public QObject {
    Q_OBJECT
private slots:
    void tap_sendsTheControlsFrame_data();
    void tap_sendsTheControlsFrame();
    void checkBox_clickReadsTheOldStateAndProgrammaticChangesSendNothing();
    void pollAnswerWithinTheDebounce_leavesSettingsButUpdatesIcons();
    void dispatcherMoveOfABar_sendsNothing_theNextUserMoveSends();
    void userMoveOfEachBar_sendsItsParameterAndLabelsTheValue_data();
    void userMoveOfEachBar_sendsItsParameterAndLabelsTheValue();
    void userMoveOfABar_pausesTouchScrollingUntilTheDebounceEnds();
    void timeEditorPicker_sendsSecondsOfDayEvenUnchanged_data();
    void timeEditorPicker_sendsSecondsOfDayEvenUnchanged();
    void currentTimeEditor_dropsTheSeconds();
    void temperatureVeil_takesTheTapsUnderIt();
    void humidityMode_showsTheThresholdRowOnlyForManual_data();
    void humidityMode_showsTheThresholdRowOnlyForManual();
    void modeChanges_swapAndEnableTheirItems();
    void helpImages_showTheirMessages_data();
    void helpImages_showTheirMessages();
    void checkMarks_areDrawnInTheAppsBlueInsideTheirBox_data();
    void checkMarks_areDrawnInTheAppsBlueInsideTheirBox();
};

// The expected data is a parameter and its new value. A check box row expects the opposite of the
// state the page starts in: light starts clear and sends 01, motion starts ticked and sends 00. A
// radio button row expects the code of that button.
void SettingsPagesTest::tap_sendsTheControlsFrame_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Bytes>("beforehand"); // a poll answer that puts the page in shape
    QTest::addColumn<int>("function");
    QTest::addColumn<Bytes>("data");
    const Bytes none;
    QTest::newRow("light on") << "CheckBox_Light_sensor" << none << 3 << Bytes{0x10, 0x01};
    QTest::newRow("motion off") << "CheckBox_Motion_sensor" << none << 3 << Bytes{0x12, 0x00};
    QTest::newRow("switch off") << "CheckBox_External_switch" << none << 3 << Bytes{0x13, 0x00};
    QTest::newRow("temperature on")
        << "CheckBox_Temperature_sensor" << none << 3 << Bytes{0x11, 0x01};
    QTest::newRow("24 hours off") << "CheckBox_24_hours_mode" << none << 3 << Bytes{0x03, 0x00};
    QTest::newRow("silent on") << "CheckBox_Silent_mode" << none << 3 << Bytes{0x1E, 0x01};
    // The interval items are hidden while 24-hour mode is on, so this row first lets the fan
    // report that mode as off.
    QTest::newRow("interval on") << "CheckBox_Interval_speed" << Bytes{0x03, 0x00} << 3
                                 << Bytes{0x1D, 0x01};
    QTest::newRow("humidity auto again")
        << "RadioButton_Humidity_sensor_auto" << none << 3 << Bytes{0x0F, 0x01};
    QTest::newRow("humidity manual")
        << "RadioButton_Humidity_sensor_manual" << none << 3 << Bytes{0x0F, 0x02};
    QTest::newRow("humidity disable")
        << "RadioButton_Humidity_sensor_disable" << none << 3 << Bytes{0x0F, 0x00};
    // The value is a code, not minutes: 2, 3, 4 and 6 stand for 5, 15, 30 and 60 minutes. The step
    // from 4 to 6 means the code cannot be worked out from a button's place in the list.
    QTest::newRow("off delay 5") << "RadioButton_turn_off_delay_timer_5_min" << none << 3
                                 << Bytes{0x23, 0x02};
    QTest::newRow("off delay 15") << "RadioButton_turn_off_delay_timer_15_min" << none << 3
                                  << Bytes{0x23, 0x03};
    QTest::newRow("off delay 30") << "RadioButton_turn_off_delay_timer_30_min" << none << 3
                                  << Bytes{0x23, 0x04};
    QTest::newRow("off delay 60") << "RadioButton_turn_off_delay_timer_60_min" << none << 3
                                  << Bytes{0x23, 0x06};
    // The on delay has its own codes: 0, 1 and 2 for 0, 2 and 5 minutes. Code 2 means 5 minutes in
    // both lists, but the codes around it differ.
    QTest::newRow("on delay 0") << "RadioButton_Turn_on_delay_timer_0_min" << none << 3
                                << Bytes{0x24, 0x00};
    QTest::newRow("on delay 2") << "RadioButton_Turn_on_delay_timer_2_min" << none << 3
                                << Bytes{0x24, 0x01};
    QTest::newRow("on delay 5") << "RadioButton_Turn_on_delay_timer_5_min" << none << 3
                                << Bytes{0x24, 0x02};
}

void SettingsPagesTest::tap_sendsTheControlsFrame() {
    QFETCH(QString, control);
    QFETCH(Bytes, beforehand);
    QFETCH(int, function);
    QFETCH(Bytes, data);
    ScreensFixture f;
    if (!beforehand.empty())
        f.receive(beforehand);
    auto* widget = f.find<QAbstractButton>(control);
    // The visibility check makes sure that the row has brought the page into a state where a user
    // could tap this control.
    QVERIFY(widget && widget->isVisibleTo(&f.root));
    QTest::mouseClick(widget, Qt::LeftButton);
    // Exactly one command is allowed, so neither the earlier answer nor the state change that
    // comes with the click may add another.
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(int(f.queued[0].function), function);
    QCOMPARE(f.queued[0].data, data);
    // The tap also has to start the debounce. Without it, a poll answer still carrying the old
    // value could flip the control back.
    QCOMPARE(f.state.userEditing, 1);
    QVERIFY(f.userChange.timer().isActive());
}

void SettingsPagesTest::checkBox_clickReadsTheOldStateAndProgrammaticChangesSendNothing() {
    ScreensFixture f;
    auto* box = f.find<QCheckBox>("CheckBox_Temperature_sensor");
    // The space key and the mouse both count as user clicks. The command carries the state the
    // click leads to: 01 for the first, 00 for the second.
    QTest::keyClick(box, Qt::Key_Space);
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QCOMPARE(f.queued.size(), 2u);
    QCOMPARE(f.queued[0].data, (Bytes{0x11, 0x01}));
    QCOMPARE(f.queued[1].data, (Bytes{0x11, 0x00}));
    // A state set from outside runs only the change handler: the veil follows, nothing is sent.
    box->setChecked(true);
    QVERIFY(shown(f, "Rectangle_Sensors_gray"));
    // The bar is enabled by the change handler, so it follows a state set by code just as it
    // follows a tap.
    QVERIFY(f.find<QSlider>("TrackBar_Temperature_sensor")->isEnabled());
    QCOMPARE(f.queued.size(), 2u);
}

void SettingsPagesTest::pollAnswerWithinTheDebounce_leavesSettingsButUpdatesIcons() {
    ScreensFixture f;
    auto* silent = f.find<QCheckBox>("CheckBox_Silent_mode");
    // The click starts the debounce, so the answer below arrives while the user's choice is
    // protected: 1E 00 and 18 with 80 are passed over, and only the status item 0E 01 changes its
    // image.
    QTest::mouseClick(silent, Qt::LeftButton);
    QVERIFY(silent->isChecked());
    f.receive({0x1E, 0x00, 0x18, 80, 0x0E, 0x01});
    QVERIFY(silent->isChecked());
    QCOMPARE(f.find<QSlider>("TrackBar_Boost_speed")->value(), 100);
    QVERIFY(shown(f, "Image_Silent_mode_on"));
    // After the debounce the same 1E 00 is applied, so a lasting difference is settled in the
    // fan's favour.
    f.userChange.onTrackBarTimeout();
    f.receive({0x1E, 0x00});
    QVERIFY(!silent->isChecked());
}

void SettingsPagesTest::dispatcherMoveOfABar_sendsNothing_theNextUserMoveSends() {
    ScreensFixture f;
    auto* bar = f.find<QSlider>("TrackBar_Boost_speed");
    // The bar starts at 100, so 80 is a real move: the change handler runs, but the move counts as
    // the fan's and queues nothing.
    f.receive({0x18, 80});
    QCOMPARE(bar->value(), 80);
    QCOMPARE(f.find<QLabel>("Label_Boost_speed_value")->text(), QString("80 %"));
    QVERIFY(f.queued.empty());
    // One key step takes 80 to 81. That it sends shows that the fan's move left no flag behind to
    // silence the user's.
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(f.queued.size(), 1u);
    // Track bars send with function 2, while check boxes, radio buttons and time editors use
    // function 3.
    QCOMPARE(int(f.queued[0].function), 2);
    QCOMPARE(f.queued[0].data, (Bytes{0x18, 81}));
    QCOMPARE(f.find<QLabel>("Label_Boost_speed_value")->text(), QString("81 %"));
    // A click on the bar sends its value again.
    QTest::mouseRelease(bar, Qt::LeftButton);
    QCOMPARE(f.queued.back().data, (Bytes{0x18, 81}));
}

void SettingsPagesTest::userMoveOfEachBar_sendsItsParameterAndLabelsTheValue_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("label");
    // Names the control that must be on before the bar accepts input. An empty name means that the
    // bar is enabled from the start.
    QTest::addColumn<QString>("enabledBy");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    // The value the bar starts with. In each row it lies above the minimum, which leaves room for
    // the one step down that the test makes.
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("suffix");
    const QString percent = " %";
    // U+00BA followed by the Cyrillic letter U+0421, not the degree sign and a Latin C. The
    // comparison fails if either is replaced by its lookalike.
    const QString degrees = QStringLiteral(" \u00BA\u0421");
    QTest::newRow("temperature threshold")
        << "TrackBar_Temperature_sensor"
        << "Label_Temperature_sensor_value"
        << "CheckBox_Temperature_sensor" << 18 << 36 << 23 << 0x16 << degrees;
    QTest::newRow("humidity threshold")
        << "TrackBar_Humidity_sensor"
        << "Label_Humidity_sensor_value"
        << "RadioButton_Humidity_sensor_manual" << 40 << 80 << 70 << 0x14 << percent;
    QTest::newRow("motion and light speed")
        << "TrackBar_Motion_light_speed"
        << "Label_Motion_light_speed_value" << QString() << 30 << 70 << 70 << 0x1A << percent;
    QTest::newRow("boost speed") << "TrackBar_Boost_speed"
                                 << "Label_Boost_speed_value" << QString() << 70 << 100 << 100
                                 << 0x18 << percent;
    QTest::newRow("interval speed")
        << "TrackBar_Interval_speed"
        << "Label_Interval_speed_value"
        << "CheckBox_Interval_speed" << 30 << 100 << 70 << 0x1B << percent;
}

void SettingsPagesTest::userMoveOfEachBar_sendsItsParameterAndLabelsTheValue() {
    QFETCH(QString, bar);
    QFETCH(QString, label);
    QFETCH(QString, enabledBy);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, design);
    QFETCH(int, parameter);
    QFETCH(QString, suffix);
    ScreensFixture f;
    // setChecked runs only the change handler, so the bar becomes enabled while the queue stays
    // empty, as is checked before the key press.
    if (!enabledBy.isEmpty())
        f.find<QAbstractButton>(enabledBy)->setChecked(true);
    auto* slider = f.find<QSlider>(bar);
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), design);
    QVERIFY(f.queued.empty());
    // The step goes left because the boost bar starts at its maximum of 100 and could not go
    // right. For that row the expected data is 0x18 and 99.
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(int(f.queued[0].function), 2);
    QCOMPARE(f.queued[0].data, (Bytes{std::uint8_t(parameter), std::uint8_t(design - 1)}));
    QCOMPARE(f.find<QLabel>(label)->text(), QString::number(design - 1) + suffix);
    // The same bar reported by the fan shows the report with the same suffix, sending nothing.
    f.userChange.onTrackBarTimeout();
    // The key press had started the debounce, and this report would be held back if it were still
    // running. The minimum differs from the bar's present value in each row, for example 18
    // against 22, so the report really moves the bar.
    f.receive({std::uint8_t(parameter), std::uint8_t(minimum)});
    QCOMPARE(slider->value(), minimum);
    QCOMPARE(f.find<QLabel>(label)->text(), QString::number(minimum) + suffix);
    QCOMPARE(f.queued.size(), 1u);
}

void SettingsPagesTest::userMoveOfABar_pausesTouchScrollingUntilTheDebounceEnds() {
    ScreensFixture f;
    auto* list = f.find<QScrollArea>("ListBox_Sensors");
    auto* bar = f.find<QSlider>("TrackBar_Temperature_sensor");
    // A disabled bar ignores keys, and this one is enabled by the sensor's check box.
    f.find<QCheckBox>("CheckBox_Temperature_sensor")->setChecked(true);
    // Scrolling must be on before the move, or finding it off afterwards would prove nothing.
    QVERIFY(talso::screens::touchScrolling(list));
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(f.queued.back().data, (Bytes{0x16, 22}));
    QCOMPARE(f.find<QLabel>("Label_Temperature_sensor_value")->text(),
             QStringLiteral("22 \u00BA\u0421"));
    // The pause lasts as long as the debounce, not just for the key press, so it is the timeout
    // that brings scrolling back.
    QVERIFY(!talso::screens::touchScrolling(list));
    f.userChange.onTrackBarTimeout();
    QVERIFY(talso::screens::touchScrolling(list));
}

void SettingsPagesTest::timeEditorPicker_sendsSecondsOfDayEvenUnchanged_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QTime>("picked");
    QTest::addColumn<Bytes>("data");
    // 6:00 is 21600 s, or 0x005460, sent as 60 54 00 after 0xFE, the length 3 and the parameter.
    QTest::newRow("period end 6:00")
        << "TimeEdit_Silent_mode_to" << QTime(6, 0) << Bytes{0xFE, 0x03, 0x20, 0x60, 0x54, 0x00};
    // 23:00 is 82800 s, or 0x014370. The third byte is in use here, as it is for times from
    // 18:12:16 on, where the seconds pass 65535.
    QTest::newRow("period start unchanged 23:00")
        << "TimeEdit_Silent_mode_from" << QTime(23, 0) << Bytes{0xFE, 0x03, 0x1F, 0x70, 0x43, 0x01};
    // Midnight is zero seconds and still goes out as three value bytes; zero does not mean that no
    // time was picked.
    QTest::newRow("period start midnight")
        << "TimeEdit_Silent_mode_from" << QTime(0, 0) << Bytes{0xFE, 0x03, 0x1F, 0x00, 0x00, 0x00};
}

void SettingsPagesTest::timeEditorPicker_sendsSecondsOfDayEvenUnchanged() {
    QFETCH(QString, editor);
    QFETCH(QTime, picked);
    QFETCH(Bytes, data);
    ScreensFixture f;
    // Silent mode has to be on for the time editors to be enabled; otherwise tapOpen returns null
    // and nothing is picked. As a received value it adds nothing to the queue counted below.
    f.receive({0x1E, 0x01});
    pickTime(f, qPrintable(editor), picked);
    // pickTime can fail without stopping this test, so the count is checked before the first entry
    // is read.
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(int(f.queued[0].function), 3);
    QCOMPARE(f.queued[0].data, data);
    QCOMPARE(f.state.userEditing, 1);
}

void SettingsPagesTest::currentTimeEditor_dropsTheSeconds() {
    ScreensFixture f;
    f.find<QCheckBox>("CheckBox_Silent_mode")->setChecked(true);
    // 14:20:35 is 51635 s and would go out as B3 C9 00. With the 35 seconds dropped, both the
    // command and the shown time stand for 14:20:00.
    pickTime(f, "TimeEdit_Silent_mode_current_time", QTime(14, 20, 35));
    QCOMPARE(f.queued.size(), 1u);
    // 51600 seconds, least significant byte first.
    QCOMPARE(f.queued[0].data, (Bytes{0xFE, 0x03, 0x21, 0x90, 0xC9, 0x00}));
    QCOMPARE(f.find<QTimeEdit>("TimeEdit_Silent_mode_current_time")->text(), QString("14:20:00"));
    // A received value changes the shown time but never sends.
    f.userChange.onTrackBarTimeout();
    // 8C 55 00 is 21900 s, or 06:05, and is meant for the period start, not for the editor just
    // used. The debounce started by the picker must be over by now, or the value would be held
    // back.
    f.receive({0xFE, 0x03, 0x1F, 0x8C, 0x55, 0x00});
    QCOMPARE(f.find<QTimeEdit>("TimeEdit_Silent_mode_from")->text(), QString("06:05"));
    QCOMPARE(f.queued.size(), 1u);
}

void SettingsPagesTest::temperatureVeil_takesTheTapsUnderIt() {
    ScreensFixture f;
    auto* page = f.sensors;
    // The hit tests below use real positions, so the page gets a definite size before points are
    // mapped.
    page->resize(360, 563);
    // Turning the temperature sensor on raises the veil. The command this queues is cleared, so
    // the loop starts with an empty queue.
    QTest::mouseClick(f.find<QCheckBox>("CheckBox_Temperature_sensor"), Qt::LeftButton);
    f.queued.clear();
    for (const char* name : {"CheckBox_Light_sensor", "CheckBox_Motion_sensor",
                             "CheckBox_External_switch", "RadioButton_Humidity_sensor_manual"}) {
        auto* control = f.find<QAbstractButton>(name);
        const bool before = control->isChecked();
        const QPoint at = control->mapTo(page, control->rect().center());
        // childAt returns the topmost child at the point, which must be the veil and not the
        // control beneath it. The click then goes to whatever was hit, as a real tap would.
        QWidget* hit = page->childAt(at);
        QVERIFY2(hit == page->rectangleSensorsGray, name);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(page, at));
        QCOMPARE(control->isChecked(), before);
    }
    QVERIFY(f.queued.empty());
    // The temperature item above the veil stays operable.
    QTest::mouseClick(f.find<QCheckBox>("CheckBox_Temperature_sensor"), Qt::LeftButton);
    // This tap switches the sensor off again, which sends one command and takes the veil away.
    QCOMPARE(f.queued.size(), 1u);
    QVERIFY(!shown(f, "Rectangle_Sensors_gray"));
}

void SettingsPagesTest::humidityMode_showsTheThresholdRowOnlyForManual_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("rowShown");
    QTest::newRow("manual") << "RadioButton_Humidity_sensor_manual" << true;
    QTest::newRow("auto") << "RadioButton_Humidity_sensor_auto" << false;
    QTest::newRow("disable") << "RadioButton_Humidity_sensor_disable" << false;
}

void SettingsPagesTest::humidityMode_showsTheThresholdRowOnlyForManual() {
    QFETCH(QString, button);
    QFETCH(bool, rowShown);
    ScreensFixture f;
    // Start from the other state, so the click has to change it.
    f.receive({0x0F, static_cast<std::uint8_t>(rowShown ? 0x01 : 0x02)});
    // The starting frame gives the opposite picture: auto (01) with the row hidden for the manual
    // case, manual (02) with the row shown for the other two. This is confirmed before the click,
    // so the last check cannot pass on a click that did nothing.
    QCOMPARE(shown(f, "Grid_Humidity_sensor"), !rowShown);
    f.userChange.onTrackBarTimeout();
    QTest::mouseClick(f.find<QAbstractButton>(button), Qt::LeftButton);
    QCOMPARE(shown(f, "Grid_Humidity_sensor"), rowShown);
}

void SettingsPagesTest::modeChanges_swapAndEnableTheirItems() {
    ScreensFixture f;
    QVERIFY(shown(f, "ListBoxItem_Silent_mode") && !shown(f, "ListBoxItem_Interval_speed"));
    // 03 00 turns 24-hour mode off, which swaps the silent items for the interval items. 1D 01
    // turns the interval on, which enables its bar and label.
    f.receive({0x03, 0x00, 0x1D, 0x01});
    QVERIFY(!shown(f, "ListBoxItem_Silent_mode") && !shown(f, "ListBoxItem_Silent_mode_end"));
    QVERIFY(shown(f, "ListBoxItem_Interval_speed") && shown(f, "ListBoxItem_Interval_speed_end"));
    QVERIFY(f.find<QSlider>("TrackBar_Interval_speed")->isEnabled());
    QVERIFY(f.find<QLabel>("Label_Interval_speed_value")->isEnabled());
    // No item has turned silent mode on yet, so its editors stay disabled as well as hidden.
    QVERIFY(!f.find<QTimeEdit>("TimeEdit_Silent_mode_from")->isEnabled());
    // 03 01 swaps the items back and 1E 01 enables the silent ones. Being shown and being enabled
    // come from separate parameters, so both are needed.
    f.receive({0x03, 0x01, 0x1E, 0x01});
    QVERIFY(shown(f, "ListBoxItem_Silent_mode_end") && !shown(f, "ListBoxItem_Interval_speed_end"));
    for (const char* name :
         {"Label_Silent_mode_period", "TimeEdit_Silent_mode_from", "TimeEdit_Silent_mode_to",
          "Label_Silent_mode_current_time", "TimeEdit_Silent_mode_current_time"})
        QVERIFY2(f.find(name)->isEnabled(), name);
    QVERIFY(f.queued.empty());
}

void SettingsPagesTest::helpImages_showTheirMessages_data() {
    QTest::addColumn<QString>("image");
    // The number under which the text table holds the message, not the message itself.
    QTest::addColumn<int>("message");
    QTest::newRow("external switch") << "Image_External_switch_help" << 518;
    QTest::newRow("humidity") << "Image_Humidity_sensor_help" << 455;
    QTest::newRow("24 hours") << "Image_24_hours_mode_help" << 525;
    QTest::newRow("silent") << "Image_Silent_mode_help" << 532;
    QTest::newRow("interval") << "Image_Interval_speed_help" << 539;
}

void SettingsPagesTest::helpImages_showTheirMessages() {
    QFETCH(QString, image);
    QFETCH(int, message);
    ScreensFixture f;
    f.receive({0x03, 0x00}); // interval items shown
    auto* help = f.find<talso::screens::SvgImage>(image);
    QVERIFY(help);
    // The signal is raised directly, so this covers the path from image to message and not the
    // area of the image that takes taps.
    emit help->clicked();
    QCOMPARE(f.messages.size(), 1u);
    // The expected text comes from the same lookup the pages were given, so rewording a message
    // does not break the test.
    QCOMPARE(f.messages[0], f.context.text(message));
    QVERIFY(f.queued.empty());
}

// Both states are drawn because the blue-pixel check is the same for all four rows: the outline of
// an unticked mark has to be blue as well.
void SettingsPagesTest::checkMarks_areDrawnInTheAppsBlueInsideTheirBox_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("checked");
    QTest::newRow("check box, ticked") << "CheckBox_Light_sensor" << true;
    QTest::newRow("check box, clear") << "CheckBox_Light_sensor" << false;
    QTest::newRow("radio button, chosen") << "RadioButton_Humidity_sensor_auto" << true;
    QTest::newRow("radio button, not chosen") << "RadioButton_Humidity_sensor_manual" << false;
}

void SettingsPagesTest::checkMarks_areDrawnInTheAppsBlueInsideTheirBox() {
    QFETCH(QString, control);
    QFETCH(bool, checked);
    ScreensFixture f;
    f.sensors->resize(360, 560);
    f.sensors->show();
    auto* button = f.find<QAbstractButton>(control);
    QVERIFY(button);
    button->setChecked(checked);
    // The layout may settle only after events have been processed, so this waits for a visible
    // button with a width. The grab and the division for the scale depend on it.
    QTRY_VERIFY(button->isVisible() && button->width() > 0);
    // As the page shows it: over the white list.
    const QPixmap drawn = button->grab();
    QImage image(drawn.size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so it must be filled before a pixmap that may have
    // transparent parts is drawn on it.
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so the drawing is finished before the pixels
    // are read.
    QPainter(&image).drawPixmap(0, 0, drawn);
    // The number of image pixels per layout unit. The limits below are given in layout units and
    // multiplied by it.
    const double scale = image.width() / double(button->width());
    // The mark sits at the left, before any text: 26 px for a box, 22 for a round button.
    const int zone = int(32 * scale);
    // At a scale of 1 this gives 27 for a check box and 23 for a radio button, the added pixel
    // allowing for rounding. The zone of 32 is wider than either, so a mark that spills over still
    // shows up in the measurement.
    const int mark = int((qobject_cast<QCheckBox*>(button) ? 26 : 22) * scale) + 1;
    const QColor blue = talso::screens::kBrandBlue;
    // What lies behind the control: a corner is never part of the mark.
    const QColor ground = image.pixelColor(0, 0);
    int bluePixels = 0;
    int darkPixels = 0;
    // Starts empty and grows to the smallest rectangle around all pixels that differ from the
    // ground. Pixels at (3, 5) and (20, 25), for example, give 18 x 21.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        // Stopping at the zone keeps the control's text out of the counts, and qMin keeps x inside
        // an image narrower than the zone.
        for (int x = 0; x < qMin(zone, image.width()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A tolerance of 40 in each channel also accepts blue that antialiasing has blended
            // slightly with the ground.
            bluePixels += qAbs(c.red() - blue.red()) < 40 && qAbs(c.green() - blue.green()) < 40 &&
                          qAbs(c.blue() - blue.blue()) < 40;
            darkPixels += c.lightness() < 60;
            // The three channel differences are added up, and more than 30 counts as ink. This is
            // a finer test than the one for blue, so faint edges of the mark are measured too.
            if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) +
                    qAbs(c.blue() - ground.blue()) >
                30)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // Asking for more than 20 pixels keeps a few stray ones from passing as a mark. The count is
    // printed if the check fails.
    QVERIFY2(bluePixels > 20, qPrintable(QString::number(bluePixels)));
    // No black tick, and nothing of the mark spills out of its box.
    QCOMPARE(darkPixels, 0);
    QVERIFY2(ink.width() <= mark && ink.height() <= mark,
             qPrintable(QString("%1 x %2").arg(ink.width()).arg(ink.height())));
}

// Supplies main with the application object that the widgets need. The moc output is included
// because the test class is defined in this source.
QTEST_MAIN(SettingsPagesTest)
#include "settings_pages_test.moc"
