/*
 * Builds the Wi-Fi settings form: a scrolling list of rows above a bar with the Receive and Apply
 * buttons. The constructor creates every control without captions, and setTexts fills them in,
 * again for each new language. The list is not managed by a layout: it lies in listRoom_, whose
 * resize reaches eventFilter and leads to fitToWindow. The form starts in access point mode, with
 * the rows for the network name and the address hidden. endWifiReadWait clears the state of a wait
 * for the fan's settings.
 */
#include "shell/wifi_setup_page.h"

#include "screens/accessible_controls.h"
#include "screens/list_widgets.h"
#include "screens/settings_controls.h"
#include "screens/widgets.h"
#include "shell/accessible_names.h"
#include "shell/form_fields.h"
#include "texts/messages.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;
using screens::makeLabel;

namespace {

constexpr int kWaitRetryMs = 1000;
constexpr int kNameLength = 32;
// Both limits count characters. Printable ASCII at one byte each keeps the name and the password
// well within the one-byte size field of the write frame.
constexpr int kPasswordLength = 64;
const QString kFieldStyle = QStringLiteral(
    "QComboBox { border: 1px solid #D5DEE7; border-radius: 6px; padding: 4px 8px;"
    " min-height: 38px; }"
    "QComboBox::drop-down { border: none; width: 30px; }"
    "QComboBox::down-arrow { image: url(:/fan/icons/arrow_down.svg); width: 18px; height: 18px; }"
    // The page's dark label colour must not reach the captions on the blue buttons.
    "#Grid_Setup_step_3_Bottom QLabel { color: #FFFFFF; }");

// Gives the row its layout with the label on top and returns it, so the caller adds the field
// underneath. Call it once per row, as a widget takes only one layout.
QVBoxLayout* labelledRow(QWidget* layout, QLabel* label) {
    auto* column = new QVBoxLayout(layout);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    column->addWidget(label);
    return column;
}

// The caption label is handed back through the reference, because setTexts needs it later; it is
// created empty.
ColorRect* makeBarButton(QWidget* parent, const QString& objectName, const QString& labelName,
                         QLabel*& label) {
    auto* button = new ColorRect(parent, objectName, screens::kBrandBlue, 8);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    auto* inside = new QHBoxLayout(button);
    label = makeLabel(button, labelName, {}, 18, true, screens::kWhite);
    label->setAlignment(Qt::AlignCenter);
    inside->addWidget(label);
    return button;
}

} // namespace

