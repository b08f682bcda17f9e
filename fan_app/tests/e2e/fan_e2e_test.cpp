// The fan app at its real addresses, in network namespaces the harness (namespaces.sh) made:
// the window runs with no address overrides against fan_simulators at 192.168.4.1 and on a
// home network, and a stranger on each network.
#include "network_namespace.h"

#include "protocol/parameters.h"
#include "protocol/values.h"
#include "screens/home_page.h"
#include "screens/widgets.h"
#include "settings/connection_settings.h"
#include "shell/connection_page.h"
#include "shell/main_window.h"
#include "shell/navigation.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "simulator/fan_simulator.h"
#include "texts/text_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace talso;
using protocol::Frame;

namespace {

constexpr int kConvergeMs = 20000; // generous: lost replies only make convergence slower
constexpr quint16 kFanPort = 4000;

enum class Network { AccessPoint, Home };

struct FanSpec {
    const char* address;
    const char* deviceId;
    std::uint16_t deviceType;
};

// The home network: three fans of type 6 and one of another type.
constexpr FanSpec kHomeFans[] = {
    {"192.168.50.21", "A0B1C2D3E4F50021", 6},
    {"192.168.50.22", "A0B1C2D3E4F50022", 6},
    {"192.168.50.23", "A0B1C2D3E4F50023", 6},
    {"192.168.50.24", "A0B1C2D3E4F50024", 5},
};
constexpr int kChosenHomeFan = 1;

struct NetworkSpec {
    const char* fanAddress;
    const char* strangerAddress;
    const char* appAddress;
};

NetworkSpec addressesOf(Network network) {
    if (network == Network::AccessPoint)
        return {"192.168.4.1", "192.168.4.77", "192.168.4.2"};
    return {kHomeFans[kChosenHomeFan].address, "192.168.50.99", "192.168.50.10"};
}

// What the home page shows of the fan.
struct FanState {
    bool power = true;
    std::uint16_t rpm = 1234;
    std::uint8_t humidity = 47;
};

QByteArray toQt(const Frame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

Frame concat(std::initializer_list<Frame> items) {
    Frame all;
    for (const Frame& item : items)
        all.insert(all.end(), item.begin(), item.end());
    return all;
}

} // namespace

Q_DECLARE_METATYPE(Network)

namespace {

// One row per network the app can reach its fan on.
void networkRows() {
    QTest::addColumn<Network>("network");
    QTest::newRow("access point") << Network::AccessPoint;
    QTest::newRow("home fan") << Network::Home;
}

} // namespace

Q_DECLARE_METATYPE(simulator::FaultOptions)

class FanEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultConnection_pollsTheAccessPointAndShowsItsState();
    void userFan_isFoundByBroadcastThenPolledAtItsOwnAddress();
    void silentFan_showsTheOverlayAfterTenTicksAndItsReturnRemovesIt_data();
    void silentFan_showsTheOverlayAfterTenTicksAndItsReturnRemovesIt();
    void stranger_withTheRightIdChangesNothing_data();
    void stranger_withTheRightIdChangesNothing();
    void faultyLink_screensStillConvergeToTheFanState_data();
    void faultyLink_screensStillConvergeToTheFanState();
    void discovery_addsExactlyTheType6FansAndReportsTheCount();
    void wifiApplyInClientMode_showsTheOverlayTwoTicksLater();

private:
    void startWindow(Network network);
    simulator::FanSimulator* startFan(const e2e::NetworkNamespace& where, const FanSpec& spec);
    std::unique_ptr<QUdpSocket> socketAt(const e2e::NetworkNamespace& where, const char* address);
    simulator::FanSimulator& fanOf(Network network);
    void setFanState(simulator::FanSimulator& fan, const FanState& state);
    bool shows(const simulator::FanSimulator& fan) const;
    QString text(const char* label) const;
    bool visible(const char* widget) const;
    void silenceAndLetTheLastReplyLand(simulator::FanSimulator& fan);
    void showPage(QWidget* page);

