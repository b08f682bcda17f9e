/*
 * Checks that a response frame from the fan ends up as the right text, image, check mark or
 * callback. Tests build a ScreensFixture, feed it bytes through receive, which dispatches before
 * it returns, and then read the widgets, the screen state and the recorded commands. The byte
 * lists hold items: a parameter and its one-byte value, or 0xFE, a length, the parameter and that
 * many value bytes, with wider numbers sent least significant byte first. Two table-driven tests
 * cover single items; the others cover particular cases such as a stopped fan, a user edit in
 * progress or a cut-off value.
 */
#include "screens_fixture.h"

#include <QCheckBox>
#include <QSlider>
#include <QTimeEdit>
#include <QtTest>

using Bytes = std::vector<std::uint8_t>;
// Makes the byte list usable as a column type: addColumn and QFETCH handle their values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(Bytes)

namespace {
// These three classes share no base class with a text method, so each is tried in turn. The marker
// returned for anything else turns a control of the wrong type into a readable comparison failure.
QString displayedText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* editor = qobject_cast<QTimeEdit*>(widget))
        return editor->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return QStringLiteral("<not a text control>");
}
} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name without the
// ending once per row, so the two names must change together. The test slots build their own
// fixture, which keeps a row from seeing what an earlier one left on the pages.
class ResponseDispatcherTest : public QObject {
    Q_OBJECT
private slots:
    void receivedValue_showsItsText_data();
    void receivedValue_showsItsText();
    void statusParameter_showsExactlyOneOfItsTwoImages_data();
    void statusParameter_showsExactlyOneOfItsTwoImages();
    void stoppedFan_endOfWalkShowsNoSpeedAndNoBoost();
    void runningFan_boostStateColoursTheBoostLabels();
    void addressAlone_retargetsButLeavesTheOverlay();
    void anyOtherParameter_hidesTheOverlayAndProvesTheLink();
    void whileUserEdits_settingsStayButIndicatorsUpdate();
    void trackBarAtReceivedValue_staysAndFlagStaysClear();
    void trackBarElsewhere_movesWithFlagSetAndSendsNothing();
    void outOfRangeTrackBarValue_doesNotSwallowTheNextUserMove();
    void truncatedValue_endsTheFrameSilently();
    void wifiAnswer_endsTheWaitAndFillsThePage();
    void networkName_isClearedWhileAccessPointModeIsChecked();
    void receivedSettings_queueNothing();
};

