/*
 * Tests the control page against a simulated controller: settings changed by hand, storing,
 * calibration, and saving and loading configuration files. Most tests first call settle(w), which
 * enters work mode and empties the wire log, then act on a widget or the form and check the frames
 * sent, the controller's values and the log. Page changes wait for the next tick, whereas loading
 * a file is followed by the window's own w.settle(). File dialogs are answered in advance through
 * w.dialogs.
 */
#include "sim_window.h"

#include "controller/controller_parameters.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using kiv::ControllerSettings;
using kiv::ui::testing::containsFrame;
using kiv::ui::testing::SimWindow;
using kiv::ui::testing::writeFrame;
using Bytes = std::vector<std::uint8_t>;

namespace {
// A record whose every field differs, speeds within the page's range.
ControllerSettings distinctRecord() {
    ControllerSettings prop;
    std::int32_t value = 10;
    // The value grows before it is stored, so the fields get 17, 24, 31 and so on. With no two
    // alike, a field written to or read from the wrong place shows up.
    for (auto field : kiv::SETTINGS_FIELDS)
        prop.*field = value += 7;
    return prop;
}

// Every write of the configuration that `prop` makes, as the controller receives it.
bool sentAsWrites(const Bytes& sent, const ControllerSettings& prop) {
    // Looks for each frame anywhere in the sent bytes, so it proves that the settings all went out
    // but not in which order.
    for (const auto& [param, field] : kiv::CONFIG_WRITE_ORDER)
        if (!containsFrame(sent, writeFrame(param, static_cast<std::uint16_t>(prop.*field))))
            return false;
    return true;
}

const Bytes StoreRequest = {0xFF, 0x01, kiv::PARAM_STORE_CONFIG};
} // namespace

class ControlModeDeviceTest : public QObject {
    Q_OBJECT

private:
    // QTest runs all slots on one object, so they share this directory, which is deleted together
    // with the object.
    QTemporaryDir dir;