WifiSetupPage::WifiSetupPage(QWidget* parent) : QWidget(parent) {
    screens::initScreenResources();
    setObjectName("Layout_Quick_setup_step_3");
    // The page's own rules come second, so they win over settingsPageStyle where both match
    // equally.
    setStyleSheet(screens::settingsPageStyle() + kFieldStyle);
    // Reached from the connection list, that page stays shown underneath.
    setAttribute(Qt::WA_StyledBackground);
    // The page must be opaque, or the connection list would show through between the rows.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, screens::kWhite);
    setPalette(background);
    timerCancelWait.setObjectName("Timer_Cancel_wait");
    // Only the interval is set here; endWifiReadWait stops the timer.
    timerCancelWait.setInterval(kWaitRetryMs);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    listRoom_ = new QWidget(this);
    // The filter is what keeps the list as large as this widget; without it the list would keep
    // its old size when the window changes.
    listRoom_->installEventFilter(this);
    page->addWidget(listRoom_, 1);
    screens::ListBox list = screens::makeListBox(listRoom_, "ListBox_wifi_settings");
    listBoxWifiSettings = list.area;

    // Each row comes as two parts: the controls are created inside its layout widget, while the
    // item is kept so that the whole row can be hidden.
    screens::ListItem mode = screens::addListItem(list, "ListBoxItem_wifi_mode", 90);
    listBoxItemWifiMode = mode.item;
    labelWifiMode = makeLabel(mode.layout, "Label_wifi_mode", {}, 18);
    imageWifiModeHelp = screens::makeHelpImage(mode.layout, "Image_wifi_mode_help");
    radioButtonWifiModeClient =
        screens::makeRadioButton(mode.layout, "RadioButton_wifi_mode_client", false);
    // Access point is checked at the start, the same default as accessPoint in WifiSettings.
    radioButtonWifiModeAccess =
        screens::makeRadioButton(mode.layout, "RadioButton_wifi_mode_access", true);
    // The group makes the two modes exclude each other, whatever widget the buttons are placed in.
    auto* group = new QButtonGroup(this);
    group->setObjectName("wifi mode");
    group->addButton(radioButtonWifiModeClient);
    group->addButton(radioButtonWifiModeAccess);
    {
        auto* grid = new QGridLayout(mode.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        // Three columns: the caption takes the first two and the help image the third, so the
        // image stays at the right of the caption's row.
        grid->addWidget(labelWifiMode, 0, 0, 1, 2);
        grid->addWidget(imageWifiModeHelp, 0, 2);
        // One under the other: side by side they do not fit a narrow window in every language.
        grid->addWidget(radioButtonWifiModeClient, 1, 0, 1, 2);
        grid->addWidget(radioButtonWifiModeAccess, 2, 0, 1, 2);
    }

    screens::ListItem name = screens::addListItem(list, "ListBoxItem_wifi_name", 80);
    listBoxItemWifiName = name.item;
    labelWifiName = makeLabel(name.layout, "Label_wifi_name", {}, 18);
    editWifiName = makeEdit(name.layout, "Edit_wifi_name", kNameLength);
    labelledRow(name.layout, labelWifiName)->addWidget(editWifiName);
    // Only a client needs the name of a network, and the form starts as an access point.
    listBoxItemWifiName->hide();

    screens::ListItem security = screens::addListItem(list, "ListBoxItem_type_of_security", 80);
    listBoxItemTypeOfSecurity = security.item;
    labelTypeOfSecurity = makeLabel(security.layout, "Label_type_of_security", {}, 18);
    // The item order matters: "Open" has to stay at index 0 to match SecurityOpen, and index 3 is
    // the default security in WifiSettings. These names are not translated, so setTexts leaves
    // them alone.
    comboEditTypeOfSecurity = makeComboBox(security.layout, "ComboEdit_type_of_security",
                                           {"Open", "WPA PSK", "WPA2 PSK", "WPA/WPA2 PSK"}, 3);
    labelledRow(security.layout, labelTypeOfSecurity)->addWidget(comboEditTypeOfSecurity);

    screens::ListItem password = screens::addListItem(list, "ListBoxItem_wifi_password", 80);
    listBoxItemWifiPassword = password.item;
    labelWifiPassword = makeLabel(password.layout, "Label_wifi_password", {}, 18);
    editWifiPassword = makeEdit(password.layout, "Edit_wifi_password", kPasswordLength);
    // The fan's password is a secret: masked unless the user asks to see it.
    editWifiPassword->setEchoMode(QLineEdit::Password);
    actionRevealWifiPassword = new QAction(QIcon(":/fan/icons/eye.svg"), QString(), this);
    actionRevealWifiPassword->setObjectName("Action_reveal_wifi_password");
    actionRevealWifiPassword->setCheckable(true);
    connect(actionRevealWifiPassword, &QAction::toggled, this, &WifiSetupPage::revealPassword);
    // The eye sits beside the field, a finger's size, not as a small icon inside it.
    buttonRevealWifiPassword = new QToolButton(password.layout);
    buttonRevealWifiPassword->setObjectName("Button_reveal_wifi_password");
    // The button takes its icon, text and checked state from the action, so later changes are made
    // to the action alone.
    buttonRevealWifiPassword->setDefaultAction(actionRevealWifiPassword);
    buttonRevealWifiPassword->setAutoRaise(true);
    buttonRevealWifiPassword->setIconSize(QSize(24, 24));
    buttonRevealWifiPassword->setFixedSize(screens::kFingerSize, screens::kFingerSize);
    buttonRevealWifiPassword->setCursor(Qt::PointingHandCursor);
    auto* field = new QHBoxLayout;
    field->setSpacing(4);
    field->addWidget(editWifiPassword, 1);
    field->addWidget(buttonRevealWifiPassword);
    // The inner layout is created without a parent; adding it to the row's column hands over its
    // ownership.
    labelledRow(password.layout, labelWifiPassword)->addLayout(field);
    // Names and passwords travel one byte per character: printable ASCII keeps them intact.
    auto* printable = new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7E]*"), this);
    // Both fields share one validator, owned by the page so that it outlives neither of them by
    // accident of deletion order. The pattern also accepts an empty text.
    editWifiName->setValidator(printable);
    editWifiPassword->setValidator(printable);

    screens::ListItem address = screens::addListItem(list, "ListBoxItem_IP_address", 80);
    listBoxItemIpAddress = address.item;
    labelIpAddress = makeLabel(address.layout, "Label_IP_address", {}, 18);
    // The index is the value used in WifiSettings: 0 is AddressStatic and 1 is AddressDhcp, so the
    // order must not change.
    comboEditTypeIpAddress =
        makeComboBox(address.layout, "ComboEdit_type_IP_address", {"Static", "DHCP"}, 1);
    labelledRow(address.layout, labelIpAddress)->addWidget(comboEditTypeIpAddress);
    screens::ListItem addressEnd = screens::addListItem(list, "ListBoxItem_IP_address_end", 50);
    listBoxItemIpAddressEnd = addressEnd.item;
    auto* octets = new QHBoxLayout(addressEnd.layout);
    octets->setContentsMargins(0, 0, 0, 0);
    // One field for each byte of the address, with object names counted from 1: index 0 is
    // Edit_IP_1.
    for (std::size_t i = 0; i < editIp.size(); ++i) {
        editIp[i] = makeEdit(addressEnd.layout, QStringLiteral("Edit_IP_%1").arg(i + 1), 3);
        editIp[i]->setText("0");
        // QIntValidator treats an empty field, or three digits above the range such as 300, as
        // unfinished input and lets it stand. Code that reads the fields cannot take 0 to 255 for
        // granted.
        editIp[i]->setValidator(new QIntValidator(0, 255, editIp[i]));
        octets->addWidget(editIp[i]);
    }
    // The address rows only hold values between Receive and Apply.
    listBoxItemIpAddress->hide();
    listBoxItemIpAddressEnd->hide();

    auto* bottom = new QWidget(this);
    // The style sheet finds the bar by this name; under another name the button captions would
    // lose their white colour.
    bottom->setObjectName("Grid_Setup_step_3_Bottom");
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->setSpacing(12);
    rectangleSetupStep3Get = makeBarButton(bottom, "Rectangle_Setup_step_3_Get",
                                           "Label_Setup_step_3_Get", labelSetupStep3Get);
    rectangleSetupStep3Apply = makeBarButton(bottom, "Rectangle_Setup_step_3_Apply",
                                             "Label_Setup_step_3_apply", labelSetupStep3Apply);
    buttons->addWidget(rectangleSetupStep3Get);
    buttons->addWidget(rectangleSetupStep3Apply);
    page->addWidget(bottom);
    // Comes last, when all the rows of the page exist.
    screens::wrapRowTexts(this);
}