    QStringList messages_;

    std::unique_ptr<e2e::NetworkNamespace> appNs_;
    std::unique_ptr<e2e::NetworkNamespace> apNs_;
    std::unique_ptr<e2e::NetworkNamespace> homeNs_;
    std::unique_ptr<QTemporaryDir> documents_;
    std::unique_ptr<simulator::FanSimulator> apFan_;
    std::vector<std::unique_ptr<simulator::FanSimulator>> homeFans_;
    std::unique_ptr<shell::MainWindow> window_;
};

void FanEndToEnd::initTestCase() {
    appNs_ = std::make_unique<e2e::NetworkNamespace>(qEnvironmentVariable("TALSO_E2E_NS_APP"));
    apNs_ = std::make_unique<e2e::NetworkNamespace>(qEnvironmentVariable("TALSO_E2E_NS_AP"));
    homeNs_ = std::make_unique<e2e::NetworkNamespace>(qEnvironmentVariable("TALSO_E2E_NS_HOME"));
    // Outside the harness the app would talk to the real 192.168.4.1: refuse to start.
    if (!appNs_->isCurrent() || !apNs_->isOpen() || !homeNs_->isOpen())
        QFAIL("not inside the namespaces of namespaces.sh; run this program through it");
    for (const char* name : {"TALSO_FAN_AP_HOST", "TALSO_FAN_BROADCAST_HOST", "TALSO_FAN_PORT"})
        QVERIFY2(qEnvironmentVariableIsEmpty(name), name);
    texts::setLanguageIndex(texts::LanguageEnglish);
}

void FanEndToEnd::init() {
    apFan_.reset(startFan(*apNs_, {"192.168.4.1", protocol::kDefaultDeviceId.data(), 6}));
    QVERIFY(apFan_);
    for (const FanSpec& spec : kHomeFans) {
        homeFans_.emplace_back(startFan(*homeNs_, spec));
        QVERIFY(homeFans_.back());
    }
    setFanState(*apFan_, {.power = true, .rpm = 1111, .humidity = 41});
    setFanState(*homeFans_[kChosenHomeFan], {.power = true, .rpm = 2222, .humidity = 52});
}

void FanEndToEnd::cleanup() {
    window_.reset();
    homeFans_.clear();
    apFan_.reset();
    documents_.reset();
}

simulator::FanSimulator* FanEndToEnd::startFan(const e2e::NetworkNamespace& where,
                                               const FanSpec& spec) {
    simulator::FanConfig config;
    config.deviceId = spec.deviceId;
    config.deviceType = spec.deviceType;
    auto fan = std::make_unique<simulator::FanSimulator>(config);
    bool started = false;
    where.within([&] { started = fan->start(QHostAddress(spec.address), kFanPort, false, false); });
    if (!started)
        qWarning() << "fan at" << spec.address << "did not start:" << fan->errorString();
    return started ? fan.release() : nullptr;
}

std::unique_ptr<QUdpSocket> FanEndToEnd::socketAt(const e2e::NetworkNamespace& where,
                                                  const char* address) {
    auto socket = std::make_unique<QUdpSocket>();
    bool bound = false;
    where.within([&] { bound = socket->bind(QHostAddress(address), 0); });
    return bound ? std::move(socket) : nullptr;
}

void FanEndToEnd::startWindow(Network network) {
    documents_ = std::make_unique<QTemporaryDir>();
    QVERIFY(documents_->isValid());
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_->path().toUtf8());
    if (network == Network::Home) {
        settings::ConnectionList list;
        const int chosen = list.append({"Kitchen", kHomeFans[kChosenHomeFan].deviceId});
        list.select(chosen);
        QVERIFY(settings::saveConnectionList(list, chosen, settings::settingsFilePath()));
    }
    window_ = std::make_unique<shell::MainWindow>();
    messages_.clear();
    window_->setMessageHandler([this](const QString& text) { messages_ << text; });
    window_->setConfirmHandler([](const QString&, std::function<void()> onYes) { onYes(); });
    window_->show();
}