    // Each call reuses the same file name. Truncating keeps the tail of a longer earlier file from
    // turning a short record into a complete one. The file is closed, and so written out, by the
    // time the caller has the path.
    QString writeFile(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("unit.cnf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the file");
        file.write(bytes);
        return path;
    }
    // The QByteArray makes its own copy, so it stays valid after the local bytes are gone.
    static QByteArray recordBytes(const ControllerSettings& prop) {
        const auto bytes = kiv::settingsToBytes(prop);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Work mode entered and the first refresh's own write-back done.
    static void settle(SimWindow& w) {
        w.enterWorkMode();
        w.tick();
        // Whatever a test finds in the log afterwards was sent because of its own actions.
        w.sim->board.wireLog().clear();
    }

private slots:
    void changeIsWrittenAtTheNextIdleTick() {
        SimWindow w;
        settle(w);
        // Slider position 40 stands for 1000 - 40 * 10 = 600. The value is checked on the wire, in
        // the controller and in the page's record after it was read back.
        w.control().findChild<QSlider*>(QStringLiteral("TrackBar3"))->setValue(40);
        w.tick();
        QVERIFY(containsFrame(w.sent(), writeFrame(16, 600)));
        QCOMPARE(w.sim->firmware->value(16), 600);
        QCOMPARE(w.form->shownRecord().PWM_IN_0, 600);
    }

    // Both clicks fall before one tick. The change has to go out ahead of the store request, or
    // the controller would store the old speed; that is why the request must be the last three
    // bytes sent.
    void writeConfigSoonAfterAChangeSendsItAndThenStores() {
        SimWindow w;
        settle(w);
        w.control().findChild<QSlider*>(QStringLiteral("TrackBar3"))->setValue(10);
        w.control().findChild<QPushButton*>(QStringLiteral("Button10"))->click();
        w.tick();
        const Bytes sent = w.sent();
        QVERIFY(containsFrame(sent, writeFrame(16, 900)));
        QCOMPARE(Bytes(sent.end() - 3, sent.end()), StoreRequest);
        QCOMPARE(w.memo2().last(), QStringLiteral("Save config to controller OK"));
        QCOMPARE(w.sim->firmware->storeCount(), 1);
        QCOMPARE(w.sim->firmware->storedValue(16), 900);
        QCOMPARE(w.action(), kiv::KIV_NONE);
    }

    void filterTimeAlarmTypedIsWrittenInItsUnits() {
        SimWindow w;
        settle(w);
        auto* alarm = w.control().findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"));
        QVERIFY(alarm->isEnabled() && !alarm->isReadOnly());
        // Selecting the old text first makes the typed digits replace it instead of being added to
        // it.
        alarm->selectAll();
        QTest::keyClicks(alarm, QStringLiteral("12"));
        w.tick();
        // The field is typed in hours and sent at 30 units an hour, so 12 becomes 360. After the
        // tick the field must still read 12 and not the raw number.
        QVERIFY(containsFrame(w.sent(), writeFrame(85, 360)));
        QCOMPARE(w.sim->firmware->value(85), 360);
        QCOMPARE(alarm->text(), QStringLiteral("12"));
    }

    void failedStoreTakesTheLostConnectionExit() {
        SimWindow w;
        settle(w);
        // This only queues the store. The fault set after it still hits, because nothing is sent
        // before the tick.
        w.form->storeConfiguration();
        w.sim->firmware->setFaults({.replyByteBudget = 0});
        w.tick();
        QCOMPARE(w.memo2().mid(w.memo2().size() - 2),
                 QStringList({"Error save config to controller",
                              "Controller does not answer: values are not live"}));
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QCOMPARE(w.action(), kiv::KIV_TO_WORK_MODE);
        QVERIFY(!w.portOpen());
    }

    // Plays a whole calibration by calling its timer step by hand, interleaved with connection
    // ticks. Parameter 144 is 1 while it runs and 0 afterwards, and the form is locked in between
    // so that nothing else can be changed.
    void calibrationRunsWithTheControllerAndStoresItsLimits() {
        SimWindow w;
        settle(w);
        w.control().findChild<QPushButton*>(QStringLiteral("Button4"))->click();
        QVERIFY(!w.form->isEnabled());
        QCOMPARE(w.memo2().last(), QStringLiteral("Start calibration"));
        w.tick();
        QVERIFY(containsFrame(w.sent(), writeFrame(144, 1)));
        QCOMPARE(w.sim->firmware->value(144), 1);

        std::int32_t limitIn = 0;
        std::int32_t limitOut = 0;
        auto* progress = w.control().findChild<QProgressBar*>(QStringLiteral("ProgressBar5"));
        for (int count = 1; count <= 75; ++count) {
            w.control().calibrationStep();
            // The limits shown after step 70 are the ones that must end up in the controller, so
            // they are kept here before later ticks can change the record.
            if (count == 70) {
                limitIn = w.form->shownRecord().T_O_IN;
                limitOut = w.form->shownRecord().T_O_OUT;
            }
            // The bar follows the step count up to 74; the last step sets it back to 0, which is
            // checked after the loop.
            if (count < 75)
                QCOMPARE(progress->value(), count);
            // Two calibration ticks to one connection tick.
            if (count % 2 == 0) {
                w.sim->manualClock.advance(std::chrono::seconds(1));
                w.tick();
            }
        }
        QCOMPARE(progress->value(), 0);
        QVERIFY(w.form->isEnabled());
        QCOMPARE(w.memo2().last(), QStringLiteral("Finish calibration"));
        // Rules out that the comparison at the end merely finds zero equal to zero.
        QVERIFY(limitIn > 0);
        w.sim->board.wireLog().clear();
        w.tick();
        QCOMPARE(w.memo2().last(), QStringLiteral("Save config to controller OK"));
        // The first tick after the end reports the store; the parameters are compared after one
        // more.
        w.tick();
        QCOMPARE(w.sim->firmware->value(144), 0);
        QCOMPARE(w.sim->firmware->value(128), static_cast<std::uint16_t>(limitIn));
        QCOMPARE(w.sim->firmware->value(129), static_cast<std::uint16_t>(limitOut));
    }

    void savedFileLoadsBackByteForByte() {
        SimWindow w;
        settle(w);
        const ControllerSettings saved = distinctRecord();
        // Puts the values straight into the page's record, so saving is tested without going
        // through the widgets or the controller.
        w.form->shownRecord() = saved;
        const QString path = dir.filePath(QStringLiteral("saved"));
        w.dialogs->saveAnswer = path;
        w.form->saveConfiguration();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), recordBytes(saved));

