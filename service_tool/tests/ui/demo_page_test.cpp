/*
 * Exercises the demo page, which simulates the controller's panel without hardware. Bars and the
 * alarm field feed the simulation's settings, a simulation step turns these into labels, pictures
 * and timers, and saving or loading moves them through a configuration file. The tests call the
 * timer handlers directly instead of waiting, and scripted dialogs supply file names and collect
 * errors.
 */
#include "controller/config_file.h"
#include "fake_dialogs.h"
#include "ui/demo_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using kiv::ControllerSettings;
using kiv::ui::DemoPage;
using kiv::ui::DemoPicture;
using kiv::ui::testing::FakeDialogs;

class DemoPageTest : public QObject {
    Q_OBJECT

private:
    // The page is built on this object and asks it for every file name, so it must be declared
    // before the page and outlive it.
    FakeDialogs dialogs;
    std::unique_ptr<DemoPage> page;
    // Shared by the tests that write files, and deleted with the test object.
    QTemporaryDir dir;

    template <typename W> W* find(const char* name) {
        // Matches type and object name among all nested children. An unknown name aborts the run
        // with that name in the message.
        auto* widget = page->findChild<W*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QSlider* bar(const char* name) { return find<QSlider>(name); }
    QString text(const char* name) { return find<QLabel>(name)->text(); }

private slots:
    void init() {
        // Resets the dialogs in place, so no answer or recorded error carries over. One test also
        // calls this halfway to get a fresh page.
        dialogs = FakeDialogs{};
        page = std::make_unique<DemoPage>(dialogs);
        page->takeFilterTimeAlarm();
    }

    void startsWithTheDesignedPositionsAndTimers() {
        // Most of these bars are reversed, so a position is not the value it stands for: 60 on a
        // speed bar means 100 - 60 = 40%.
        const std::pair<const char*, int> positions[] = {
            {"TrackBar15", 100}, {"TrackBar14", 60}, {"TrackBar12", 30}, {"TrackBar13", 0},
            {"TrackBar20", 100}, {"TrackBar19", 60}, {"TrackBar17", 30}, {"TrackBar18", 0},
            {"TrackBar16", 0},   {"TrackBar24", 0},  {"TrackBar21", 0},  {"TrackBar30", 0},
            {"TrackBar23", -20}, {"TrackBar26", 80}, {"TrackBar22", 28}, {"TrackBar25", 50}};
        for (const auto& [name, position] : positions)
            QCOMPARE(bar(name)->value(), position);
        QCOMPARE(bar("TrackBar23")->minimum(), -40);
        QCOMPARE(bar("TrackBar26")->maximum(), 80);
        QCOMPARE(text("Label44"), QStringLiteral("40%"));
        QCOMPARE(text("Label82"), QStringLiteral("60%"));
        QCOMPARE(text("Label67"), QStringLiteral("0 H"));
        QCOMPARE(find<QLineEdit>("FilterTimeAlarm")->text(), QStringLiteral("2160"));
        QCOMPARE(page->simulation().settings.Time_Al, 2160);
        QVERIFY(find<QCheckBox>("CheckBox2")->isChecked());
        QVERIFY(page->stepTimer.isActive());
        QCOMPARE(page->stepTimer.interval(), 400);
        // The hour counter stands still until a fan speed is chosen; only the simulation step runs
        // from the start.
        QVERIFY(!page->hourTimer.isActive());
        // The page is not shown in this test, so isVisible() would be false for every picture.
        // isVisibleTo() tells whether the picture would appear if the page were shown.
        QVERIFY(find<QWidget>("Image6")->isVisibleTo(page.get()));
        QVERIFY(!find<QWidget>("Image12")->isVisibleTo(page.get()));
    }

    void modeOneShowsItsInflowAndStartsTheFilterCounter() {
        bar("TrackBar26")->setValue(80); // 30 %
        page->simulation().pressSpeed1();
        // Pressing the speed only changes the simulation; the step brings it to the widgets and
        // starts the hour timer. Image7 then stands in for Image1.
        page->simulationStep();
        QCOMPARE(text("Label47"), QStringLiteral("1440 Rpm"));
        QCOMPARE(find<QProgressBar>("ProgressBar3")->value(), 1440);
        QVERIFY(find<QWidget>("Image7")->isVisibleTo(page.get()));
        QVERIFY(!find<QWidget>("Image1")->isVisibleTo(page.get()));
        QVERIFY(page->hourTimer.isActive());
        // One call counts one hour, which saves waiting for the timer.
        page->runningHour();
        QCOMPARE(text("Label67"), QStringLiteral("1H"));
    }

    void filterTimeAlarmMustBeAnInteger() {
        // Digits followed by a letter are refused as a whole, not read as 12. The error quotes the
        // text and the setting keeps its old 2160.
        find<QLineEdit>("FilterTimeAlarm")->setText(QStringLiteral("12x"));
        page->takeFilterAlarm();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.errors.first().contains("12x"));
        QCOMPARE(page->simulation().settings.Time_Al, 2160);

        // Saving copies the bars first and checks the alarm field next, so a refused save still
        // leaves the bar values in the simulation. Position 60 gives (100 - 60) * 10 = 400.
        page->saveDemoSettings();
        QCOMPARE(dialogs.errors.size(), 2);
        QVERIFY(dialogs.asked.isEmpty());                    // the save stopped before its dialog
        QCOMPARE(page->simulation().settings.PWM_IN_1, 400); // the bars were copied already

        find<QLineEdit>("FilterTimeAlarm")->setText(QStringLiteral("500"));
        page->takeFilterAlarm();
        QCOMPARE(page->simulation().settings.Time_Al, 500);
    }

