/*
 * Drives the time picker the way a user does, by taps, drags, flicks, mouse wheel and keys, and
 * checks three results: the time the picker holds, the time its editor takes over, and the bytes
 * queued for the fan. Each test builds its own modes page, taps a time editor and gets the picker
 * from that editor. Gesture positions are worked out from the wheel's size, so tests that use the
 * mouse on a part of the picker first wait until it is visible and has a size. Cases with several
 * inputs come from the table slot that bears the test's name plus "_data".
 */
#include "screens_fixture.h"

#include "screens/time_editor.h"
#include "screens/time_picker.h"
#include "texts/text_table.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using Bytes = std::vector<std::uint8_t>;
// Qt Test can carry only types known to the meta-object system in its data columns, so the byte
// vector is declared here for QFETCH.
Q_DECLARE_METATYPE(Bytes)

using talso::screens::TimeEditor;
using talso::screens::TimePicker;
using talso::screens::TimeWheel;

namespace {

// KeyUp and TapUpper take a wheel one value back, KeyDown, TapLower and WheelDown one value on,
// and SwipeUp two values on.
enum class Turn { KeyUp, KeyDown, TapUpper, TapLower, SwipeUp, WheelDown };

// The modes page with the silent period switched on, so its time editors take taps.
struct ModesPage : ScreensFixture {
    ModesPage() {
        modes->setTexts();
        receive({0x1E, 0x01});
        modes->setGeometry(root.rect());
        modes->raise();
        modes->show();
    }
    TimeEditor* editor(const QString& name) const { return find<TimeEditor>(name); }
};

// A tap where a finger lands on the editor: in its middle, on the inner line edit.
TimePicker* tapOpen(TimeEditor* editor) {
    // The click goes straight to the widget under the point, so the point has to be in that
    // widget's own coordinates. When no child lies there, the editor itself is the target and the
    // mapping leaves the point as it is. The picker is read after the click, and callers check it
    // for null before they use it.
    const QPoint middle = editor->rect().center();
    QWidget* touched = editor->childAt(middle);
    QWidget* target = touched ? touched : editor;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(editor, middle));
    return editor->picker();
}

// Wheels are found by object name, the picker's own name plus "_hours", "_minutes" or "_seconds".
// The result is null if the picker has no such wheel.
TimeWheel* wheelNamed(TimePicker* picker, const QString& which) {
    return picker->findChild<TimeWheel*>(picker->objectName() + "_" + which);
}

// The finger moves with the button held down.
void drag(QWidget* widget, QPoint to) {
    // In a move event no button changes state, hence NoButton, while the set of held buttons has
    // the left one. Without that second value the wheel would see a hover and not a drag. The
    // event is delivered before the function returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A quick flick up over one row: the finger is still moving as it lifts.
void flickUp(TimeWheel* wheel) {
    // A wheel shows three rows, so a third of its height is one row. With rows of 40 pixels the
    // finger goes down at y 100, passes 80 and lifts at 53, a travel of 47 pixels. There must be
    // no wait between the last move and the release, or the wheel would have no speed left to
    // coast on.
    const int row = wheel->height() / 3;
    const int x = wheel->width() / 2;
    QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(x, 2 * row + row / 2));
    drag(wheel, QPoint(x, 2 * row));
    drag(wheel, QPoint(x, row + row / 3));
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(x, row + row / 3));
}

// The middle row holds the current value, with the previous one above and the next one below. For
// rows of 40 pixels a tap at y 20 meets the upper row and one at y 100 the lower.
void apply(TimeWheel* wheel, Turn turn) {
    const int row = wheel->height() / 3;
    const int x = wheel->width() / 2;
    switch (turn) {
    case Turn::KeyUp:
        QTest::keyClick(wheel, Qt::Key_Up);
        break;
    case Turn::KeyDown:
        QTest::keyClick(wheel, Qt::Key_Down);
        break;
    case Turn::TapUpper:
        QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(x, row / 2));
        break;
    case Turn::TapLower:
        QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(x, 2 * row + row / 2));
        break;
    case Turn::SwipeUp: {
        // Two rows of finger travel bring the value two places on; the finger rests before it
        // lifts, so nothing carries on.
        QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(x, 2 * row + row / 2));
        // The travel from the press is two rows plus one pixel at any row height. With rows of 40
        // pixels it runs from y 100 to 19, which is 81 pixels, so the second row is fully passed.
        drag(wheel, QPoint(x, row / 2 - 1));
        QTest::qWait(200);
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(x, row / 2 - 1));
        QVERIFY(!wheel->coasting());
        break;
    }
    // Qt counts wheel turns in eighths of a degree, so 120 is one notch of a common mouse, and the
    // minus sign means a turn towards the user. One notch has to move the value by exactly one.
    case Turn::WheelDown: {
        const QPointF at(x, row + row / 2);
        QWheelEvent scroll(at, wheel->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wheel, &scroll);
        break;
    }
    }
}

