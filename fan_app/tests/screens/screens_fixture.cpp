/*
 * Builds the four fan pages and the controls around them under one root widget and joins them to a
 * real dispatcher, with callbacks that record instead of reaching a fan. receive wraps bytes in a
 * response frame and dispatches it directly, so a test can read the effects as soon as it returns.
 * Commands from the pages collect in queued and their messages in messages, while the dispatcher's
 * callbacks fill hostSwitches and wifiWaitsEnded.
 */
#include "screens_fixture.h"

#include "texts/text_table.h"

using namespace talso;

// Widgets created with root as parent are deleted by it, so the plain pointers own nothing. The
// callbacks capture this, so the fixture has to stay at one address.
ScreensFixture::ScreensFixture()
    : context{[](int k) { return texts::text(k, texts::LanguageEnglish); },
              [this](std::uint8_t function, std::vector<std::uint8_t> data) {
                  queued.push_back({function, std::move(data)});
              },
              [this](const QString& text) { messages.push_back(text); },
              state,
              userChange,
              {"OK", "Cancel", "Power"},
              {"Silent", "Max"}} {
    root.resize(360, 640);
    home = new screens::HomePage(context, &root);
    sensors = new screens::SensorsPage(context, &root);
    modes = new screens::ModesPage(context, &root);
    timers = new screens::TimersPage(context, &root);
    home->setTexts();
    modes->setTexts();
    overlay = new QWidget(&root);
    overlay->setObjectName("Rectangle_No_connection");
    firmwareVersion = new QLabel("Firmware version: --", &root);
    firmwareDate = new QLabel("Firmware date: --", &root);
    wifiAccess = new QRadioButton(&root);
    wifiClient = new QRadioButton(&root);
    wifiAccess->setChecked(true);
    wifiName = new QLineEdit(&root);
    wifiPassword = new QLineEdit(&root);
    security = new QComboBox(&root);
    security->addItems({"Open", "WPA PSK", "WPA2 PSK", "WPA/WPA2 PSK"});
    // This choice, like DHCP below, differs from what the Wi-Fi test sends, so an ignored item
    // cannot pass for an applied one.
    security->setCurrentIndex(3);
    addressType = new QComboBox(&root);
    addressType->addItems({"Static", "DHCP"});
    addressType->setCurrentIndex(1);

    screens::DispatchTargets targets;
    targets.home = home;
    targets.sensors = sensors;
    targets.modes = modes;
    targets.timers = timers;
    targets.rectangleNoConnection = overlay;
    targets.labelFirmwareVersion = firmwareVersion;
    targets.labelFirmwareDate = firmwareDate;
    targets.radioButtonWifiModeAccess = wifiAccess;
    targets.radioButtonWifiModeClient = wifiClient;
    targets.editWifiName = wifiName;
    targets.editWifiPassword = wifiPassword;
    targets.comboEditTypeOfSecurity = security;
    targets.comboEditTypeIpAddress = addressType;
    for (std::size_t i = 0; i < targets.editIp.size(); ++i) {
        targets.editIp[i] = new QLineEdit("0", &root);
        targets.editIp[i]->setObjectName(QStringLiteral("ip%1").arg(i + 1));
    }
    targets.endWifiReadWait = [this] { ++wifiWaitsEnded; };
    targets.switchHost = [this](const QString& address) { hostSwitches.push_back(address); };
    dispatcher =
        std::make_unique<screens::ResponseDispatcher>(std::move(targets), link, state, [](int k) {
            return texts::text(k, texts::LanguageEnglish);
        });
    // Showing root last brings up the children made above; a child added to a parent already shown
    // stays hidden until shown itself.
    root.show();
}

link::ReplyContent ScreensFixture::receive(std::vector<std::uint8_t> data) {
    return dispatcher->dispatch(
        protocol::buildFrame(protocol::kFunctionResponse, data, 0, protocol::kDefaultDeviceId, {}));
}

// The answer is false for a hidden widget and also for a name that does not exist, so a negated
// check alone does not prove that the widget is there.
bool ScreensFixture::shown(const QString& objectName) const {
    const QWidget* widget = find(objectName);
    return widget && widget->isVisibleTo(&root);
}