    void saveAndLoadReturnEverySavedBar() {
        const QString path = dir.filePath(QStringLiteral("demo.cnf"));
        // Every position is different, so two bars exchanged on the way to the file or back would
        // be noticed.
        const std::pair<const char*, int> chosen[] = {
            {"TrackBar15", 11}, {"TrackBar14", 22}, {"TrackBar12", 33}, {"TrackBar13", 44},
            {"TrackBar20", 55}, {"TrackBar19", 66}, {"TrackBar17", 77}, {"TrackBar18", 88},
            {"TrackBar16", 9},  {"TrackBar21", 99}, {"TrackBar22", 5},  {"TrackBar25", 72}};
        for (const auto& [name, position] : chosen)
            bar(name)->setValue(position);
        find<QLineEdit>("FilterTimeAlarm")->setText(QStringLiteral("777"));
        page->simulation().pressSpeed2();
        dialogs.saveAnswer = path;
        page->saveDemoSettings();
        QVERIFY(dialogs.errors.isEmpty());

        ControllerSettings onDisk;
        QVERIFY(kiv::loadConfigFile(path, onDisk).ok());
        // Worked back from the bars: (100 - 11) * 10 = 890 for the speed, and 110 - 72 = 38 for
        // the humidity level.
        QCOMPARE(onDisk.PWM_IN_0, 890);
        QCOMPARE(onDisk.H_Lvl, 38);
        // The alarm text is saved in L_Time, while Time_Al goes to the file unchanged. Loading
        // fills the edit from the saved 777.
        QCOMPARE(onDisk.L_Time, 777);
        QCOMPARE(onDisk.Cur_S, 2);
        QCOMPARE(onDisk.Time_Al, 2160);

        // A fresh page stands at its designed positions again, so the chosen ones can only come
        // from the file. The open answer is set afterwards because init() clears it.
        init();
        dialogs.openAnswer = path;
        page->loadDemoSettings();
        for (const auto& [name, position] : chosen)
            QCOMPARE(bar(name)->value(), position);
        QCOMPARE(text("Label78"), QStringLiteral("38%"));
        QCOMPARE(find<QLineEdit>("FilterTimeAlarm")->text(), QStringLiteral("777"));
        QCOMPARE(page->simulation().settings.Cur_S, 2);
    }