simulator::FanSimulator& FanEndToEnd::fanOf(Network network) {
    return network == Network::AccessPoint ? *apFan_ : *homeFans_[kChosenHomeFan];
}

void FanEndToEnd::setFanState(simulator::FanSimulator& fan, const FanState& state) {
    fan.model().setValue(protocol::param::kPower, {std::uint8_t(state.power)});
    fan.model().setValue(protocol::param::kSpeedRpm,
                         {std::uint8_t(state.rpm & 0xFF), std::uint8_t(state.rpm >> 8)});
    fan.model().setValue(protocol::param::kHumidity, {state.humidity});
}

QString FanEndToEnd::text(const char* label) const {
    auto* widget = window_->findChild<QLabel*>(label);
    return widget ? widget->text() : QString("<no %1>").arg(label);
}

bool FanEndToEnd::visible(const char* widget) const {
    auto* found = window_->findChild<QWidget*>(widget);
    return found && found->isVisible();
}

// The home page as the fan's values would draw it.
bool FanEndToEnd::shows(const simulator::FanSimulator& fan) const {
    const auto power = fan.model().value(protocol::param::kPower);
    const auto rpm = fan.model().value(protocol::param::kSpeedRpm);
    const auto humidity = fan.model().value(protocol::param::kHumidity);
    if (!power || !rpm || !humidity)
        return false;
    const bool on = power->at(0) != 0;
    if (visible(on ? "Image_Button_power_on" : "Image_Button_power_off") == false)
        return false;
    if (text("Label_humidity_value") != QString("%1 %").arg(humidity->at(0)))
        return false;
    return !on || text("Label_Speed_RPM") ==
                      QString("Current speed: %1 RPM").arg(rpm->at(0) | rpm->at(1) << 8);
}

void FanEndToEnd::silenceAndLetTheLastReplyLand(simulator::FanSimulator& fan) {
    fan.setFaults({.drop = 1.0});
    // The next request the fan gets goes unanswered; by then every earlier reply has arrived
    // (they left a poll period before it) and is dispatched here.
    QSignalSpy handled(&fan, &simulator::FanSimulator::requestHandled);
    QVERIFY(handled.wait(kConvergeMs));
    QCoreApplication::processEvents();
}

