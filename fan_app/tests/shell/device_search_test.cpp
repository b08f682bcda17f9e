#include "link/discovery.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell_harness.h"

#include <QListWidget>
#include <QtTest>

using namespace talso;
using shell::testing::SettingsBytes;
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
    shell::ConnectionListPage* Page() const { return harness_->Window().connectionList(); }
    // Starts the search; its ticks are then driven by hand.
    void Search();
    void TickUntilDone();
    // Waits until the link has taken in a reply.
    bool ReplyArrived() const;

    std::unique_ptr<ShellHarness> harness_;
};

void DeviceSearchTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void DeviceSearchTest::cleanup() {
    harness_.reset();
}

void DeviceSearchTest::Search() {
    harness_->ShowPage(Page());
    QTest::mouseClick(Page()->Image_search, Qt::LeftButton);
    Page()->Timer_Search_fan.stop();
    QVERIFY(harness_->Window().Link().Status().SearchActive == 1);
    QVERIFY(harness_->Find("Rectangle_minor")->isVisible());
    QVERIFY(harness_->Find("Image_animation_Wait")->isVisible());
    QVERIFY(harness_->WaitForRequest(protocol::kFunctionRead, {0xB9, 0x7C}));
}

bool DeviceSearchTest::ReplyArrived() const {
    return QTest::qWaitFor(
        [this] { return !harness_->Window().Link().LastReceivedFrame().empty(); },
        shell::testing::kArrivalTimeoutMs);
}

void DeviceSearchTest::TickUntilDone() {
    for (int tick = 0; tick < 10 && harness_->Window().Link().Status().SearchActive == 1; ++tick)
        Page()->onSearchFanTimeout();
    QCOMPARE(harness_->Window().Link().Status().SearchActive.load(), 0);
    QVERIFY(!harness_->Find("Rectangle_minor")->isVisible());
}

void DeviceSearchTest::twoNewFans_areBothAddedAndTheSecondIsSelected() {
    harness_->StartFan("127.0.0.2", kFirstId);
    harness_->StartFan("127.0.0.3", kSecondId);
    harness_->OpenWindow();
    Search();
    QVERIFY(QTest::qWaitFor([this] { return Page()->Discovery().FoundDeviceCount == 2; },
                            shell::testing::kArrivalTimeoutMs));
    // Later answers to the repeated request find both fans listed already.
    Page()->onSearchFanTimeout();
    QVERIFY(harness_->OutboxDrained());
    TickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 2"});
    QCOMPARE(Page()->ListBox_Connection->count(), 3);
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 2);
    const auto& list = harness_->Window().Connections();
    QStringList ids{list.deviceId(1), list.deviceId(2)};
    ids.sort();
    QCOMPARE(ids, (QStringList{kFirstId, kSecondId}));
    QCOMPARE(harness_->SettingsFile(),
             SettingsBytes(2, {{"New", list.deviceId(1)}, {"New", list.deviceId(2)}}));
    QCOMPARE(harness_->Window().Link().UiState().Selected().deviceId,
             list.deviceId(2).toStdString());
}

void DeviceSearchTest::fanOfAnotherType_addsNothing() {
    harness_->StartFan("127.0.0.2", kFirstId, 5);
    harness_->OpenWindow();
    Search();
    QVERIFY(ReplyArrived());
    TickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 0"});
    QCOMPARE(Page()->ListBox_Connection->count(), 1);
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(0, {}));
}

void DeviceSearchTest::knownFan_isNotAddedAgain() {
    harness_->WriteSettingsFile(SettingsBytes(0, {{"Kitchen", kFirstId}}));
    harness_->StartFan("127.0.0.2", kFirstId);
    harness_->OpenWindow();
    Search();
    // Only the search is answered: a dispatched frame is the fan's reply.
    QVERIFY(ReplyArrived());
    TickUntilDone();
    QCOMPARE(harness_->messages, QStringList{"New devices detected: 0"});
    QCOMPARE(Page()->ListBox_Connection->count(), 2);
}

QTEST_MAIN(DeviceSearchTest)
#include "device_search_test.moc"
