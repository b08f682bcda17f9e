#include "shell/wifi_setup_page.h"

#include "screens/list_widgets.h"
#include "texts/messages.h"
#include "screens/settings_controls.h"
#include "screens/widgets.h"
#include "shell/form_fields.h"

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
#include <QVBoxLayout>

namespace talso::shell {

using screens::ColorRect;
using screens::MakeLabel;

namespace {

constexpr int kWaitRetryMs = 1000;
constexpr int kCentreAboveHeight = 500;
constexpr int kListHeight = 350;
constexpr int kNameLength = 32;
constexpr int kPasswordLength = 64;
const QString kFieldStyle = QStringLiteral(
    "QComboBox { border: 1px solid #D5DEE7; border-radius: 6px; padding: 4px 8px;"
    " min-height: 26px; }"
    "QComboBox::drop-down { border: none; width: 30px; }"
    "QComboBox::down-arrow { image: url(:/fan/icons/arrow_down.svg); width: 18px; height: 18px; }"
    // The page's dark label colour must not reach the captions on the blue buttons.
    "#Grid_Setup_step_3_Bottom QLabel { color: #FFFFFF; }");

QVBoxLayout* LabelledRow(QWidget* layout, QLabel* label) {
    auto* column = new QVBoxLayout(layout);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    column->addWidget(label);
    return column;
}

ColorRect* MakeBarButton(QWidget* parent, const QString& objectName, const QString& labelName,
                         QLabel*& label) {
    auto* button = new ColorRect(parent, objectName, screens::kBrandBlue, 8);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    auto* inside = new QHBoxLayout(button);
    label = MakeLabel(button, labelName, {}, 18, true, screens::kWhite);
    label->setAlignment(Qt::AlignCenter);
    inside->addWidget(label);
    return button;
}

} // namespace

WifiSetupPage::WifiSetupPage(QWidget* parent) : QWidget(parent) {
    screens::InitScreenResources();
    setObjectName("Layout_Quick_setup_step_3");
    setStyleSheet(screens::SettingsPageStyle() + kFieldStyle);
    // Reached from the connection list, that page stays shown underneath.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, screens::kWhite);
    setPalette(background);
    Timer_Cancel_wait.setObjectName("Timer_Cancel_wait");
    Timer_Cancel_wait.setInterval(kWaitRetryMs);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    listRoom_ = new QWidget(this);
    listRoom_->installEventFilter(this);
    page->addWidget(listRoom_, 1);
    screens::ListBox list = screens::MakeListBox(listRoom_, "ListBox_wifi_settings");
    ListBox_wifi_settings = list.area;

    screens::ListItem mode = screens::AddListItem(list, "ListBoxItem_wifi_mode", 90);
    ListBoxItem_wifi_mode = mode.item;
    Label_wifi_mode = MakeLabel(mode.layout, "Label_wifi_mode", {}, 18);
    Image_wifi_mode_help = screens::MakeHelpImage(mode.layout, "Image_wifi_mode_help");
    RadioButton_wifi_mode_client =
        screens::MakeRadioButton(mode.layout, "RadioButton_wifi_mode_client", false);
    RadioButton_wifi_mode_access =
        screens::MakeRadioButton(mode.layout, "RadioButton_wifi_mode_access", true);
    auto* group = new QButtonGroup(this);
    group->setObjectName("wifi mode");
    group->addButton(RadioButton_wifi_mode_client);
    group->addButton(RadioButton_wifi_mode_access);
    {
        auto* grid = new QGridLayout(mode.layout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(Label_wifi_mode, 0, 0, 1, 2);
        grid->addWidget(Image_wifi_mode_help, 0, 2);
        // One under the other: side by side they do not fit a narrow window in every language.
        grid->addWidget(RadioButton_wifi_mode_client, 1, 0, 1, 2);
        grid->addWidget(RadioButton_wifi_mode_access, 2, 0, 1, 2);
    }

    screens::ListItem name = screens::AddListItem(list, "ListBoxItem_wifi_name", 80);
    ListBoxItem_wifi_name = name.item;
    Label_wifi_name = MakeLabel(name.layout, "Label_wifi_name", {}, 18);
    Edit_wifi_name = MakeEdit(name.layout, "Edit_wifi_name", kNameLength);
    LabelledRow(name.layout, Label_wifi_name)->addWidget(Edit_wifi_name);
    ListBoxItem_wifi_name->hide();

    screens::ListItem security = screens::AddListItem(list, "ListBoxItem_type_of_security", 80);
    ListBoxItem_type_of_security = security.item;
    Label_type_of_security = MakeLabel(security.layout, "Label_type_of_security", {}, 18);
    ComboEdit_type_of_security = MakeComboBox(security.layout, "ComboEdit_type_of_security",
                                              {"Open", "WPA PSK", "WPA2 PSK", "WPA/WPA2 PSK"}, 3);
    LabelledRow(security.layout, Label_type_of_security)->addWidget(ComboEdit_type_of_security);

    screens::ListItem password = screens::AddListItem(list, "ListBoxItem_wifi_password", 80);
    ListBoxItem_wifi_password = password.item;
    Label_wifi_password = MakeLabel(password.layout, "Label_wifi_password", {}, 18);
    Edit_wifi_password = MakeEdit(password.layout, "Edit_wifi_password", kPasswordLength);
    // The fan's password is a secret: masked unless the user asks to see it.
    Edit_wifi_password->setEchoMode(QLineEdit::Password);
    Action_reveal_wifi_password =
        Edit_wifi_password->addAction(QIcon(":/fan/icons/eye.svg"), QLineEdit::TrailingPosition);
    Action_reveal_wifi_password->setObjectName("Action_reveal_wifi_password");
    Action_reveal_wifi_password->setCheckable(true);
    connect(Action_reveal_wifi_password, &QAction::toggled, this, &WifiSetupPage::RevealPassword);
    LabelledRow(password.layout, Label_wifi_password)->addWidget(Edit_wifi_password);
    // Names and passwords travel one byte per character: printable ASCII keeps them intact.
    auto* printable = new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7E]*"), this);
    Edit_wifi_name->setValidator(printable);
    Edit_wifi_password->setValidator(printable);

    screens::ListItem address = screens::AddListItem(list, "ListBoxItem_IP_address", 80);
    ListBoxItem_IP_address = address.item;
    Label_IP_address = MakeLabel(address.layout, "Label_IP_address", {}, 18);
    ComboEdit_type_IP_address =
        MakeComboBox(address.layout, "ComboEdit_type_IP_address", {"Static", "DHCP"}, 1);
    LabelledRow(address.layout, Label_IP_address)->addWidget(ComboEdit_type_IP_address);
    screens::ListItem addressEnd = screens::AddListItem(list, "ListBoxItem_IP_address_end", 50);
    ListBoxItem_IP_address_end = addressEnd.item;
    auto* octets = new QHBoxLayout(addressEnd.layout);
    octets->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < Edit_IP.size(); ++i) {
        Edit_IP[i] = MakeEdit(addressEnd.layout, QStringLiteral("Edit_IP_%1").arg(i + 1), 3);
        Edit_IP[i]->setText("0");
        Edit_IP[i]->setValidator(new QIntValidator(0, 255, Edit_IP[i]));
        octets->addWidget(Edit_IP[i]);
    }
    // The address rows only hold values between Receive and Apply.
    ListBoxItem_IP_address->hide();
    ListBoxItem_IP_address_end->hide();