// Makes a page the visible one, as the drawer menu does.
void FanEndToEnd::showPage(QWidget* page) {
    for (QWidget* sibling :
         page->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        sibling->setVisible(sibling == page);
    for (int shown = 0; shown < link::kPageCount; ++shown)
        if (window_->navigation()->pageWidget(static_cast<link::Page>(shown)) == page)
            window_->link().setVisiblePage(static_cast<link::Page>(shown));
}

void FanEndToEnd::defaultConnection_pollsTheAccessPointAndShowsItsState() {
    startWindow(Network::AccessPoint);
    QSignalSpy requests(apFan_.get(), &simulator::FanSimulator::requestHandled);
    QTRY_VERIFY_WITH_TIMEOUT(shows(*apFan_), kConvergeMs);
    QVERIFY(!visible("Rectangle_No_connection"));
    QCOMPARE(window_->link().remoteHost(), QString("192.168.4.1"));

    setFanState(*apFan_, {.power = false, .rpm = 0, .humidity = 63});
    QTRY_VERIFY_WITH_TIMEOUT(shows(*apFan_), kConvergeMs);
    // Only the access-point fan was asked; the home network heard nothing.
    QVERIFY(requests.count() > 0);
    for (const auto& fan : homeFans_)
        QCOMPARE(QSignalSpy(fan.get(), &simulator::FanSimulator::requestHandled).count(), 0);
}

void FanEndToEnd::userFan_isFoundByBroadcastThenPolledAtItsOwnAddress() {
    std::vector<std::unique_ptr<QSignalSpy>> heard;
    for (const auto& fan : homeFans_)
        heard.push_back(
            std::make_unique<QSignalSpy>(fan.get(), &simulator::FanSimulator::requestHandled));
    QSignalSpy accessPoint(apFan_.get(), &simulator::FanSimulator::requestHandled);
    startWindow(Network::Home);

    QTRY_VERIFY_WITH_TIMEOUT(shows(*homeFans_[kChosenHomeFan]), kConvergeMs);
    QCOMPARE(window_->link().remoteHost(), QString(kHomeFans[kChosenHomeFan].address));

    const Frame addressRead{protocol::param::kCurrentIp};
    const Frame homeRead(protocol::HomeReadSet.begin(), protocol::HomeReadSet.end());
    auto requestsCarrying = [](const QSignalSpy& spy, const Frame& data) {
        int count = 0;
        for (const QList<QVariant>& call : spy) {
            const QByteArray bytes = call.at(0).toByteArray();
            const QByteArray wanted = toQt(data);
            // The data area is followed only by the two checksum bytes.
            count += bytes.size() > wanted.size() + 2 &&
                     bytes.sliced(bytes.size() - 2 - wanted.size(), wanted.size()) == wanted;
        }
        return count;
    };
    // The address question is a broadcast: every fan on the home network hears it.
    for (std::size_t i = 0; i < heard.size(); ++i)
        QVERIFY2(requestsCarrying(*heard[i], addressRead) > 0, kHomeFans[i].address);
    // The start-up read goes wherever the link points then, the broadcast address while it
    // searches, so only what follows the find counts: the polls go to the chosen fan alone.
    for (const auto& spy : heard)
        spy->clear();
    QTRY_VERIFY_WITH_TIMEOUT(requestsCarrying(*heard[kChosenHomeFan], homeRead) >= 2, kConvergeMs);
    for (std::size_t i = 0; i < heard.size(); ++i)
        QCOMPARE(requestsCarrying(*heard[i], homeRead) > 0, int(i) == kChosenHomeFan);
    QCOMPARE(accessPoint.count(), 0);
}

void FanEndToEnd::silentFan_showsTheOverlayAfterTenTicksAndItsReturnRemovesIt_data() {
    networkRows();
}

void FanEndToEnd::silentFan_showsTheOverlayAfterTenTicksAndItsReturnRemovesIt() {
    QFETCH(Network, network);
    startWindow(network);
    simulator::FanSimulator& fan = fanOf(network);
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    QVERIFY(!visible("Rectangle_No_connection"));

    silenceAndLetTheLastReplyLand(fan);
    // The ticks run here, back to back; the window's own timer may have added one while the
    // fan fell silent, and the first tick after an answer only notes it.
    if (window_->link().status().linkState == 2)
        window_->watchdogTick();
    for (int tick = 1 + window_->link().status().silenceTicks; tick < 10; ++tick) {
        window_->watchdogTick();
        QVERIFY2(!visible("Rectangle_No_connection"), qPrintable(QString::number(tick)));
    }
    window_->watchdogTick();
    QVERIFY(visible("Rectangle_No_connection"));

    fan.setFaults({});
    setFanState(fan, {.power = true, .rpm = 3333, .humidity = 35});
    QTRY_VERIFY_WITH_TIMEOUT(!visible("Rectangle_No_connection"), kConvergeMs);
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    QCOMPARE(window_->link().remoteHost(), QString(addressesOf(network).fanAddress));
}

void FanEndToEnd::stranger_withTheRightIdChangesNothing_data() {
    networkRows();
}

void FanEndToEnd::stranger_withTheRightIdChangesNothing() {
    QFETCH(Network, network);
    const NetworkSpec addresses = addressesOf(network);
    const e2e::NetworkNamespace& where = network == Network::AccessPoint ? *apNs_ : *homeNs_;
    startWindow(network);
    simulator::FanSimulator& fan = fanOf(network);
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    const QString firmwareBefore = text("Label_Firmware_Version");
    const std::uint16_t appPort = window_->link().localPort();
    QVERIFY(appPort != 0);

    // A well-formed reply with the fan's own ID: another humidity, a firmware version the home
    // page never polls (so it would stay), and an address that would take the link away.
    const std::string id = fan.model().config().deviceId;
    const Frame forged = protocol::buildFrame(
        protocol::kFunctionResponse,
        concat({protocol::encodeByte(protocol::param::kHumidity, 99),
                protocol::encodeFw(protocol::param::kFirmware, {9, 9, 1, 1, 2030}),
                protocol::encodeIp(protocol::param::kCurrentIp, {{192, 168, 50, 99}})}),
        0, id, {});
    auto stranger = socketAt(where, addresses.strangerAddress);
    QVERIFY(stranger);
    for (int copy = 0; copy < 20; ++copy)
        stranger->writeDatagram(toQt(forged), QHostAddress(addresses.appAddress), appPort);

    // The fan's next answer comes later over the same link; once it shows, the forged frames
    // have had their chance.
    setFanState(fan, {.power = true, .rpm = 1500, .humidity = 44});
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    QCOMPARE(text("Label_Firmware_Version"), firmwareBefore);
    QCOMPARE(window_->link().remoteHost(), QString(addresses.fanAddress));

    // The same frame from the fan's address is taken: the stranger was refused for its address.
    auto fromFan = socketAt(where, addresses.fanAddress);
    QVERIFY(fromFan);
    const Frame genuine = protocol::buildFrame(
        protocol::kFunctionResponse,
        protocol::encodeFw(protocol::param::kFirmware, {9, 9, 1, 1, 2030}), 0, id, {});
    fromFan->writeDatagram(toQt(genuine), QHostAddress(addresses.appAddress), appPort);
    QTRY_COMPARE_WITH_TIMEOUT(text("Label_Firmware_Version"), QString("Firmware version: 9.9"),
                              kConvergeMs);
}

void FanEndToEnd::faultyLink_screensStillConvergeToTheFanState_data() {
    QTest::addColumn<Network>("network");
    QTest::addColumn<simulator::FaultOptions>("faults");
    const simulator::FaultOptions lossAndDuplicates{.drop = 0.2, .duplicate = 0.2, .seed = 11};
    const simulator::FaultOptions everything{
        .drop = 0.2, .duplicate = 0.2, .corrupt = 0.1, .reorder = 0.2, .delayMs = 150, .seed = 12};
    QTest::newRow("access point, loss and duplicates") << Network::AccessPoint << lossAndDuplicates;
    QTest::newRow("access point, every fault") << Network::AccessPoint << everything;
    QTest::newRow("home fan, every fault") << Network::Home << everything;
}

void FanEndToEnd::faultyLink_screensStillConvergeToTheFanState() {
    QFETCH(Network, network);
    QFETCH(simulator::FaultOptions, faults);
    simulator::FanSimulator& fan = fanOf(network);
    fan.setFaults(faults);
    startWindow(network);
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);

    // New fan states until every kind of fault has struck at least once, each one reaching
    // the screens in the end.
    const auto& injected = fan.faults().injected();
    auto everyKindStruck = [&] {
        return (faults.drop == 0 || injected.dropped > 0) &&
               (faults.duplicate == 0 || injected.duplicated > 0) &&
               (faults.corrupt == 0 || injected.corrupted > 0) &&
               (faults.reorder == 0 || injected.reordered > 0);
    };
    for (int round = 0; round < 40 && !everyKindStruck(); ++round) {
        setFanState(fan, {.power = round % 3 != 2,
                          .rpm = std::uint16_t(800 + 50 * round),
                          .humidity = std::uint8_t(30 + round)});
        QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    }
    QVERIFY(everyKindStruck());
    // A tap whose write may itself be lost: whatever the fan ends up with is what shows.
    setFanState(fan, {.power = true, .rpm = 1700, .humidity = 50});
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    QTest::mouseClick(window_->findChild<QWidget*>("Image_Button_power_on"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shows(fan), kConvergeMs);
    qInfo() << "faults injected: dropped" << injected.dropped << "duplicated" << injected.duplicated
            << "corrupted" << injected.corrupted << "reordered" << injected.reordered;
}

void FanEndToEnd::discovery_addsExactlyTheType6FansAndReportsTheCount() {
    startWindow(Network::AccessPoint);
    QTRY_VERIFY_WITH_TIMEOUT(shows(*apFan_), kConvergeMs);
    shell::ConnectionListPage* list = window_->connectionList();
    showPage(list);
    list->onSearchClicked();
    QTRY_COMPARE_WITH_TIMEOUT(messages_, QStringList{"New devices detected: 3"}, kConvergeMs);

    const settings::ConnectionList& connections = window_->connections();
    QStringList added;
    for (int item = 1; item < connections.count(); ++item)
        added << connections.deviceId(item);
    added.sort();
    QStringList type6;
    for (const FanSpec& spec : kHomeFans)
        if (spec.deviceType == 6)
            type6 << spec.deviceId;
    QCOMPARE(added, type6);
    const settings::LoadResult saved = settings::loadConnectionList(settings::settingsFilePath());
    QCOMPARE(saved.list.count(), 4);

    // The last fan added is the chosen one: found by broadcast, then polled at its address.
    const QString chosenId = connections.deviceId(connections.selected());
    const auto chosen =
        std::find_if(std::begin(kHomeFans), std::end(kHomeFans),
                     [&](const FanSpec& spec) { return chosenId == spec.deviceId; });
    QVERIFY(chosen != std::end(kHomeFans));
    QTRY_COMPARE_WITH_TIMEOUT(window_->link().remoteHost(), QString(chosen->address), kConvergeMs);
}

void FanEndToEnd::wifiApplyInClientMode_showsTheOverlayTwoTicksLater() {
    startWindow(Network::AccessPoint);
    QTRY_VERIFY_WITH_TIMEOUT(shows(*apFan_), kConvergeMs);
    shell::WifiSetupPage* page = window_->wifi();
    showPage(page);
    window_->wifiWizard()->resetSettingsPage();
    QTest::mouseClick(page->radioButtonWifiModeClient, Qt::LeftButton, {}, QPoint(8, 8));
    page->comboEditTypeOfSecurity->setCurrentIndex(3);
    QTest::keyClicks(page->editWifiName, "Kotinetti");
    QTest::keyClicks(page->editWifiPassword, "salasana1");

    // The fan goes on answering until the write arrives; a tick notes its last answer.
    silenceAndLetTheLastReplyLand(*apFan_);
    window_->watchdogTick();
    QVERIFY(!visible("Rectangle_No_connection"));
    QSignalSpy handled(apFan_.get(), &simulator::FanSimulator::requestHandled);
    QTest::mouseClick(page->rectangleSetupStep3Apply, Qt::LeftButton);
    // The fan at 192.168.4.1 took the settings and has left its access point for the home
    // network, so no answer comes back.
    QTRY_VERIFY_WITH_TIMEOUT(apFan_->model().value(protocol::param::kWifiName) ==
                                 Frame({'K', 'o', 't', 'i', 'n', 'e', 't', 't', 'i'}),
                             kConvergeMs);
    QVERIFY(window_->home()->isVisible());
    // The apply preset the silence count to 8; the window's own timer may have ticked since.
    int ticks = visible("Rectangle_No_connection") ? 2 : window_->link().status().silenceTicks - 8;
    while (!visible("Rectangle_No_connection") && ticks < 12) {
        window_->watchdogTick();
        ++ticks;
    }
    QCOMPARE(ticks, 2);
}

QTEST_MAIN(FanEndToEnd)
#include "fan_e2e_test.moc"