// The widget may be nested at any depth, but the window must be one of its ancestors for mapTo to
// work. The whole rectangle has to fit, not just its corner.
bool inside(const QWidget& window, const QWidget* widget) {
    return window.rect().contains(QRect(widget->mapTo(&window, QPoint()), widget->size()));
}

} // namespace

// The macro specialises a Qt template and so must stand at global scope, outside the unnamed
// namespace, and before the first use of Turn as a column type.
Q_DECLARE_METATYPE(Turn)

class TimePickerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests. A slot whose name ends in "_data" is not a test
    // itself but fills the rows for its partner, so the two names have to change together.
    void tapOnTheShownTime_opensThePicker_data();
    void tapOnTheShownTime_opensThePicker();
    void wheels_turnRoundTheirRange_data();
    void wheels_turnRoundTheirRange();
    void keyboardAlone_picksAndSendsTheTime_data();
    void keyboardAlone_picksAndSendsTheTime();
    void picker_staysInsideTheWindow_data();
    void picker_staysInsideTheWindow();
    void flick_carriesTheWheelOnUntilItSlowsOrAFingerStopsIt();
    void tapOnTheDimmedPage_cancelsButATapOnTheCardDoesNot();
    void picker_saysWhichTimeIsSet_data();
    void picker_saysWhichTimeIsSet();
    void clockPicker_takesThisDevicesTime();
    void deviceTimeButton_showsItsWholeTextInEveryLanguage_data();
    void deviceTimeButton_showsItsWholeTextInEveryLanguage();
};

void TimePickerTest::tapOnTheShownTime_opensThePicker_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("seconds");
    QTest::newRow("period start") << "TimeEdit_Silent_mode_from" << false;
    QTest::newRow("period end") << "TimeEdit_Silent_mode_to" << false;
    QTest::newRow("the fan's clock") << "TimeEdit_Silent_mode_current_time" << true;
}

void TimePickerTest::tapOnTheShownTime_opensThePicker() {
    QFETCH(QString, editor);
    QFETCH(bool, seconds);
    ModesPage f;
    TimeEditor* edit = f.editor(editor);
    // The finger meets the inner line edit, not the editor's frame.
    QVERIFY(edit->childAt(edit->rect().center()) != nullptr);
    TimePicker* picker = tapOpen(edit);
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    // Compared to the minute only, so the seconds of the fan's clock play no part.
    QCOMPARE(picker->time().toString("H:mm"), edit->time().toString("H:mm"));
    // seconds() is null in a picker for the silent period, which has just hours and minutes.
    QCOMPARE(picker->seconds() != nullptr, seconds);
}

// A wheel wraps at the end of its range and leaves the other wheels alone. So 22:59 with the
// minutes one on is 22:00, not 23:00, and 6:58 with two on passes 59 and ends at 6:00. The seconds
// row uses the clock's editor because the period editors have no such wheel.
void TimePickerTest::wheels_turnRoundTheirRange_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QTime>("shown");
    QTest::addColumn<QString>("wheel");
    QTest::addColumn<Turn>("turn");
    QTest::addColumn<QTime>("picked");
    const QString from = "TimeEdit_Silent_mode_from";
    const QString clock = "TimeEdit_Silent_mode_current_time";
    QTest::newRow("hour 23 on to 0")
        << from << QTime(23, 0) << "hours" << Turn::KeyDown << QTime(0, 0);
    QTest::newRow("hour 0 back to 23")
        << from << QTime(0, 30) << "hours" << Turn::TapUpper << QTime(23, 30);
    QTest::newRow("minute 59 on to 0, hour kept")
        << from << QTime(22, 59) << "minutes" << Turn::TapLower << QTime(22, 0);
    QTest::newRow("minute 0 back to 59")
        << from << QTime(6, 0) << "minutes" << Turn::KeyUp << QTime(6, 59);
    QTest::newRow("swipe up two rows")
        << from << QTime(6, 58) << "minutes" << Turn::SwipeUp << QTime(6, 0);
    QTest::newRow("mouse wheel") << from << QTime(6, 5) << "hours" << Turn::WheelDown
                                 << QTime(7, 5);
    QTest::newRow("clock second 59 on to 0")
        << clock << QTime(14, 20, 59) << "seconds" << Turn::KeyDown << QTime(14, 20, 0);
}

