/*
 * Runs the Wi-Fi setup from the two instruction steps through to sending the settings to the fan.
 * The Next bars lead from step 1 to step 2 and on to the settings page, which is reset each time
 * it is entered that way. The widgets themselves hold the settings: the handlers read them back to
 * decide which rows show, and Apply copies them into a WifiSettings before checking, asking and
 * queuing the write. Receive queues a read and leaves repeats to the page's timer, with the page's
 * wifiReadWait as the shared count of tries. Link state is shared with the rest of the program
 * through link_.
 */
#include "shell/wifi_wizard.h"

#include "link/link_state.h"
#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "screens/widgets.h"
#include "settings/connection_settings.h"
#include "shell/top_bar.h"
#include "shell/wifi_frames.h"
#include "shell/wifi_setup_page.h"
#include "texts/messages.h"
#include "texts/screen_texts.h"
#include "texts/text_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace talso::shell {

namespace {

// Index of the item in comboEditTypeOfSecurity that the reset selects, so it has to follow the
// order of that list.
constexpr int kSecurityWpaWpa2 = 3;
// Reads sent before "Receive" gives up: at the press and on four ticks.
constexpr std::uint8_t kReadTries = 5;
// Watchdog ticks preset by Apply: the link counts as lost about two seconds later unless
// the fan keeps answering.
constexpr std::uint8_t kSilenceAfterApply = 8;

// Text that is not a number, or lies outside 0 to 255, becomes 0: "192" gives 192, while "256" and
// an empty box both give 0.
std::uint8_t addressOctet(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok && value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : 0;
}

// The fan's network is "FAN: " and its device ID; the default connection's placeholder ID is
// not that, so the word "ID" stands in for it.
QString setupDoneText(const QString& deviceId) {
    // An empty ID, which Apply passes when the selectedDeviceId hook is not set, is treated like
    // the placeholder.
    const bool known = !deviceId.isEmpty() && deviceId != QLatin1String(settings::DefaultDeviceId);
    return texts::text(messages::AccessPointSetupDone)
        .arg(known ? deviceId : texts::text(messages::Id));
}

} // namespace

// Both labels start empty and get their words from setTexts. The step number goes only into the
// object names; it does not change the layout.
QuickSetupStep::QuickSetupStep(int step, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Layout_Quick_setup_step_%1").arg(step));
    // A plain child widget does not paint its own background, so without this the page underneath
    // would show through the step.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, screens::kWhite);
    setPalette(background);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    labelQuickSetupStep =
        screens::makeLabel(this, QStringLiteral("Label_Quick_setup_step_%1").arg(step), {}, 18);
    labelQuickSetupStep->setWordWrap(true);
    labelQuickSetupStep->setAlignment(Qt::AlignCenter);
    labelQuickSetupStep->setMargin(18);
    // The stretch of 1 gives the spare height to the instruction, which keeps the bar at the
    // bottom edge.
    page->addWidget(labelQuickSetupStep, 1);
    rectangleSetupStepBottom = new screens::ColorRect(
        this, QStringLiteral("Rectangle_Setup_step_%1_bottom").arg(step), screens::kBrandBlue);
    rectangleSetupStepBottom->setMinimumHeight(56);
    rectangleSetupStepBottom->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(rectangleSetupStepBottom);
    labelSetupStepNext = screens::makeLabel(rectangleSetupStepBottom,
                                            QStringLiteral("Label_Setup_step_%1_next").arg(step),
                                            {}, 18, true, screens::kWhite);
    labelSetupStepNext->setAlignment(Qt::AlignCenter);
    inside->addWidget(labelSetupStepNext);
    page->addWidget(rectangleSetupStepBottom);
}

void QuickSetupStep::setTexts(const QString& instruction, const QString& next) {
    labelQuickSetupStep->setText(instruction);
    labelSetupStepNext->setText(next);
}