void ResponseDispatcherTest::receivedValue_showsItsText_data() {
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    // Items after 01 01: a running fan keeps what the frame showed.
    QTest::newRow("boost time 3725 s")
        << Bytes{0x01, 0x01, 0xFE, 0x03, 0x06, 0x8D, 0x0E, 0x00} << "Label_Leftover_boost_time"
        << "02:05";
    // Both boost rows expect 02:05. 3725 s is 0x000E8D, or 1 h 2 min 5 s, and the hour is dropped,
    // while 125 s is exactly 2 min 5 s.
    QTest::newRow("boost time 125 s")
        << Bytes{0x01, 0x01, 0xFE, 0x03, 0x06, 0x7D, 0x00, 0x00} << "Label_Leftover_boost_time"
        << "02:05";
    // 1000 is 0x03E8, so E8 travels before 03. The length byte 2 counts the value bytes only, not
    // the parameter.
    QTest::newRow("speed 1000") << Bytes{0x01, 0x01, 0xFE, 0x02, 0x04, 0xE8, 0x03}
                                << "Label_Speed_RPM"
                                << "Current speed: 1000 RPM";
    // A time of day travels as seconds since midnight in three bytes: 60 35 01 is 0x013560, or
    // 79200, which is 22 times 3600. Two bytes would stop at 65535, a little after 18:12.
    QTest::newRow("period start 79200")
        << Bytes{0xFE, 0x03, 0x1F, 0x60, 0x35, 0x01} << "TimeEdit_Silent_mode_from"
        << "22:00";
    QTest::newRow("period start 21900")
        << Bytes{0xFE, 0x03, 0x1F, 0x8C, 0x55, 0x00} << "TimeEdit_Silent_mode_from"
        << "06:05";
    QTest::newRow("period end 21600")
        << Bytes{0xFE, 0x03, 0x20, 0x60, 0x54, 0x00} << "TimeEdit_Silent_mode_to"
        << "06:00";
    // This editor also shows seconds, unlike the two period editors. 90 C9 00 is 0x00C990, or
    // 51600: 14 hours (50400) plus 20 minutes (1200).
    QTest::newRow("clock 51600") << Bytes{0xFE, 0x03, 0x21, 0x90, 0xC9, 0x00}
                                 << "TimeEdit_Silent_mode_current_time"
                                 << "14:20:00";
    QTest::newRow("room humidity") << Bytes{0x2E, 45} << "Label_humidity_value"
                                   << "45 %";
    // A value above 127 tells the two readings of the byte apart: taken as signed, 200 would show
    // as -56.
    QTest::newRow("room temperature unsigned")
        << Bytes{0x31, 200} << "Label_temp_value" << QStringLiteral("200 \u00B0C");
    QTest::newRow("humidity threshold") << Bytes{0x14, 55} << "Label_Humidity_sensor_value"
                                        << "55 %";
    // The unit here is U+00BA with the Cyrillic letter U+0421, while the room temperature above
    // uses the degree sign U+00B0 with a Latin C. They look alike on screen but compare unequal.
    QTest::newRow("temperature threshold")
        << Bytes{0x16, 25} << "Label_Temperature_sensor_value" << QStringLiteral("25 \u00BA\u0421");
    QTest::newRow("boost speed") << Bytes{0x18, 85} << "Label_Boost_speed_value"
                                 << "85 %";
    QTest::newRow("motion speed") << Bytes{0x1A, 40} << "Label_Motion_light_speed_value"
                                  << "40 %";
    QTest::newRow("interval speed") << Bytes{0x1B, 90} << "Label_Interval_speed_value"
                                    << "90 %";
    // The fixture names the address boxes from ip1 up, so the fourth value byte, 7, is looked for
    // in ip4.
    QTest::newRow("static address") << Bytes{0xFE, 0x04, 0x9C, 10, 0, 0, 7} << "ip4"
                                    << "7";
}

void ResponseDispatcherTest::receivedValue_showsItsText() {
    QFETCH(Bytes, data);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    ScreensFixture f;
    f.receive(data);
    QWidget* widget = f.find(control);
    // find returns null for a name no widget has, so this stops the row before the pointer is used
    // and prints the name.
    QVERIFY2(widget, qPrintable(control));
    QCOMPARE(displayedText(widget), expected);
}

void ResponseDispatcherTest::statusParameter_showsExactlyOneOfItsTwoImages_data() {
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("name");
    QTest::newRow("alarm") << 0x02 << "Alarm";
    QTest::newRow("timer") << 0x07 << "Any_timer";
    QTest::newRow("humidity") << 0x08 << "Humidity";
    QTest::newRow("light") << 0x09 << "Light";
    QTest::newRow("temperature") << 0x0A << "Temperature";
    QTest::newRow("motion") << 0x0B << "Motion";
    QTest::newRow("external switch") << 0x0C << "External_switch";
    QTest::newRow("interval ventilation") << 0x0D << "Interval_ventilation";
    QTest::newRow("silent mode") << 0x0E << "Silent_mode";
}

void ResponseDispatcherTest::statusParameter_showsExactlyOneOfItsTwoImages() {
    QFETCH(int, parameter);
    QFETCH(QString, name);
    ScreensFixture f;
    const QString on = "Image_" + name + "_on";
    const QString off = "Image_" + name + "_off";
    // The off image has to be the starting state, or the check after the value 1 would not prove a
    // change.
    QVERIFY(f.shown(off) && !f.shown(on));
    // The column holds an int, and a braced list refuses to narrow it to a byte without the cast.
    f.receive({static_cast<std::uint8_t>(parameter), 1});
    QVERIFY(f.shown(on) && !f.shown(off));
    // Values other than 0 and 1 change nothing, except for the alarm, where any value is on.
    f.receive({static_cast<std::uint8_t>(parameter), 7});
    // The on image is already up when 7 arrives, so ignoring the value and taking it as on give
    // the same picture. One check therefore fits the alarm row and the others.
    QVERIFY(f.shown(on) && !f.shown(off));
    f.receive({static_cast<std::uint8_t>(parameter), 0});
    QVERIFY(f.shown(off) && !f.shown(on));
}

