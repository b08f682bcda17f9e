#include "shell/wifi_wizard.h"

#include "link/link_state.h"
#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "texts/messages.h"
#include "screens/widgets.h"
#include "settings/connection_settings.h"
#include "texts/text_table.h"
#include "shell/top_bar.h"
#include "shell/wifi_frames.h"
#include "shell/wifi_setup_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace talso::shell {

namespace {

constexpr int kSecurityWpaWpa2 = 3;
// Reads sent before "Receive" gives up: at the press and on four ticks.
constexpr std::uint8_t kReadTries = 5;
// Watchdog ticks preset by Apply: the link counts as lost about two seconds later unless
// the fan keeps answering.
constexpr std::uint8_t kSilenceAfterApply = 8;

std::uint8_t AddressOctet(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok && value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : 0;
}

// The fan's network is "FAN: " and its device ID; the default connection's placeholder ID is
// not that, so the word "ID" stands in for it.
QString SetupDoneText(const QString& deviceId) {
    const bool known = !deviceId.isEmpty() && deviceId != QLatin1String(settings::DefaultDeviceId);
    return texts::Text(messages::AccessPointSetupDone).arg(known ? deviceId : texts::Text(messages::Id));
}

} // namespace

QuickSetupStep::QuickSetupStep(int step, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Layout_Quick_setup_step_%1").arg(step));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, screens::kWhite);
    setPalette(background);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    Label_Quick_setup_step =
        screens::MakeLabel(this, QStringLiteral("Label_Quick_setup_step_%1").arg(step), {}, 18);
    Label_Quick_setup_step->setWordWrap(true);
    Label_Quick_setup_step->setAlignment(Qt::AlignCenter);
    Label_Quick_setup_step->setMargin(18);
    page->addWidget(Label_Quick_setup_step, 1);
    Rectangle_Setup_step_bottom = new screens::ColorRect(
        this, QStringLiteral("Rectangle_Setup_step_%1_bottom").arg(step), screens::kBrandBlue);
    Rectangle_Setup_step_bottom->setMinimumHeight(56);
    Rectangle_Setup_step_bottom->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(Rectangle_Setup_step_bottom);
    Label_Setup_step_next = screens::MakeLabel(Rectangle_Setup_step_bottom,
                                               QStringLiteral("Label_Setup_step_%1_next").arg(step),
                                               {}, 18, true, screens::kWhite);
    Label_Setup_step_next->setAlignment(Qt::AlignCenter);
    inside->addWidget(Label_Setup_step_next);
    page->addWidget(Rectangle_Setup_step_bottom);
}

void QuickSetupStep::SetTexts(const QString& instruction, const QString& next) {
    Label_Quick_setup_step->setText(instruction);
    Label_Setup_step_next->setText(next);
}

WifiWizard::WifiWizard(WifiSetupPage& page, QuickSetupStep& step1, QuickSetupStep& step2,
                       link::LinkStatus& link, screens::QueueCommand queue, Dialogs dialogs,
                       Hooks hooks, QObject* parent)
    : QObject(parent), page_(page), step1_(step1), step2_(step2), link_(link),
      queue_(std::move(queue)), dialogs_(std::move(dialogs)), hooks_(std::move(hooks)) {
    connect(step1_.Rectangle_Setup_step_bottom, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep1BottomClicked);
    connect(step2_.Rectangle_Setup_step_bottom, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep2BottomClicked);
    connect(page_.RadioButton_wifi_mode_access, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onWifiModeAccessChanged();
    });
    connect(page_.RadioButton_wifi_mode_client, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onWifiModeClientChanged();
    });
    connect(page_.ComboEdit_type_of_security, &QComboBox::currentIndexChanged, this,
            &WifiWizard::onTypeOfSecurityChanged);
    connect(page_.Image_wifi_mode_help, &screens::SvgImage::clicked, this,
            &WifiWizard::onWifiModeHelpClicked);
    connect(page_.Rectangle_Setup_step_3_Get, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep3GetClicked);
    connect(page_.Rectangle_Setup_step_3_Apply, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep3ApplyClicked);
    connect(&page_.Timer_Cancel_wait, &QTimer::timeout, this, &WifiWizard::onCancelWaitTimeout);
}

void WifiWizard::SetTexts() {
    step1_.SetTexts(texts::Text(messages::WifiStep1), texts::Text(messages::Next));
    step2_.SetTexts(texts::Text(messages::WifiStep2), texts::Text(messages::Next));
}