// Needed once before the page is first used and again after a change of language. The labels get
// their text before the nameAfter calls and the address loop further down, which work from those
// labels.
void WifiSetupPage::setTexts(const TextLookup& text) {
    labelWifiMode->setText(text(messages::WifiModes));
    radioButtonWifiModeAccess->setText(text(messages::AccessPoint));
    radioButtonWifiModeClient->setText(text(messages::Client));
    labelTypeOfSecurity->setText(text(messages::SecurityModes));
    labelWifiPassword->setText(text(messages::WifiPassword));
    // The button shows only its icon, so this text serves as its name for screen readers.
    actionRevealWifiPassword->setText(spokenName(Spoken::ShowPassword));
    // The prompt follows the mode shown, also when a new language is chosen.
    editWifiPassword->setPlaceholderText(text(radioButtonWifiModeClient->isChecked()
                                                  ? messages::ClientPasswordPrompt
                                                  : messages::ApPasswordPrompt));
    labelWifiName->setText(text(messages::WifiName));
    editWifiName->setPlaceholderText(text(messages::WifiNamePrompt));
    labelIpAddress->setText(text(messages::IpAddress));
    labelSetupStep3Get->setText(text(messages::Receive));
    labelSetupStep3Apply->setText(text(messages::Apply));
    screens::nameAfter(editWifiName, labelWifiName);
    screens::nameAfter(editWifiPassword, labelWifiPassword);
    screens::nameAfter(comboEditTypeOfSecurity, labelTypeOfSecurity);
    screens::nameAfter(comboEditTypeIpAddress, labelIpAddress);
    // The address fields have no labels of their own; each is named by the row's caption and its
    // position, such as the caption followed by " 1" for the first.
    for (int i = 0; i < int(std::size(editIp)); ++i)
        editIp[i]->setAccessibleName(labelIpAddress->text() + QStringLiteral(" %1").arg(i + 1));
}

// The height comes from listRoom_, which the page layout has already sized, while the width for
// the rows is the caller's.
void WifiSetupPage::fitToWindow(int windowWidth) {
    // The list fills the room above the buttons from its top: no band above the first row.
    listBoxWifiSettings->setGeometry(listRoom_->rect());
    screens::fitItemLayouts(listBoxWifiSettings, windowWidth);
}

bool WifiSetupPage::eventFilter(QObject* watched, QEvent* event) {
    // The list room is resized after the page itself, so width() is already the new value. The
    // event is passed on, not consumed.
    if (watched == listRoom_ && event->type() == QEvent::Resize)
        fitToWindow(width());
    return QWidget::eventFilter(watched, event);
}

// Ends the wait as a whole: the display, the flag and the timer are reset together, so no retry
// tick follows. The callback is optional and is skipped when it is not set.
void WifiSetupPage::endWifiReadWait() {
    if (hideWait_)
        hideWait_();
    wifiReadWait = 0;
    timerCancelWait.stop();
}

void WifiSetupPage::revealPassword(bool reveal) {
    // The echo mode changes only how the text is drawn; the password itself and what text()
    // returns stay the same.
    editWifiPassword->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
    // The icon stands for what the next tap does: the crossed-out file name is used while the
    // password is readable, the plain eye while it is masked.
    actionRevealWifiPassword->setIcon(
        QIcon(reveal ? ":/fan/icons/eye_off.svg" : ":/fan/icons/eye.svg"));
}

} // namespace talso::shell
