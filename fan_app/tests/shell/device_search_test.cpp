/*
 * Runs the connection page's device search against fans that the harness starts on loopback
 * addresses, and checks what gets listed, selected, saved and announced. A test starts its fans
 * and writes any settings first, then opens the window, calls search() and waits for the replies.
 * Then tickUntilDone() drives the rounds by hand, so the outcome doesn't hang on the pace of the
 * page's timer. All steps share the one harness that init() makes anew.
 */
#include "link/discovery.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell_harness.h"

#include <QListWidget>
#include <QtTest>

using namespace talso;
using shell::testing::settingsBytes;
using shell::testing::ShellHarness;

namespace {

constexpr auto kFirstId = "00AA00AA00AA00AA";
constexpr auto kSecondId = "11BB11BB11BB11BB";

} // namespace

class DeviceSearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoNewFans_areBothAddedAndTheSecondIsSelected();
    void fanOfAnotherType_addsNothing();
    void knownFan_isNotAddedAgain();

private:
    shell::ConnectionListPage* page() const { return harness_->window().connectionList(); }
    // Starts the search; its ticks are then driven by hand.
    void search();
    void tickUntilDone();
    // Waits until the link has taken in a reply.
    bool replyArrived() const;

    // Qt Test runs init() and cleanup() around each test function and data row, so no fan, window
    // or settings file is carried over to the next.
    std::unique_ptr<ShellHarness> harness_;
};

void DeviceSearchTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void DeviceSearchTest::cleanup() {
    harness_.reset();
}

void DeviceSearchTest::search() {
    harness_->showPage(page());
    QTest::mouseClick(page()->imageSearch, Qt::LeftButton);
    // Stopped right after the click, so that no round passes by itself while the test is still
    // waiting for replies.
    page()->timerSearchFan.stop();
    QVERIFY(harness_->window().link().status().searchActive == 1);
    QVERIFY(harness_->find("Rectangle_minor")->isVisible());
    QVERIFY(harness_->find("Image_animation_Wait")->isVisible());
    // The request must be out before a test starts waiting for an answer to it.
    QVERIFY(harness_->waitForRequest(protocol::kFunctionRead, {0xB9, 0x7C}));
}

bool DeviceSearchTest::replyArrived() const {
    // qWaitFor() keeps the event loop running, which the link needs to take in a frame, and
    // returns false when the time is up.
    return QTest::qWaitFor(
        [this] { return !harness_->window().link().lastReceivedFrame().empty(); },
        shell::testing::kArrivalTimeoutMs);
}

void DeviceSearchTest::tickUntilDone() {
    // The limit of ten turns a search that never ends into a failed check below and not a hang. It
    // leaves room enough: a search without new fans ends on its fifth tick.
    for (int tick = 0; tick < 10 && harness_->window().link().status().searchActive == 1; ++tick)
        page()->onSearchFanTimeout();
    QCOMPARE(harness_->window().link().status().searchActive.load(), 0);
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
}

void DeviceSearchTest::twoNewFans_areBothAddedAndTheSecondIsSelected() {
    harness_->startFan("127.0.0.2", kFirstId);
    harness_->startFan("127.0.0.3", kSecondId);
    harness_->openWindow();
    search();
    // Both fans must be counted before the first manual tick, or the rounds could run out while an
    // answer is still on its way.
    QVERIFY(QTest::qWaitFor([this] { return page()->discovery().foundDeviceCount == 2; },
                            shell::testing::kArrivalTimeoutMs));
    // Later answers to the repeated request find both fans listed already.
    page()->onSearchFanTimeout();
    QVERIFY(harness_->outboxDrained());
    tickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 2"});
    // Row 0 is the built-in connection, so two new fans make three rows and the last one added is
    // row 2.
    QCOMPARE(page()->listBoxConnection->count(), 3);
    QCOMPARE(page()->listBoxConnection->currentRow(), 2);
    const auto& list = harness_->window().connections();
    // Either fan may answer first. The IDs are sorted before the comparison, and the checks after
    // it take the order from the list itself.
    QStringList ids{list.deviceId(1), list.deviceId(2)};
    ids.sort();
    QCOMPARE(ids, (QStringList{kFirstId, kSecondId}));
    QCOMPARE(harness_->settingsFile(),
             settingsBytes(2, {{"New", list.deviceId(1)}, {"New", list.deviceId(2)}}));
    QCOMPARE(harness_->window().link().uiState().selected().deviceId,
             list.deviceId(2).toStdString());
}

void DeviceSearchTest::fanOfAnotherType_addsNothing() {
    // The last argument is the device type the fan reports; 5 is not the type the search accepts.
    harness_->startFan("127.0.0.2", kFirstId, 5);
    harness_->openWindow();
    search();
    // Without this wait the zero below would also come out when no fan had answered at all.
    QVERIFY(replyArrived());
    tickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 0"});
    QCOMPARE(page()->listBoxConnection->count(), 1);
    QCOMPARE(harness_->settingsFile(), settingsBytes(0, {}));
}

void DeviceSearchTest::knownFan_isNotAddedAgain() {
    // The fan's ID is in the settings before the window opens, so its answer meets an entry that
    // is already listed. The two rows at the end are the built-in connection and Kitchen.
    harness_->writeSettingsFile(settingsBytes(0, {{"Kitchen", kFirstId}}));
    harness_->startFan("127.0.0.2", kFirstId);
    harness_->openWindow();
    search();
    // Only the search is answered: a dispatched frame is the fan's reply.
    QVERIFY(replyArrived());
    tickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 0"});
    QCOMPARE(page()->listBoxConnection->count(), 2);
}

QTEST_MAIN(DeviceSearchTest)
#include "device_search_test.moc"