// Clearing the labels at the power item would not be enough here, because the speed of 1000 and
// the boost time of 125 s come later and would fill them again. The expected zeros depend on a
// step that runs after the last item.
void ResponseDispatcherTest::stoppedFan_endOfWalkShowsNoSpeedAndNoBoost() {
    ScreensFixture f;
    // Power off first, then a speed, a running boost and its time in the same answer.
    f.receive({0x01, 0x00, 0xFE, 0x02, 0x04, 0xE8, 0x03, 0x05, 0x01, 0xFE, 0x03, 0x06, 0x7D, 0, 0});
    QCOMPARE(f.state.powerState, 0);
    QCOMPARE(f.find<QLabel>("Label_Speed_RPM")->text(), QString("Current speed: 0 RPM"));
    QCOMPARE(f.find<QLabel>("Label_Leftover_boost_time")->text(), QString("00:00"));
    QVERIFY(f.shown("Image_Boost_disable") && !f.shown("Image_Boost_on"));
    QVERIFY(f.shown("Image_Button_power_off") && !f.shown("Image_Button_power_on"));
    // fromRgba takes alpha first: 0xFFD6E8FA is opaque, with red D6, green E8 and blue FA.
    QCOMPARE(f.find<QLabel>("Label_Boost")->palette().color(QPalette::WindowText),
             QColor::fromRgba(0xFFD6E8FA));
}

