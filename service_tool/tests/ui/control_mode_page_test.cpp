/*
 * Checks the control page against one settings record that page and test share: a test changes the
 * record and refreshes to see it in the widgets, or works a widget and reads the record back. A
 * bar stores its position as soon as it moves, even when a refresh moves it, so settingsEdited is
 * what tells a change made on the page from a mere display of the record. No test waits for a
 * timer: calibration is started once and then stepped by direct calls. Widgets are looked up by
 * object name.
 */
#include "ui/control_mode_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using kiv::ControllerSettings;
using kiv::ui::ControlModePage;
using PropField = std::int32_t ControllerSettings::*;
// Lets a pointer to a record field travel in a QVariant, which the data tables need for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(PropField)

class ControlModePageTest : public QObject {
    Q_OBJECT

private:
    // The page works on this very object, and the spy watches the page. Members are destroyed in
    // reverse order, so the record must stay declared first and the spy last.
    ControllerSettings prop;
    std::unique_ptr<ControlModePage> page;
    std::unique_ptr<QSignalSpy> edits;
    bool edited() const { return !edits->isEmpty(); }

    template <typename W> W* find(const char* name) {
        // The search goes through all nested children and matches both type and object name. A
        // missing control ends the whole run at once, instead of handing a null pointer to the
        // check that asked for it.
        auto* widget = page->findChild<W*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QString text(const char* label) { return find<QLabel>(label)->text(); }
    // A refresh as the connection does it after a read.
    void refresh() {
        // Clearing comes first, so that edited() afterwards speaks only of what this refresh sent.
        edits->clear();
        page->showRecord();
    }

private slots:
    void init() {
        // Fixes the number format, so the expected texts do not depend on the machine's regional
        // settings.
        QLocale::setDefault(QLocale::c());
        // The record is reset in place before the new page is built on it. The spy is attached
        // after construction, so signals sent while the page sets itself up do not count as edits.
        prop = ControllerSettings{};
        page = std::make_unique<ControlModePage>(prop);
        edits = std::make_unique<QSignalSpy>(page.get(), &ControlModePage::settingsEdited);
    }

    void startsWithTheDesignedValues() {
        // The speed bars count downwards: position 100 stands for 0% and position 0 for 100%.
        QCOMPARE(find<QSlider>("TrackBar3")->value(), 100);
        QCOMPARE(text("Label11"), QStringLiteral("0%"));
        QCOMPARE(text("Label19"), QStringLiteral("0rpm"));
        QCOMPARE(find<QSlider>("TrackBar28")->value(), 27);
        QCOMPARE(find<QSlider>("TrackBar27")->value(), 50);
        QVERIFY(find<QCheckBox>("CheckBox6")->isChecked());
        QVERIFY(!find<QLineEdit>("Edit1")->isEnabled());
        QVERIFY(!find<QLineEdit>("Edit2")->isEnabled());
        QCOMPARE(find<QComboBox>("ComboBox1")->count(), 6);
        QCOMPARE(find<QComboBox>("ComboBox1")->itemText(2), QStringLiteral("3 pulse"));
        QVERIFY(find<QPlainTextEdit>("Memo2")->isReadOnly());
        QCOMPARE(find<QWidget>("GroupBox1")->geometry(), QRect(8, 8, 257, 265));
        QCOMPARE(find<QWidget>("Memo2")->geometry(), QRect(871, 14, 303, 258));
        QCOMPARE(find<QPushButton>("Button10")->text(), QStringLiteral("Write Config"));
    }

    // Each row ties a bar to the label beside it and the record field behind it, so a cross-wired
    // control fails under its own row name.
    void speedBarsShowAndStoreTheirFields_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("label");
        QTest::addColumn<PropField>("field");
        QTest::newRow("inflow S0") << "TrackBar3"
                                   << "Label11" << &ControllerSettings::PWM_IN_0;
        QTest::newRow("inflow S3") << "TrackBar1"
                                   << "Label14" << &ControllerSettings::PWM_IN_3;
        QTest::newRow("inflow SH") << "TrackBar29"
                                   << "Label104" << &ControllerSettings::PWM_IN_H;
        QTest::newRow("outflow S0") << "TrackBar8"
                                    << "Label15" << &ControllerSettings::PWM_OUT_0;
        QTest::newRow("outflow SF") << "TrackBar10"
                                    << "Label24" << &ControllerSettings::PWM_OUT_F;
        QTest::newRow("outflow SH") << "TrackBar11"
                                    << "Label26" << &ControllerSettings::PWM_OUT_H;
    }

    void speedBarsShowAndStoreTheirFields() {
        QFETCH(QString, bar);
        QFETCH(QString, label);
        QFETCH(PropField, field);
        // 555 is finer than the bar can show. It becomes 55%, the bar goes to 100 - 55 = 45, and
        // that move writes (100 - 45) * 10 = 550 back to the record.
        prop.*field = 555;
        refresh();
        QCOMPARE(page->findChild<QSlider*>(bar)->value(), 45);
        QCOMPARE(page->findChild<QLabel*>(label)->text(), QStringLiteral("55%"));
        QCOMPARE(prop.*field, 550);
        QVERIFY(!edited()); // shown, not edited: the record already holds it

        // Moving the bar directly takes the same path as a user's drag: position 0 is 100%, stored
        // as 1000.
        page->findChild<QSlider*>(bar)->setValue(0);
        QCOMPARE(page->findChild<QLabel*>(label)->text(), QStringLiteral("100%"));
        QCOMPARE(prop.*field, 1000);
    }