void TimePickerTest::wheels_turnRoundTheirRange() {
    QFETCH(QString, editor);
    QFETCH(QTime, shown);
    QFETCH(QString, wheel);
    QFETCH(Turn, turn);
    QFETCH(QTime, picked);
    ModesPage f;
    // The time is set before the tap because the picker starts from what the editor holds when it
    // opens.
    f.editor(editor)->setTime(shown);
    TimePicker* picker = tapOpen(f.editor(editor));
    QVERIFY(picker);
    // The layout may need a pass of the event loop. With a height of 0 every row would be 0 pixels
    // high and all taps would land at the top edge.
    QTRY_VERIFY(wheelNamed(picker, wheel)->isVisible() && wheelNamed(picker, wheel)->height() > 0);
    apply(wheelNamed(picker, wheel), turn);
    QCOMPARE(picker->time(), picked);
}

void TimePickerTest::keyboardAlone_picksAndSendsTheTime_data() {
    QTest::addColumn<int>("close");
    // The last three bytes are the seconds since midnight, lowest byte first. For 21:05 that is 75
    // 900 = 1 * 65536 + 40 * 256 + 124, so 0x7C, 0x28, 0x01.
    QTest::addColumn<Bytes>("data");
    // 23:00 turned to 21:05 is 75 900 seconds; Escape keeps 23:00 (82 800) and still sends it.
    QTest::newRow("Enter takes the picked time")
        << int(Qt::Key_Return) << Bytes{0xFE, 0x03, 0x1F, 0x7C, 0x28, 0x01};
    QTest::newRow("Escape keeps the shown time")
        << int(Qt::Key_Escape) << Bytes{0xFE, 0x03, 0x1F, 0x70, 0x43, 0x01};
}

void TimePickerTest::keyboardAlone_picksAndSendsTheTime() {
    QFETCH(int, close);
    QFETCH(Bytes, data);
    ModesPage f;
    f.root.activateWindow();
    // Keyboard focus exists only in an active window. Until then focusWidget() can be null and the
    // key presses below would have no receiver.
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    TimeEditor* edit = f.editor("TimeEdit_Silent_mode_from");
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Return);
    TimePicker* picker = edit->picker();
    QVERIFY(picker);
    QCOMPARE(QApplication::focusWidget(), picker->hours());
    // Keys go to whatever has the focus and not to a wheel by name, so a wrong focus order makes
    // the test fail. Two steps up take 23 to 21, Tab moves to the minutes, and five steps down
    // take 0 to 5.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker->minutes());
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(picker->time(), QTime(21, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(close));
    QVERIFY(!edit->pickerOpen());
    // Exactly one message is queued in both rows: turning the wheels sends nothing, and closing
    // sends once, even with Escape.
    QCOMPARE(f.queued.size(), 1u);
    QCOMPARE(f.queued[0].data, data);
}

void TimePickerTest::picker_staysInsideTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("300 x 500") << QSize(300, 500);
    QTest::newRow("360 x 640") << QSize(360, 640);
    QTest::newRow("600 x 1000") << QSize(600, 1000);
}

void TimePickerTest::picker_staysInsideTheWindow() {
    QFETCH(QSize, size);
    ModesPage f;
    f.root.resize(size);
    // The clock's picker is used because its third wheel makes it need the most width.
    TimePicker* picker = tapOpen(f.editor("TimeEdit_Silent_mode_current_time"));
    QVERIFY(picker);
    QTRY_VERIFY(picker->seconds()->isVisible() && picker->seconds()->width() > 0);
    // The picker covers the whole window and not just its card, which lets it catch taps beside
    // the card.
    QCOMPARE(picker->geometry(), f.root.rect());
    const QList<QWidget*> parts = {
        picker->card(),
        picker->hours(),
        picker->minutes(),
        picker->seconds(),
        picker->findChild<QPushButton*>(picker->objectName() + "_ok"),
        picker->findChild<QPushButton*>(picker->objectName() + "_cancel")};
    for (QWidget* part : parts) {
        QVERIFY2(inside(f.root, part), qPrintable(part->objectName()));
        // A part could stay inside the window by being squeezed, so it must also keep the width
        // its content needs.
        QVERIFY2(part->width() >= part->minimumSizeHint().width(), qPrintable(part->objectName()));
    }
}