// The page, both steps and the link status are held by reference, so they must outlive the wizard.
// The topBar and rectangleNoConnection hooks are used without a null check and must be set; the
// function hooks called here may be left empty.
WifiWizard::WifiWizard(WifiSetupPage& page, QuickSetupStep& step1, QuickSetupStep& step2,
                       link::LinkStatus& link, screens::QueueCommand queue, Dialogs dialogs,
                       Hooks hooks, QObject* parent)
    : QObject(parent), page_(page), step1_(step1), step2_(step2), link_(link),
      queue_(std::move(queue)), dialogs_(std::move(dialogs)), hooks_(std::move(hooks)) {
    connect(step1_.rectangleSetupStepBottom, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep1BottomClicked);
    connect(step2_.rectangleSetupStepBottom, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep2BottomClicked);
    // Changing the mode toggles both radio buttons, one on and one off. Acting only on the one
    // switched on runs a single handler per change.
    connect(page_.radioButtonWifiModeAccess, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onWifiModeAccessChanged();
    });
    connect(page_.radioButtonWifiModeClient, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onWifiModeClientChanged();
    });
    connect(page_.comboEditTypeOfSecurity, &QComboBox::currentIndexChanged, this,
            &WifiWizard::onTypeOfSecurityChanged);
    connect(page_.imageWifiModeHelp, &screens::SvgImage::clicked, this,
            &WifiWizard::onWifiModeHelpClicked);
    connect(page_.rectangleSetupStep3Get, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep3GetClicked);
    connect(page_.rectangleSetupStep3Apply, &screens::ColorRect::clicked, this,
            &WifiWizard::onSetupStep3ApplyClicked);
    connect(&page_.timerCancelWait, &QTimer::timeout, this, &WifiWizard::onCancelWaitTimeout);
}

// Fills the two instruction steps only. The password prompt depends on the mode and is looked up
// whenever the page is reset or the mode changes.
void WifiWizard::setTexts() {
    step1_.setTexts(texts::text(messages::WifiStep1), texts::text(messages::Next));
    step2_.setTexts(texts::text(messages::WifiStep2), texts::text(messages::Next));
}

void WifiWizard::resetSettingsPage() {
    // If this button is already checked, Qt emits no toggled signal and onWifiModeAccessChanged
    // does not run. That is why the prompt and the row visibility are also set explicitly below.
    page_.radioButtonWifiModeAccess->setChecked(true);
    page_.comboEditTypeOfSecurity->setCurrentIndex(kSecurityWpaWpa2);
    page_.editWifiName->clear();
    page_.editWifiPassword->clear();
    page_.editWifiPassword->setPlaceholderText(texts::text(messages::ApPasswordPrompt));
    page_.comboEditTypeIpAddress->setCurrentIndex(AddressDhcp);
    applyRowVisibility();
}

// Works from the current widget state alone, so it can be called at any time and in any order. The
// two address rows stay hidden in both modes.
void WifiWizard::applyRowVisibility() {
    const bool accessPoint = page_.radioButtonWifiModeAccess->isChecked();
    page_.listBoxItemWifiMode->show();
    page_.listBoxItemWifiName->setVisible(!accessPoint);
    page_.listBoxItemIpAddress->hide();
    page_.listBoxItemIpAddressEnd->hide();
    page_.listBoxItemTypeOfSecurity->setVisible(accessPoint);
    // Only an open access point needs no password. In client mode the security choice is ignored,
    // so the password row shows even if that hidden list stands at SecurityOpen.
    page_.listBoxItemWifiPassword->setVisible(
        !accessPoint || page_.comboEditTypeOfSecurity->currentIndex() != SecurityOpen);
}

void WifiWizard::openFromConnectionList() {
    step2_.hide();
    page_.hide();
    step1_.show();
    step1_.raise();
    // Reported after the widgets have been switched, so the listener hears of a page that is
    // already showing.
    if (hooks_.pageShown)
        hooks_.pageShown(link::Page::QuickSetupStep1);
    showTitle(1);
    hooks_.topBar->imageMainBack->show();
    hooks_.topBar->imageMainMenu->hide();
}

void WifiWizard::onSetupStep1BottomClicked() {
    step1_.hide();
    step2_.show();
    step2_.raise();
    if (hooks_.pageShown)
        hooks_.pageShown(link::Page::QuickSetupStep2);
    showTitle(2);
    hooks_.topBar->imageMainBack->show();
    hooks_.topBar->imageMainMenu->hide();
}

// Entering from step 2 discards whatever was typed on the settings page earlier, because the reset
// runs on each entry.
void WifiWizard::onSetupStep2BottomClicked() {
    step2_.hide();
    page_.show();
    page_.raise();
    if (hooks_.pageShown)
        hooks_.pageShown(link::Page::QuickSetupStep3);
    showTitle(3);
    resetSettingsPage();
    hooks_.rectangleNoConnection->setVisible(link_.linkUp == 0);
    // Has to come after the page was raised, or the page could cover the notice.
    if (link_.linkUp == 0)
        hooks_.rectangleNoConnection->raise();
}