    void aRefreshThatChangesNothingSetsNothing() {
        // Three values that the page cannot show exactly or brings into range. The first refresh
        // moves the widgets, and none of those moves may be reported as an edit.
        prop.PWM_IN_0 = 555;
        prop.T_Off = 0;
        prop.MAX_DIFF = 75;
        refresh();
        QVERIFY(!edited());
        // The bar already stands at 45 from the first refresh, and a slider that is set to its
        // present value sends no change. Nothing is written back, so 555 survives this time
        // instead of becoming 550.
        prop.PWM_IN_0 = 555; // the controller still holds the finer value
        refresh();
        QVERIFY(!edited());
        QCOMPARE(prop.PWM_IN_0, 555);
    }

    void tempOffFromZeroComesBackAsOne() {
        // Zero lies outside what the bar can express. The refresh takes the bar to 30, and its
        // move stores 1, which both temperature labels then show.
        prop.T_Off = 0;
        refresh();
        QCOMPARE(find<QSlider>("TrackBar28")->value(), 30);
        QCOMPARE(prop.T_Off, 1);
        QCOMPARE(text("Label86"), QStringLiteral("1\u00B0C"));
        QCOMPARE(text("Label99"), QStringLiteral("1\u00B0C"));
        QVERIFY(!edited());
    }

    void humidityLevelIsShownOnBothLabels() {
        // The humidity bar is reversed too: 100 - 65 = 35.
        prop.H_Lvl = 65;
        refresh();
        QCOMPARE(find<QSlider>("TrackBar27")->value(), 35);
        QCOMPARE(text("Label87"), QStringLiteral("65%"));
        QCOMPARE(text("Label103"), QStringLiteral("65%"));
    }

    void pulseCountScalesTheSpeedDisplay() {
        // The pulse count belongs to the page and not to the record, so choosing it is no settings
        // edit. Index 2 is the entry for 3 pulses.
        find<QComboBox>("ComboBox1")->setCurrentIndex(2);
        QCOMPARE(page->pulseCount(), 3);
        QVERIFY(!edited());
        prop.T_O_IN = 3000;
        // Readings are divided by the pulse count: 3000 / 3 = 1000 and 12000 / 3 = 4000. The label
        // gives the full 4000, while its bar stands at 3600.
        prop.T_O_OUT = 12000;
        refresh();
        QCOMPARE(text("Label19"), QStringLiteral("1000 Rpm"));
        QCOMPARE(find<QProgressBar>("ProgressBar1")->value(), 1000);
        QCOMPARE(text("Label20"), QStringLiteral("4000 Rpm"));
        QCOMPARE(find<QProgressBar>("ProgressBar2")->value(), 3600);
    }

    void readingsAreShownAsTexts() {
        prop.V_in = 1000;
        prop.Time = 95;
        // Raw readings are converted for display; this 41 comes out as 21 degrees.
        prop.T_in = 41;
        prop.F_In = 1;
        // With B_P_E set, Label93 tells the bypass position, here closed because B_P is 0. With
        // B_P_E at 0 the label reads None, as the next test shows.
        prop.B_P_E = 1;
        prop.B_P = 0;
        prop.L_Time = 300;
        refresh();
        QCOMPARE(text("Label95"), QStringLiteral("3.00V"));
        QCOMPARE(text("Label102"), QStringLiteral("30%"));
        QCOMPARE(text("Label89"), QStringLiteral("3h 5m"));
        QCOMPARE(text("Label91"), QStringLiteral("21\u00B0C"));
        QCOMPARE(text("Label97"), QStringLiteral("Close"));
        QCOMPARE(text("Label93"), QStringLiteral("Close"));
        QCOMPARE(find<QLineEdit>("LabeledEdit1")->text(), QStringLiteral("10"));
    }

    void checkBoxesBringBypassFieldsToZeroOrOne() {
        // Values other than 0 and 1 are treated differently by the two boxes: 7 leaves CheckBox6
        // checked, while 2 leaves CheckBox1 clear. Once a box is changed, its field holds a plain
        // 0 or 1.
        prop.B_P_E = 7;
        prop.B_P_I = 2;
        refresh();
        QVERIFY(find<QCheckBox>("CheckBox6")->isChecked());
        QVERIFY(!find<QCheckBox>("CheckBox1")->isChecked());
        find<QCheckBox>("CheckBox6")->setChecked(false);
        QCOMPARE(prop.B_P_E, 0);
        QCOMPARE(text("Label93"), QStringLiteral("Close")); // shown at the next refresh
        refresh();
        QCOMPARE(text("Label93"), QStringLiteral("None"));
        find<QCheckBox>("CheckBox1")->setChecked(true);
        QCOMPARE(prop.B_P_I, 1);
    }

