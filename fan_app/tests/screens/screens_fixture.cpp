#include "screens_fixture.h"

#include "texts/text_table.h"

using namespace talso;

ScreensFixture::ScreensFixture()
    : context{[](int k) { return texts::Text(k, texts::LanguageEnglish); },
              [this](std::uint8_t function, std::vector<std::uint8_t> data) {
                  queued.push_back({function, std::move(data)});
              },
              [this](const QString& text) { messages.push_back(text); }, state, userChange,
              {"OK", "Cancel", "Power"}} {
    root.resize(360, 640);
    home = new screens::HomePage(context, &root);
    sensors = new screens::SensorsPage(context, &root);
    modes = new screens::ModesPage(context, &root);
    timers = new screens::TimersPage(context, &root);
    home->SetTexts();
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
    security->setCurrentIndex(3);
    addressType = new QComboBox(&root);
    addressType->addItems({"Static", "DHCP"});
    addressType->setCurrentIndex(1);

    screens::DispatchTargets targets;
    targets.home = home;
    targets.sensors = sensors;
    targets.modes = modes;
    targets.timers = timers;
    targets.Rectangle_No_connection = overlay;
    targets.Label_Firmware_Version = firmwareVersion;
    targets.Label_Firmware_Date = firmwareDate;
    targets.RadioButton_wifi_mode_access = wifiAccess;
    targets.RadioButton_wifi_mode_client = wifiClient;
    targets.Edit_wifi_name = wifiName;
    targets.Edit_wifi_password = wifiPassword;
    targets.ComboEdit_type_of_security = security;
    targets.ComboEdit_type_IP_address = addressType;
    for (std::size_t i = 0; i < targets.Edit_IP.size(); ++i) {
        targets.Edit_IP[i] = new QLineEdit("0", &root);
        targets.Edit_IP[i]->setObjectName(QStringLiteral("ip%1").arg(i + 1));
    }
    targets.endWifiReadWait = [this] { ++wifiWaitsEnded; };
    targets.switchHost = [this](const QString& address) { hostSwitches.push_back(address); };
    dispatcher =
        std::make_unique<screens::ResponseDispatcher>(std::move(targets), link, state, [](int k) {
            return texts::Text(k, texts::LanguageEnglish);
        });
    root.show();
}

link::ReplyContent ScreensFixture::Receive(std::vector<std::uint8_t> data) {
    return dispatcher->Dispatch(
        protocol::BuildFrame(protocol::kFunctionResponse, data, 0, protocol::kDefaultDeviceId, {}));
}

bool ScreensFixture::Shown(const QString& objectName) const {
    const QWidget* widget = Find(objectName);
    return widget && widget->isVisibleTo(&root);
}