void ResponseDispatcherTest::runningFan_boostStateColoursTheBoostLabels() {
    ScreensFixture f;
    // Both frames in this test open with 01 01, because for a stopped fan the end of the walk
    // clears the boost display whatever item 05 says.
    f.receive({0x01, 0x01, 0x05, 0x01});
    auto* boost = f.find<QLabel>("Label_Boost");
    auto* left = f.find<QLabel>("Label_Leftover_boost_time");
    QVERIFY(f.shown("Image_Button_power_on") && !f.shown("Image_Button_power_off"));
    QVERIFY(f.shown("Image_Boost_on") && !f.shown("Image_Boost_disable"));
    QCOMPARE(boost->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(left->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(boost->font().bold());
    // Switching boost off has to undo the colour, the bold font and the image that the first frame
    // set.
    f.receive({0x01, 0x01, 0x05, 0x00});
    QCOMPARE(boost->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFD6E8FA));
    QVERIFY(!boost->font().bold());
    QVERIFY(f.shown("Image_Boost_disable") && !f.shown("Image_Boost_on"));
}

void ResponseDispatcherTest::addressAlone_retargetsButLeavesTheOverlay() {
    ScreensFixture f;
    // A frame holding nothing but 0xA3 names a new host but counts only as anyParameter, not as
    // ordinaryParameter, and so gives no reason to hide the overlay.
    const talso::link::ReplyContent reply = f.receive({0xFE, 0x04, 0xA3, 192, 168, 1, 37});
    // Comparing the whole vector also proves that the host was switched exactly once.
    QCOMPARE(f.hostSwitches, std::vector<QString>{"192.168.1.37"});
    QVERIFY(f.overlay->isVisibleTo(&f.root));
    QVERIFY(reply.anyParameter);
    QVERIFY(!reply.ordinaryParameter);
    // The link's flags are the link's own.
    QCOMPARE(f.link.linkUp.load(), 0);
    QCOMPARE(f.link.linkState.load(), 0);
}

void ResponseDispatcherTest::anyOtherParameter_hidesTheOverlayAndProvesTheLink() {
    ScreensFixture f;
    // 0x50 is a parameter the application does not know: it still proves the link.
    const talso::link::ReplyContent reply = f.receive({0x50, 0x01});
    QVERIFY(!f.overlay->isVisibleTo(&f.root));
    QVERIFY(reply.anyParameter);
    QVERIFY(reply.ordinaryParameter);
    // The caller learns of the proof through the returned ReplyContent; dispatching leaves linkUp
    // and linkState at 0.
    QCOMPARE(f.link.linkUp.load(), 0);
    QCOMPARE(f.link.linkState.load(), 0);
}

void ResponseDispatcherTest::whileUserEdits_settingsStayButIndicatorsUpdate() {
    ScreensFixture f;
    // This takes the place of a user's tap. While it holds, the settings 1E and 18 and the power
    // image are left alone, but the timer status 07 still gets through.
    f.userChange.mark();
    f.receive({0x01, 0x01, 0x1E, 0x01, 0x07, 0x01, 0x18, 80});
    QVERIFY(!f.find<QCheckBox>("CheckBox_Silent_mode")->isChecked());
    // 100 is the bar's starting value, so the received 80 was not applied.
    QCOMPARE(f.find<QSlider>("TrackBar_Boost_speed")->value(), 100);
    QVERIFY(f.shown("Image_Button_power_off"));
    QVERIFY(f.shown("Image_Any_timer_on"));
    // Calling the timeout handler directly ends the editing period without waiting for the timer,
    // and the next answer takes effect.
    f.userChange.onTrackBarTimeout();
    f.receive({0x01, 0x01, 0x1E, 0x01});
    QVERIFY(f.find<QCheckBox>("CheckBox_Silent_mode")->isChecked());
    QVERIFY(f.shown("Image_Button_power_on"));
}

void ResponseDispatcherTest::trackBarAtReceivedValue_staysAndFlagStaysClear() {
    ScreensFixture f;
    auto* bar = f.find<QSlider>("TrackBar_Boost_speed");
    // QSlider emits valueChanged only for a real change, so a received 100 on a bar at 100 never
    // runs the change handler. A flag raised for it would stay up, with nothing to clear it. The
    // label is written all the same.
    QSignalSpy moves(bar, &QSlider::valueChanged);
    f.receive({0x18, 100});
    QCOMPARE(moves.count(), 0);
    QCOMPARE(f.state.trackBarSetByDevice, 0);
    QCOMPARE(f.find<QLabel>("Label_Boost_speed_value")->text(), QString("100 %"));
}

void ResponseDispatcherTest::trackBarElsewhere_movesWithFlagSetAndSendsNothing() {
    ScreensFixture f;
    auto* bar = f.find<QSlider>("TrackBar_Boost_speed");
    // 75 differs from the starting 100, so the bar really moves and its change handler runs before
    // receive returns.
    f.receive({0x18, 75});
    QCOMPARE(bar->value(), 75);
    // The bar's change handler consumed the flag and so sent nothing.
    QCOMPARE(f.state.trackBarSetByDevice, 0);
    QVERIFY(f.queued.empty());
}

void ResponseDispatcherTest::outOfRangeTrackBarValue_doesNotSwallowTheNextUserMove() {
    ScreensFixture f;
    // QSlider limits 120 to 100, so no valueChanged follows. A flag raised because 120 differs
    // from 100 would stay up until the user's next move, and that move would then be taken for the
    // fan's and send nothing.
    f.receive({0x18, 120}); // the bar already sits at its maximum of 100
    QCOMPARE(f.find<QSlider>("TrackBar_Boost_speed")->value(), 100);
    QCOMPARE(f.state.trackBarSetByDevice, 0);
}

void ResponseDispatcherTest::truncatedValue_endsTheFrameSilently() {
    ScreensFixture f;
    // A complete frame first puts 1000 RPM on the label. If the end-of-walk step ran for the
    // second frame, it would turn that into 0.
    f.receive({0x01, 0x01, 0xFE, 0x02, 0x04, 0xE8, 0x03});
    // Power off, then a firmware value two bytes long: the end-of-walk step must not run.
    f.receive({0x01, 0x00, 0xFE, 0x02, 0x86, 1, 5});
    // Items before the cut keep their effect, so power is off although the frame ends early.
    QCOMPARE(f.state.powerState, 0);
    QCOMPARE(f.find<QLabel>("Label_Speed_RPM")->text(), QString("Current speed: 1000 RPM"));
    QCOMPARE(f.firmwareVersion->text(), QString("Firmware version: --"));
}

void ResponseDispatcherTest::wifiAnswer_endsTheWaitAndFillsThePage() {
    ScreensFixture f;
    // The name and password are as long as their length bytes say, 3 and 4. Security is the
    // character '2', not the number 2, and selects WPA PSK. In 0x86 the version 1.5 comes first,
    // then day 5, month 3 and the year 225 + 7 * 256 = 2017.
    f.receive({0x94, 0x01, 0xFE, 0x03, 0x95, 'a',  'b',  'c',  0xFE, 0x04, 0x96, 'p',
               'a',  's',  's',  0x99, '2',  0x9B, 0x00, 0xFE, 0x04, 0x9C, 192,  168,
               0,    9,    0xFE, 0x06, 0x86, 1,    5,    5,    3,    225,  7});
    // The count rises once for the whole frame, not once for each Wi-Fi item in it.
    QCOMPARE(f.wifiWaitsEnded, 1);
    QVERIFY(f.wifiClient->isChecked());
    QCOMPARE(f.wifiName->text(), QString("abc"));
    QCOMPARE(f.wifiPassword->text(), QString("pass"));
    QCOMPARE(f.security->currentText(), QString("WPA PSK"));
    QCOMPARE(f.addressType->currentText(), QString("Static"));
    QCOMPARE(f.firmwareVersion->text(), QString("Firmware version: 1.5"));
    QCOMPARE(f.firmwareDate->text(), QString("Firmware date: 05/03/2017"));
    // A mode the page does not know still ends the wait.
    f.receive({0x94, 0x07});
    QCOMPARE(f.wifiWaitsEnded, 2);
    QVERIFY(f.wifiClient->isChecked());
}

void ResponseDispatcherTest::networkName_isClearedWhileAccessPointModeIsChecked() {
    ScreensFixture f;
    f.wifiName->setText("old");
    // The box must end up with neither the old text nor the received abc, so in this mode the name
    // item clears it rather than leaving it alone.
    f.receive({0x94, 0x02, 0xFE, 0x03, 0x95, 'a', 'b', 'c'});
    QVERIFY(f.wifiAccess->isChecked());
    QVERIFY(f.wifiName->text().isEmpty());
}

void ResponseDispatcherTest::receivedSettings_queueNothing() {
    ScreensFixture f;
    // These items change check boxes, radio buttons and track bars in one frame; 03 00, for
    // instance, clears the 24-hour box. If a page treated such changes as taps, it would send the
    // fan's own values back to it.
    f.receive({0x01, 0x01, 0x03, 0x00, 0x0F, 0x02, 0x10, 0x01, 0x11, 0x01, 0x12, 0x00, 0x13,
               0x00, 0x14, 60,   0x16, 30,   0x1D, 0x01, 0x1E, 0x01, 0x23, 0x06, 0x24, 0x01});
    QVERIFY(f.queued.empty());
    QVERIFY(!f.find<QCheckBox>("CheckBox_24_hours_mode")->isChecked());
    QVERIFY(f.find<QRadioButton>("RadioButton_Humidity_sensor_manual")->isChecked());
    QVERIFY(f.find<QCheckBox>("CheckBox_Light_sensor")->isChecked());
    QVERIFY(!f.find<QCheckBox>("CheckBox_Motion_sensor")->isChecked());
    // The delay values are codes, not minutes: 23 06 selects the 60-minute button and 24 01 the
    // 2-minute one.
    QVERIFY(f.find<QRadioButton>("RadioButton_turn_off_delay_timer_60_min")->isChecked());
    QVERIFY(f.find<QRadioButton>("RadioButton_Turn_on_delay_timer_2_min")->isChecked());
}

// QTEST_MAIN creates the application object that widgets need and runs the slots. The generated
// moc file is included because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ResponseDispatcherTest)
#include "response_dispatcher_test.moc"