    // The difference is typed in percent and stored in tenths, so 7 becomes 70. Text that is empty
    // or not wholly a number stores 0, and a negative number is stored as typed.
    void errorControlEditsStoreTheirNumbers_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<PropField>("field");
        QTest::addColumn<int>("stored");
        QTest::newRow("difference") << "Edit3"
                                    << "7" << &ControllerSettings::MAX_DIFF << 70;
        QTest::newRow("empty difference") << "Edit3"
                                          << "" << &ControllerSettings::MAX_DIFF << 0;
        QTest::newRow("difference not a number") << "Edit3"
                                                 << "7a" << &ControllerSettings::MAX_DIFF << 0;
        QTest::newRow("disregard") << "Edit4"
                                   << "12" << &ControllerSettings::DISREGARD << 12;
        QTest::newRow("max in") << "Edit1"
                                << "2900" << &ControllerSettings::MAX_IN_RPM << 2900;
        QTest::newRow("max out") << "Edit2"
                                 << "-5" << &ControllerSettings::MAX_OUT_RPM << -5;
    }

    void errorControlEditsStoreTheirNumbers() {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(PropField, field);
        QFETCH(int, stored);
        // A value that no row expects, so a stored 0 proves that the edit wrote to the field.
        prop.*field = 12345;
        // setText works on the disabled Edit1 and Edit2 as well. It signals a change only when the
        // text differs from what the edit already shows.
        page->findChild<QLineEdit*>(edit)->setText(typed);
        QCOMPARE(prop.*field, stored);
        QVERIFY(edited());
    }

    void differenceIsShownInWholePercent() {
        // 75 tenths are cut to 7, not rounded to 8. Storing the shown 7 again would turn the
        // record into 70.
        prop.MAX_DIFF = 75;
        refresh();
        QCOMPARE(find<QLineEdit>("Edit3")->text(), QStringLiteral("7"));
        // The edit shows whole percent; the record keeps the controller's exact value.
        QCOMPARE(prop.MAX_DIFF, 75);
    }

    void buttonsRequestTheStoreAndTheFilterReset() {
        QSignalSpy store(page.get(), &ControlModePage::storeConfigurationClicked);
        QSignalSpy reset(page.get(), &ControlModePage::resetFilterTimeClicked);
        find<QPushButton>("Button10")->click();
        find<QPushButton>("Button14")->click();
        QCOMPARE(store.count(), 1);
        QCOMPARE(reset.count(), 1);
    }

    void calibrationTakesTheLimitsAndRequestsTheStore() {
        QSignalSpy store(page.get(), &ControlModePage::storeConfigurationClicked);
        // Starting locks the page, sets mode to 1 and starts the timer. The test then plays the
        // timer's part by calling calibrationStep itself.
        page->startCalibration();
        QVERIFY(!page->isEnabled());
        QVERIFY(page->calibrationTimer.isActive());
        QCOMPARE(prop.mode, 1);
        QVERIFY(edited());
        QVERIFY(!find<QPushButton>("Button4")->isEnabled());
        QCOMPARE(find<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("Start calibration"));

        auto* progress = find<QProgressBar>("ProgressBar5");
        for (int tick = 1; tick <= 69; ++tick) {
            // New readings before each step show that every one of the first 69 steps copies the
            // current speed into the limits, not just the last. The spy is cleared each time so
            // that each step must report its own edit.
            prop.T_O_IN = 1000 + tick;
            prop.T_O_OUT = 2000 + tick;
            edits->clear();
            page->calibrationStep();
            QCOMPARE(progress->value(), tick);
            QCOMPARE(prop.MAX_IN_RPM, 1000 + tick);
            QVERIFY(edited());
        }
        QCOMPARE(prop.mode, 1);
        // Step 70 takes the limits one last time and sets mode back to 0.
        prop.T_O_IN = 3100;
        prop.T_O_OUT = 3200;
        page->calibrationStep();
        QCOMPARE(prop.mode, 0);
        QCOMPARE(prop.MAX_IN_RPM, 3100);
        QCOMPARE(prop.MAX_OUT_RPM, 3200);
        QCOMPARE(find<QLineEdit>("Edit1")->text(), QStringLiteral("3100"));
        // Steps 71 to 74 must not request the store yet. Step 75 does so once, then resets the
        // progress, stops the timer and unlocks the page.
        for (int tick = 71; tick <= 74; ++tick)
            page->calibrationStep();
        QCOMPARE(store.count(), 0);
        page->calibrationStep();
        QCOMPARE(store.count(), 1);
        QCOMPARE(progress->value(), 0);
        QVERIFY(!page->calibrationTimer.isActive());
        QVERIFY(page->isEnabled());
        QVERIFY(find<QPushButton>("Button4")->isEnabled());
        QVERIFY(find<QPlainTextEdit>("Memo2")->toPlainText().endsWith("Finish calibration"));
    }
};

QTEST_MAIN(ControlModePageTest)
#include "control_mode_page_test.moc"