QString WifiWizard::stepTitle(int step) {
    using texts::ScreenText;
    static constexpr ScreenText kTitles[] = {ScreenText::WizardTitle1, ScreenText::WizardTitle2,
                                             ScreenText::WizardTitle3};
    // Out-of-range steps are clamped before indexing: 0 gives the first title and 7 the third.
    return texts::screenText(kTitles[qBound(1, step, 3) - 1]);
}

void WifiWizard::showTitle(int step) {
    hooks_.topBar->labelTopLocation->setText(stepTitle(step));
}

void WifiWizard::onWifiModeAccessChanged() {
    page_.editWifiPassword->setPlaceholderText(texts::text(messages::ApPasswordPrompt));
    applyRowVisibility();
}

void WifiWizard::onWifiModeClientChanged() {
    page_.editWifiPassword->setPlaceholderText(texts::text(messages::ClientPasswordPrompt));
    applyRowVisibility();
}

void WifiWizard::onTypeOfSecurityChanged() {
    applyRowVisibility();
}

void WifiWizard::onWifiModeHelpClicked() {
    dialogs_.showMessage(texts::text(messages::WifiModesHelp));
}

void WifiWizard::queueWifiRead() {
    queue_(protocol::kFunctionRead, {protocol::WifiReadSet.begin(), protocol::WifiReadSet.end()});
}

// The count starts at 1 because the read queued here is the first try. Pressing again while
// waiting restarts both the count and the timer.
void WifiWizard::onSetupStep3GetClicked() {
    queueWifiRead();
    if (hooks_.showWait)
        hooks_.showWait();
    page_.wifiReadWait = 1;
    page_.timerCancelWait.start();
}

void WifiWizard::onCancelWaitTimeout() {
    // Zero means nobody is waiting, so a late tick neither queues a read nor reports a failure.
    if (page_.wifiReadWait == 0)
        return;
    // The press leaves the count at 1, four ticks raise it to 5 with a read each, and the fifth
    // tick finds 5 and gives up.
    if (page_.wifiReadWait < kReadTries) {
        ++page_.wifiReadWait;
        queueWifiRead();
        return;
    }
    // The wait is ended before the message appears, so no retry is still pending behind the
    // dialog.
    page_.endWifiReadWait();
    dialogs_.showMessage(texts::text(messages::Failure));
}

// Nothing is queued until the settings pass the check and the user agrees. The confirmed action
// keeps its own copy of the settings but a plain pointer to the wizard, which must still exist
// when the answer comes.
void WifiWizard::onSetupStep3ApplyClicked() {
    WifiSettings settings;
    settings.accessPoint = page_.radioButtonWifiModeAccess->isChecked();
    settings.security = page_.comboEditTypeOfSecurity->currentIndex();
    settings.name = page_.editWifiName->text();
    settings.password = page_.editWifiPassword->text();
    settings.addressAssignment = page_.comboEditTypeIpAddress->currentIndex();
    for (std::size_t i = 0; i < settings.staticAddress.size(); ++i)
        settings.staticAddress[i] = addressOctet(page_.editIp[i]);
    // The first problem reported ends the attempt; the page keeps its contents, so the user can
    // correct them and press Apply again.
    if (const auto problem = wifiSettingsProblem(settings)) {
        dialogs_.showMessage(texts::text(*problem));
        return;
    }
    // What is sent is what was on the page when the user said Apply.
    dialogs_.confirm(texts::text(messages::ApplyQuestion), [this, settings] {
        if (hooks_.goHome)
            hooks_.goHome();
        queue_(protocol::kFunctionWrite, wifiWriteData(settings));
        link_.silenceTicks = kSilenceAfterApply;
        // A client-mode write ends here, leaving the selected connection as it is.
        if (!settings.accessPoint)
            return;
        // The text must be built before the default connection is selected; afterwards the
        // selected ID would no longer be that of the fan just set up.
        const QString done =
            setupDoneText(hooks_.selectedDeviceId ? hooks_.selectedDeviceId() : QString());
        if (hooks_.selectDefaultConnection)
            hooks_.selectDefaultConnection();
        // Shown whatever linkUp says, unlike on entry to the settings page.
        hooks_.rectangleNoConnection->show();
        hooks_.rectangleNoConnection->raise();
        dialogs_.showMessage(done);
    });
}

} // namespace talso::shell