void TimePickerTest::flick_carriesTheWheelOnUntilItSlowsOrAFingerStopsIt() {
    ModesPage f;
    // Minutes start at 0, so the value after the flick is the number of rows travelled.
    f.editor("TimeEdit_Silent_mode_from")->setTime(QTime(23, 0));
    TimePicker* picker = tapOpen(f.editor("TimeEdit_Silent_mode_from"));
    QVERIFY(picker);
    TimeWheel* minutes = picker->minutes();
    QTRY_VERIFY(minutes->isVisible() && minutes->height() > 0);
    flickUp(minutes);
    QVERIFY(minutes->coasting());
    QTRY_VERIFY(!minutes->coasting());
    // One row under the finger, and more than that carried on, forwards.
    const int carried = minutes->value();
    // A value of 1 would mean that nothing carried on after the finger's own row, and 59 that the
    // wheel went one step backwards.
    QVERIFY2(carried > 1 && carried < 59, qPrintable(QString::number(carried)));
    QCOMPARE(picker->time(), QTime(23, carried));

    // A finger on a coasting wheel holds it where it is.
    flickUp(minutes);
    QVERIFY(minutes->coasting());
    QTest::mousePress(minutes, Qt::LeftButton, {}, minutes->rect().center());
    QVERIFY(!minutes->coasting());
    // Read while the finger is still down. Lifting it in the middle row must neither pick another
    // value nor set the wheel going again, and the wait gives a wheel that still moves time to
    // show it.
    const int held = minutes->value();
    QTest::mouseRelease(minutes, Qt::LeftButton, {}, minutes->rect().center());
    QTest::qWait(100);
    QCOMPARE(minutes->value(), held);
}