void WifiWizard::ResetSettingsPage() {
    page_.RadioButton_wifi_mode_access->setChecked(true);
    page_.ComboEdit_type_of_security->setCurrentIndex(kSecurityWpaWpa2);
    page_.Edit_wifi_name->clear();
    page_.Edit_wifi_password->clear();
    page_.Edit_wifi_password->setPlaceholderText(texts::Text(messages::ApPasswordPrompt));
    page_.ComboEdit_type_IP_address->setCurrentIndex(AddressDhcp);
    ApplyRowVisibility();
}

void WifiWizard::ApplyRowVisibility() {
    const bool accessPoint = page_.RadioButton_wifi_mode_access->isChecked();
    page_.ListBoxItem_wifi_mode->show();
    page_.ListBoxItem_wifi_name->setVisible(!accessPoint);
    page_.ListBoxItem_IP_address->hide();
    page_.ListBoxItem_IP_address_end->hide();
    page_.ListBoxItem_type_of_security->setVisible(accessPoint);
    page_.ListBoxItem_wifi_password->setVisible(
        !accessPoint || page_.ComboEdit_type_of_security->currentIndex() != SecurityOpen);
}

void WifiWizard::onSetupStep1BottomClicked() {
    step1_.hide();
    step2_.show();
    step2_.raise();
    if (hooks_.pageShown)
        hooks_.pageShown(link::Page::QuickSetupStep2);
    hooks_.topBar->Image_main_back->show();
    hooks_.topBar->Image_main_menu->hide();
}

void WifiWizard::onSetupStep2BottomClicked() {
    step2_.hide();
    page_.show();
    page_.raise();
    if (hooks_.pageShown)
        hooks_.pageShown(link::Page::QuickSetupStep3);
    ResetSettingsPage();
    hooks_.Rectangle_No_connection->setVisible(link_.LinkUp == 0);
    if (link_.LinkUp == 0)
        hooks_.Rectangle_No_connection->raise();
}

void WifiWizard::onWifiModeAccessChanged() {
    page_.Edit_wifi_password->setPlaceholderText(texts::Text(messages::ApPasswordPrompt));
    ApplyRowVisibility();
}

void WifiWizard::onWifiModeClientChanged() {
    page_.Edit_wifi_password->setPlaceholderText(texts::Text(messages::ClientPasswordPrompt));
    ApplyRowVisibility();
}

void WifiWizard::onTypeOfSecurityChanged() {
    ApplyRowVisibility();
}

void WifiWizard::onWifiModeHelpClicked() {
    dialogs_.showMessage(texts::Text(messages::WifiModesHelp));
}

void WifiWizard::QueueWifiRead() {
    queue_(protocol::kFunctionRead, {protocol::WifiReadSet.begin(), protocol::WifiReadSet.end()});
}

void WifiWizard::onSetupStep3GetClicked() {
    QueueWifiRead();
    if (hooks_.showWait)
        hooks_.showWait();
    page_.WifiReadWait = 1;
    page_.Timer_Cancel_wait.start();
}

void WifiWizard::onCancelWaitTimeout() {
    if (page_.WifiReadWait == 0)
        return;
    if (page_.WifiReadWait < kReadTries) {
        ++page_.WifiReadWait;
        QueueWifiRead();
        return;
    }
    page_.EndWifiReadWait();
    dialogs_.showMessage(texts::Text(messages::Failure));
}

void WifiWizard::onSetupStep3ApplyClicked() {
    WifiSettings settings;
    settings.accessPoint = page_.RadioButton_wifi_mode_access->isChecked();
    settings.security = page_.ComboEdit_type_of_security->currentIndex();
    settings.name = page_.Edit_wifi_name->text();
    settings.password = page_.Edit_wifi_password->text();
    settings.addressAssignment = page_.ComboEdit_type_IP_address->currentIndex();
    for (std::size_t i = 0; i < settings.staticAddress.size(); ++i)
        settings.staticAddress[i] = AddressOctet(page_.Edit_IP[i]);
    if (const auto problem = WifiSettingsProblem(settings)) {
        dialogs_.showMessage(texts::Text(*problem));
        return;
    }
    // What is sent is what was on the page when the user said Apply.
    dialogs_.confirm(texts::Text(messages::ApplyQuestion), [this, settings] {
        if (hooks_.goHome)
            hooks_.goHome();
        queue_(protocol::kFunctionWrite, WifiWriteData(settings));
        link_.SilenceTicks = kSilenceAfterApply;
        if (!settings.accessPoint)
            return;
        const QString done =
            SetupDoneText(hooks_.selectedDeviceId ? hooks_.selectedDeviceId() : QString());
        if (hooks_.selectDefaultConnection)
            hooks_.selectDefaultConnection();
        hooks_.Rectangle_No_connection->show();
        hooks_.Rectangle_No_connection->raise();
        dialogs_.showMessage(done);
    });
}

} // namespace talso::shell