    auto* bottom = new QWidget(this);
    bottom->setObjectName("Grid_Setup_step_3_Bottom");
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->setSpacing(12);
    Rectangle_Setup_step_3_Get = MakeBarButton(bottom, "Rectangle_Setup_step_3_Get",
                                               "Label_Setup_step_3_Get", Label_Setup_step_3_Get);
    Rectangle_Setup_step_3_Apply =
        MakeBarButton(bottom, "Rectangle_Setup_step_3_Apply", "Label_Setup_step_3_apply",
                      Label_Setup_step_3_apply);
    buttons->addWidget(Rectangle_Setup_step_3_Get);
    buttons->addWidget(Rectangle_Setup_step_3_Apply);
    page->addWidget(bottom);
    screens::WrapRowTexts(this);
}

void WifiSetupPage::SetTexts(const TextLookup& text) {
    Label_wifi_mode->setText(text(messages::WifiModes));
    RadioButton_wifi_mode_access->setText(text(messages::AccessPoint));
    RadioButton_wifi_mode_client->setText(text(messages::Client));
    Label_type_of_security->setText(text(messages::SecurityModes));
    Label_wifi_password->setText(text(messages::WifiPassword));
    Edit_wifi_password->setPlaceholderText(text(messages::ApPasswordPrompt));
    Label_wifi_name->setText(text(messages::WifiName));
    Edit_wifi_name->setPlaceholderText(text(messages::WifiNamePrompt));
    Label_IP_address->setText(text(messages::IpAddress));
    Label_Setup_step_3_Get->setText(text(messages::Receive));
    Label_Setup_step_3_apply->setText(text(messages::Apply));
}

void WifiSetupPage::fitToWindow(int windowWidth, int windowHeight) {
    ListBox_wifi_settings->setGeometry(screens::SettingsListRect(
        listRoom_->size(), windowWidth, windowHeight, kCentreAboveHeight, kListHeight));
    screens::FitItemLayouts(ListBox_wifi_settings, windowWidth);
}

bool WifiSetupPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listRoom_ && event->type() == QEvent::Resize)
        fitToWindow(width(), window()->height());
    return QWidget::eventFilter(watched, event);
}

void WifiSetupPage::EndWifiReadWait() {
    if (hideWait_)
        hideWait_();
    WifiReadWait = 0;
    Timer_Cancel_wait.stop();
}

void WifiSetupPage::RevealPassword(bool reveal) {
    Edit_wifi_password->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
    Action_reveal_wifi_password->setIcon(
        QIcon(reveal ? ":/fan/icons/eye_off.svg" : ":/fan/icons/eye.svg"));
}

} // namespace talso::shell