void TimePickerTest::tapOnTheDimmedPage_cancelsButATapOnTheCardDoesNot() {
    ModesPage f;
    TimeEditor* edit = f.editor("TimeEdit_Silent_mode_from");
    edit->setTime(QTime(23, 0));
    TimePicker* picker = tapOpen(edit);
    QVERIFY(picker);
    QTRY_VERIFY(picker->card()->isVisible() && picker->card()->height() > 0);
    // The picker has to differ from the editor before the cancel, otherwise the check for 23:00 at
    // the end would prove nothing.
    QTest::keyClick(picker->hours(), Qt::Key_Down);
    QCOMPARE(picker->time(), QTime(0, 0));
    // The card's own margin is not outside.
    QTest::mouseClick(picker->card(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(edit->pickerOpen());
    // Half way between the picker's top left corner and the card's. A card at (40, 100) gives (20,
    // 50), which is left of it and above it.
    const QPoint outside(picker->card()->x() / 2, picker->card()->y() / 2);
    QTest::mouseClick(picker, Qt::LeftButton, {}, outside);
    QVERIFY(!edit->pickerOpen());
    QCOMPARE(edit->time(), QTime(23, 0));
    QCOMPARE(edit->text(), QString("23:00"));
}

void TimePickerTest::picker_saysWhichTimeIsSet_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("period start") << "TimeEdit_Silent_mode_from"
                                  << "Silent period start" << QTime(0, 3) << "00:03";
    QTest::newRow("period end") << "TimeEdit_Silent_mode_to"
                                << "Silent period end" << QTime(6, 0) << "06:00";
    QTest::newRow("the fan's clock") << "TimeEdit_Silent_mode_current_time"
                                     << "Fan clock" << QTime(9, 5, 7) << "09:05:07";
}

void TimePickerTest::picker_saysWhichTimeIsSet() {
    QFETCH(QString, editor);
    QFETCH(QString, title);
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    ModesPage f;
    TimeEditor* edit = f.editor(editor);
    edit->setTime(time);
    // The field shows the picker's form: two digits for every part.
    QCOMPARE(edit->text(), shown);
    TimePicker* picker = tapOpen(edit);
    QVERIFY(picker);
    auto* label = picker->findChild<QLabel*>(picker->objectName() + "_title");
    QVERIFY(label);
    QCOMPARE(label->text(), title);
    // Only the fan's clock offers the button for this device's time, and the row's editor name
    // tells which kind it is.
    const bool clock = editor.endsWith("current_time");
    QCOMPARE(picker->findChild<QPushButton*>(picker->objectName() + "_device_time") != nullptr,
             clock);
}

void TimePickerTest::clockPicker_takesThisDevicesTime() {
    ModesPage f;
    TimeEditor* edit = f.editor("TimeEdit_Silent_mode_current_time");
    // Starts with seconds other than 0, so that the check for dropped seconds can fail.
    edit->setTime(QTime(3, 3, 3));
    TimePicker* picker = tapOpen(edit);
    QVERIFY(picker);
    auto* now = picker->findChild<QPushButton*>(picker->objectName() + "_device_time");
    QVERIFY(now);
    QCOMPARE(now->accessibleName(), QString("Use this device's time"));
    QTRY_VERIFY(now->isVisible() && inside(f.root, now));
    // The minute may change during the click, so the time is read on both sides of it. If it is
    // 10:59 before and 11:00 after, either is accepted.
    const QTime before = QTime::currentTime();
    QTest::mouseClick(now, Qt::LeftButton);
    const QTime after = QTime::currentTime();
    QVERIFY(!edit->pickerOpen());
    // Sent at once, seconds dropped as the clock is always written.
    const QTime taken = edit->time();
    QCOMPARE(taken.second(), 0);
    const QTime minuteBefore(before.hour(), before.minute());
    const QTime minuteAfter(after.hour(), after.minute());
    QVERIFY2(taken == minuteBefore || taken == minuteAfter, qPrintable(taken.toString()));
    QCOMPARE(f.queued.size(), 1u);
    // The same order as for the silent period, lowest byte first. 14:20 is 51 600 seconds, which
    // gives 0x90, 0xC9, 0x00.
    const int seconds = taken.msecsSinceStartOfDay() / 1000;
    QCOMPARE(f.queued[0].data, (Bytes{0xFE, 0x03, 0x21, static_cast<std::uint8_t>(seconds % 256),
                                      static_cast<std::uint8_t>(seconds / 256 % 256),
                                      static_cast<std::uint8_t>(seconds / 65536)}));
}

void TimePickerTest::deviceTimeButton_showsItsWholeTextInEveryLanguage_data() {
    QTest::addColumn<int>("language");
    for (int language = 0; language < talso::texts::LanguageCount; ++language)
        QTest::newRow(qPrintable(QString::number(language))) << language;
}

void TimePickerTest::deviceTimeButton_showsItsWholeTextInEveryLanguage() {
    QFETCH(int, language);
    // Has to come before the page is built, because the page's constructor sets its texts.
    talso::texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    ModesPage f;
    f.root.resize(300, 500);
    TimePicker* picker = tapOpen(f.editor("TimeEdit_Silent_mode_current_time"));
    // English is restored before the first check, since a failing check leaves the function at
    // once and the language would stay changed for the tests that follow.
    talso::texts::setLanguageIndex(talso::texts::LanguageEnglish);
    QVERIFY(picker);
    auto* now = picker->findChild<QPushButton*>(picker->objectName() + "_device_time");
    QVERIFY(now);
    QTRY_VERIFY(now->isVisible() && now->width() > 0);
    auto* caption = now->findChild<QLabel*>();
    QVERIFY(caption && !caption->text().isEmpty());
    QCOMPARE(now->accessibleName(), caption->text());
    // Every word inside the button, on one line or two.
    QVERIFY(inside(f.root, now));
    QVERIFY2(QRect(QPoint(), now->size()).contains(QRect(caption->pos(), caption->size())),
             qPrintable(caption->text()));
    // For a wrapped text heightForWidth() tells how tall the label must be at its present width. A
    // lower label would cut off the last line.
    QVERIFY2(caption->height() >= caption->heightForWidth(caption->width()),
             qPrintable(caption->text()));
}

// The test class is defined in this source file, so its moc output has to be included after it, or
// the meta-object code would be undefined at link time.
QTEST_MAIN(TimePickerTest)
#include "time_picker_test.moc"