    void aFailedLoadChangesNothing() {
        const QString path = dir.filePath(QStringLiteral("short.cnf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(131, '\x01'));
        // Closing writes the buffered bytes out before the page opens the file.
        file.close();
        // A copy of the whole record, so a field overwritten by a partial load would show up in
        // the comparison.
        const ControllerSettings before = page->simulation().settings;
        dialogs.openAnswer = path;
        page->loadDemoSettings();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(page->simulation().settings == before);
        QCOMPARE(bar("TrackBar15")->value(), 100);

        // A missing file is reported like an unreadable one, as a second error.
        dialogs.openAnswer = dir.filePath(QStringLiteral("missing.cnf"));
        page->loadDemoSettings();
        QCOMPARE(dialogs.errors.size(), 2);
    }

    void aCancelledDialogDoesNothing() {
        // Without a prepared answer both dialogs count as cancelled. They are still asked, in this
        // order, and cancelling is not an error.
        page->loadDemoSettings();
        page->saveDemoSettings();
        QCOMPARE(dialogs.asked, QStringList({"open", "save"}));
        QVERIFY(dialogs.errors.isEmpty());
    }

    void holdingTheRedFilterForFourSecondsResetsTheCounter() {
        // The page is really shown here, because the symbol has to disappear under a held mouse
        // button.
        page->show();
        page->simulation().settings.Time_Al = 3;
        // Four hours against an alarm limit of 3 make the filter due, and the next step shows the
        // red symbol.
        for (int i = 0; i < 4; ++i)
            page->runningHour();
        page->simulationStep();
        auto* red = find<QWidget>("Image10");
        QVERIFY(red->isVisibleTo(page.get()));
        QTest::mousePress(red, Qt::LeftButton);
        QVERIFY(page->filterHoldTimer.isActive());
        // Stands in for the four seconds of holding: the counter returns to 0 and Image4 replaces
        // the red symbol.
        page->filterHoldElapsed();
        QCOMPARE(text("Label67"), QStringLiteral("0 H"));
        QVERIFY(!red->isVisibleTo(page.get()));
        QVERIFY(find<QWidget>("Image4")->isVisibleTo(page.get()));
        // The red symbol went away under the mouse; the hold ends with it.
        QVERIFY(!page->filterHoldTimer.isActive());
    }

    void clickingThePicturesDrivesThePanel() {
        page->show();
        // The pictures act as buttons and swap when pressed: Image3 selects speed 3 and gives way
        // to Image9, and clicking that one switches back to 0. The test runs no simulation step,
        // so the click itself must update the panel.
        QTest::mouseClick(find<QWidget>("Image3"), Qt::LeftButton);
        QCOMPARE(page->simulation().settings.Cur_S, 3);
        QVERIFY(find<QWidget>("Image9")->isVisible());
        QTest::mouseClick(find<QWidget>("Image9"), Qt::LeftButton);
        QCOMPARE(page->simulation().settings.Cur_S, 0);
        QTest::mouseClick(find<QWidget>("Image5"), Qt::LeftButton);
        QCOMPARE(page->simulation().settings.B_P, 1);
        QVERIFY(find<QWidget>("Image11")->isVisible());
    }

    void alarmBlinksThroughItsTimer() {
        // Ticking the box does not blink by itself: the next step starts the timer, and each timer
        // call then changes the picture.
        find<QCheckBox>("CheckBox5")->setChecked(true);
        page->simulationStep();
        QVERIFY(page->blinkTimer.isActive());
        page->alarmBlink();
        QVERIFY(find<QWidget>("Image12")->isVisibleTo(page.get()));
        // The box is cleared while Image12 is showing, so the step must hide the picture as well
        // as stop the timer.
        find<QCheckBox>("CheckBox5")->setChecked(false);
        page->simulationStep();
        QVERIFY(!page->blinkTimer.isActive());
        QVERIFY(!find<QWidget>("Image12")->isVisibleTo(page.get()));
    }
};

QTEST_MAIN(DemoPageTest)
#include "demo_page_test.moc"