        // Emptying the record first means that the values sent below can only come from the file.
        w.form->shownRecord() = ControllerSettings{};
        w.sim->board.wireLog().clear();
        w.dialogs->openAnswer = path;
        // Its switches and thresholds lie beyond the page's: the technician loads it anyway.
        w.dialogs->confirmAnswer = true;
        w.form->openConfiguration();
        w.settle();
        QCOMPARE(w.memo2(), QStringList({"Load config from file OK", "read config OK"}));
        QVERIFY(sentAsWrites(w.sent(), saved));
        QVERIFY(w.portOpen());
        QCOMPARE(w.state(), kiv::KIV_OPEN);
        // The load opened a port of its own; the poll carries on through it.
        w.tick();
        QVERIFY(w.portOpen());
        QCOMPARE(w.state(), kiv::KIV_OPEN);
    }

    // Adding 68 bytes gives 200, so a record is 132 bytes long. 131 is one short and is refused
    // with an error box; extra bytes at the end are ignored. With no bridge the file is fine, and
    // the failure appears in the log instead of a box.
    void openConfigSendsTheFileOrRefusesIt_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<QStringList>("memo2");
        QTest::addColumn<int>("errorBoxes");
        QTest::addColumn<bool>("sent");
        const QByteArray record = recordBytes(distinctRecord());
        const QStringList loaded = {"Load config from file OK", "read config OK"};
        QTest::newRow("131 bytes") << record.left(131) << true << QStringList{} << 1 << false;
        QTest::newRow("200 bytes")
            << record + QByteArray(68, '\x7f') << true << loaded << 0 << true;
        QTest::newRow("no bridge")
            << record << false << QStringList{"Error connection"} << 0 << false;
    }

    void openConfigSendsTheFileOrRefusesIt() {
        QFETCH(QByteArray, file);
        QFETCH(bool, plugged);
        SimWindow w;
        settle(w);
        if (!plugged)
            w.sim->board.unplug();
        // Kept to show that a load that fails leaves the page's record exactly as it was.
        const ControllerSettings before = w.form->shownRecord();
        w.sim->board.wireLog().clear();
        w.dialogs->openAnswer = writeFile(file);
        // The record holds values the page could not set, so without this answer the load would
        // stop at the question and not reach the case under test.
        w.dialogs->confirmAnswer = true;
        w.form->openConfiguration();
        w.settle();
        QTEST(w.memo2(), "memo2");
        QTEST(int(w.dialogs->errors.size()), "errorBoxes");
        QFETCH(bool, sent);
        QCOMPARE(sentAsWrites(w.sent(), distinctRecord()), sent);
        if (!sent) {
            QVERIFY(w.sent().empty());
            QCOMPARE(w.form->shownRecord(), before);
            // A refused file never reaches the device: work mode keeps its port.
            QCOMPARE(w.portOpen(), plugged);
        }
    }

    // A record the page could not have set is named first; "Load anyway" sends it as it is.
    void settingBeyondThePageIsNamedAndLoadedOnlyAnyway_data() {
        QTest::addColumn<bool>("loadAnyway");
        QTest::newRow("refused") << false;
        QTest::newRow("load anyway") << true;
    }

    void settingBeyondThePageIsNamedAndLoadedOnlyAnyway() {
        QFETCH(bool, loadAnyway);
        SimWindow w;
        settle(w);
        ControllerSettings prop = distinctRecord();
        // Only this value is named in the checks below; it lies far above the page's limit of 1000
        // and does not fit into 16 bits either.
        prop.PWM_IN_0 = 70000;
        const ControllerSettings before = w.form->shownRecord();
        w.dialogs->openAnswer = writeFile(recordBytes(prop));
        w.dialogs->confirmAnswer = loadAnyway;
        w.sim->board.wireLog().clear();
        w.form->openConfiguration();
        w.settle();
        // One question covers the whole record, even though other fields of it are out of range
        // too.
        QCOMPARE(w.dialogs->questions.size(), 1);
        const QString question = w.dialogs->questions.first();
        QVERIFY2(question.contains(QStringLiteral("PWM_IN_0 is 70000")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("0 to 1000")), qPrintable(question));
        QCOMPARE(w.dialogs->choices.first(), QStringLiteral("Load anyway"));
        if (loadAnyway) {
            // 70000 travels as its low 16 bits, 70000 modulo 65536.
            QVERIFY(containsFrame(w.sent(), writeFrame(16, 4464)));
            QCOMPARE(w.memo2(), QStringList({"Load config from file OK", "read config OK"}));
        } else {
            // Refusing must leave no trace: nothing on the wire, nothing in the log and the old
            // record still shown.
            QVERIFY(w.sent().empty());
            QVERIFY(w.memo2().isEmpty());
            QCOMPARE(w.form->shownRecord(), before);
        }
    }

    // The speeds are already in range, so only the switches and thresholds are replaced. No
    // confirm answer is prepared, since the load has to go through without asking.
    void recordThePageCouldHaveSetIsLoadedWithoutAQuestion() {
        SimWindow w;
        settle(w);
        ControllerSettings prop = distinctRecord();
        prop.B_P_E = 1;
        prop.B_P_I = 0;
        prop.T_Off = 12;
        prop.H_Lvl = 65;
        prop.mode = 0;
        w.dialogs->openAnswer = writeFile(recordBytes(prop));
        w.form->openConfiguration();
        w.settle();
        QVERIFY(w.dialogs->questions.isEmpty());
        QCOMPARE(w.memo2(), QStringList({"Load config from file OK", "read config OK"}));
    }
};

// With the widgets module in use this creates a QApplication before the slots run, which the
// window needs.
QTEST_MAIN(ControlModeDeviceTest)
#include "control_mode_device_test.moc"
