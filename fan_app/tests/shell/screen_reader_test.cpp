/*
 * Checks through Qt's accessibility interfaces what a screen reader is told and what it can do.
 * The first test walks the page tour in English and again in the system's language, then compares
 * the two walks key by key: role, name and offered actions. The second opens the window against a
 * simulated fan and runs a control's first action, one control per data row, waiting for what a
 * tap would bring about. The language is shared by the whole process and a new harness sets it to
 * English, so another one has to be chosen after the harness is built.
 */
#include "page_tour.h"
#include "protocol/frame.h"
#include "screens/home_page.h"
#include "screens/time_editor.h"
#include "screens/timers_page.h"
#include "shell/main_window.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include <map>

using namespace talso;
using shell::testing::ShellHarness;

namespace {

// What a screen reader learns of a control.
struct Spoken {
    // Stays NoRole when the control has no accessible interface; roleFor never expects that value,
    // so such a control fails the role check.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QStringList actions;
    // Tells whether the control offers a value interface, not what its value is.
    bool value = false;
    // The name of the first object related to the control as its label, empty without one.
    QString labelledBy;
};

// Copies the texts out of the interface, so a Spoken can still be read after its window is gone.
Spoken spokenOf(QWidget* control) {
    Spoken spoken;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        return spoken;
    spoken.role = face->role();
    spoken.name = face->text(QAccessible::Name).trimmed();
    if (QAccessibleActionInterface* actions = face->actionInterface())
        spoken.actions = actions->actionNames();
    spoken.value = face->valueInterface() != nullptr;
    const auto labels = face->relations(QAccessible::Label);
    if (!labels.isEmpty())
        spoken.labelledBy = labels.front().first->text(QAccessible::Name).trimmed();
    return spoken;
}

// The order matters: radio buttons are checkable buttons too and would read as check boxes if the
// general test came first. What matches no test, tappable pictures and rectangles included, is
// expected to be a button.
QAccessible::Role roleFor(QWidget* control) {
    if (qobject_cast<QCheckBox*>(control))
        return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton*>(control))
        return QAccessible::RadioButton;
    // A button that stays pressed (the password's eye) reads as a check box.
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable())
        return QAccessible::CheckBox;
    if (qobject_cast<QSlider*>(control))
        return QAccessible::Slider;
    if (qobject_cast<QComboBox*>(control))
        return QAccessible::ComboBox;
    if (qobject_cast<QLineEdit*>(control))
        return QAccessible::EditableText;
    if (qobject_cast<QListWidget*>(control))
        return QAccessible::List;
    return QAccessible::Button;
}

// Object names don't change with the language, so both walks give a control the same key, for
// example "home/Image_Alarm_on". Two controls of one name in one stop would share an entry, and
// the later one would stay.
QString keyOf(const QString& stop, QWidget* control) {
    return stop + '/' + control->objectName();
}

// Every control of every stop of the tour by stop and object name.
std::map<QString, std::pair<QWidget*, Spoken>> walk(ShellHarness& harness) {
    std::map<QString, std::pair<QWidget*, Spoken>> seen;
    // A fixed size gives both walks the same layout.
    harness.window().resize(360, 640);
    for (const shell::testing::PageStop& stop : shell::testing::pageTour()) {
        QWidget* root = stop.open(harness);
        // What a control says is read while its stop is open, since the next stop changes what the
        // window shows.
        for (QWidget* control : shell::testing::shownControls(*root))
            seen[keyOf(stop.name, control)] = {control, spokenOf(control)};
        // The status row's pictures say what they show.
        if (stop.name == "home")
            for (QWidget* icon : harness.window().home()->findChildren<QWidget*>(
                     QRegularExpression("^Image_.*_(on|off)$")))
                if (icon->isVisible() && icon->parentWidget()->objectName().endsWith("_status"))
                    seen[keyOf(stop.name, icon)] = {icon, spokenOf(icon)};
    }
    return seen;
}

// Controls without a text of their own say what the label beside them says.
const std::map<QString, QString> kNamedAfterLabel = {
    {"CheckBox_Temperature_sensor", "Label_Temperature_sensor"},
    {"TrackBar_Temperature_sensor", "Label_Temperature_sensor"},
    {"CheckBox_Light_sensor", "Label_Light_sensor_help"},
    {"CheckBox_Motion_sensor", "Label_Motion_sensor_help"},
    {"CheckBox_External_switch", "Label_External_switch"},
    {"TrackBar_Humidity_sensor", "Label_Humidity_sensor_help"},
    {"CheckBox_24_hours_mode", "Label_24_hours_mode"},
    {"TrackBar_Motion_light_speed", "Label_Motion_light_speed"},
    {"TrackBar_Boost_speed", "Label_Boost_speed"},
    {"CheckBox_Silent_mode", "Label_Silent_mode"},
    {"CheckBox_Interval_speed", "Label_Interval_speed"},
    {"TrackBar_Interval_speed", "Label_Interval_speed"},
    {"Edit_wifi_name", "Label_wifi_name"},
    {"Edit_wifi_password", "Label_wifi_password"},
    {"ComboEdit_type_of_security", "Label_type_of_security"},
    {"ComboEdit_type_IP_address", "Label_IP_address"},
};

// Names that read the same in every language, or in German or Polish as in English.
bool languageNeutral(const QString& name) {
    static const QStringList same = {"BOOST", "Firmware", "Wi-Fi", "Client", "MENU"};
    // Numbers with a unit: "5 min", "70 %".
    static const QRegularExpression numbers(QStringLiteral("^[0-9 :%.-]*(min)?$"));
    // Digits and signs with an optional "min" pass, so "12:30" is neutral and "5 h" is not. An
    // empty name would match too, but the caller has refused empty names before it asks.
    return same.contains(name) || numbers.match(name).hasMatch();
}

} // namespace

// Runs in the language LANG names (ctest runs it in German and in Polish).
class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void everyControl_saysWhatItIsInTheUsersLanguage();
    void pressAction_worksAsATap_data();
    void pressAction_worksAsATap();
};

// Expects a name to match its label where kNamedAfterLabel lists the control, and elsewhere to
// differ from the name in the English walk unless it is language-neutral.
void ScreenReaderTest::everyControl_saysWhatItIsInTheUsersLanguage() {
    std::map<QString, std::pair<QWidget*, Spoken>> english;
    {
        // This harness and its window end with the block, so the widget pointers kept in english
        // are not to be used afterwards; the later checks read just the Spoken beside them.
        ShellHarness harness;
        harness.openWindow();
        english = walk(harness);
    }
    ShellHarness harness;
    const std::uint8_t language = texts::chooseLanguageFromSystem();
    // In English both walks would give the same names, and the comparison would say nothing about
    // translation.
    QVERIFY(language != texts::LanguageEnglish);
    harness.openWindow();
    const auto spoken = walk(harness);
    // A failing QVERIFY leaves the function at once, so the language is put back before the checks
    // on the walk begin.
    texts::setLanguageIndex(texts::LanguageEnglish);
    // Guards against a walk that finds few or no controls, for which the loop below would pass
    // without checking much.
    QVERIFY(spoken.size() >= 60);
    for (const auto& [key, seen] : spoken) {
        const auto& [control, said] = seen;
        const QByteArray what = key.toUtf8() + " \"" + said.name.toUtf8() + '"';
        // A status icon is a picture, unless a tap on it tells more (the low battery).
        const bool picture = control->parentWidget()->objectName().endsWith("_status") &&
                             !(control->focusPolicy() & Qt::TabFocus);
        const QAccessible::Role role = picture ? QAccessible::Graphic : roleFor(control);
        // The role is printed in base 16, the way Qt lists the enum's values: a button shows as
        // 2b.
        QVERIFY2(said.role == role, what + " role " + QByteArray::number(said.role, 16));
        QVERIFY2(!said.name.isEmpty(), what.constData());
        if (const auto named = kNamedAfterLabel.find(control->objectName());
            named != kNamedAfterLabel.end()) {
            // The label is a neighbour of the control and not its child, hence the search from the
            // window. A label name that doesn't exist fails at the next line.
            auto* text = control->window()->findChild<QLabel*>(named->second);
            QVERIFY2(text, what.constData());
            // A choice box's name is its choice; its label reaches the reader as a relation.
            const QString label = text->text().trimmed();
            QVERIFY2(said.name == label || said.labelledBy == label, what.constData());
        } else {
            const auto inEnglish = english.find(key);
            // A control met in this walk but not in the English one fails here, before its entry
            // is read.
            QVERIFY2(inEnglish != english.end(), what.constData());
            // Equal names pass for "Firmware" or "70 %"; another name that reads as in English
            // counts as left untranslated.
            QVERIFY2(said.name != inEnglish->second.second.name || languageNeutral(said.name),
                     what.constData());
        }
        // The role was checked above, so the reported one can choose the case. Text fields, choice
        // boxes, lists and pictures have no action to check here.
        switch (said.role) {
        case QAccessible::Button:
            QVERIFY2(said.actions.contains(QAccessibleActionInterface::pressAction()) ||
                         said.actions.contains(QAccessibleActionInterface::toggleAction()),
                     what.constData());
            break;
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
            QVERIFY2(said.actions.contains(QAccessibleActionInterface::toggleAction()),
                     what.constData());
            break;
        case QAccessible::Slider:
            // Without a value interface a reader could neither tell nor move the slider's
            // position.
            QVERIFY2(said.value, what.constData());
            break;
        default:
            break;
        }
    }
}

// The first column is an object name, the second picks the branch that checks the result; a new
// outcome needs a branch of its own, or it is checked as help text.
void ScreenReaderTest::pressAction_worksAsATap_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("outcome"); // "power on", "timers page", "help text", "picker"
    // The power button's picture shows the present state, so pressing the "off" one has to turn
    // the fan on.
    QTest::newRow("fan button") << "Image_Button_power_off"
                                << "power on";
    QTest::newRow("drawer item") << "Rectangle_m_Timers"
                                 << "timers page";
    QTest::newRow("help icon") << "Image_Silent_mode_help"
                               << "help text";
    QTest::newRow("time field") << "TimeEdit_Silent_mode_from"
                                << "picker";
}

void ScreenReaderTest::pressAction_worksAsATap() {
    QFETCH(QString, control);
    QFETCH(QString, outcome);
    ShellHarness harness;
    // The fan starts before the window opens, because openWindow passes on the port that the fan
    // got.
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    QTRY_VERIFY(window.link().status().linkUp == 1);
    shell::testing::settleDrawer(*window.navigation());
    // Waits until the link has nothing left to send, so that the press starts from a quiet link.
    QVERIFY(harness.outboxDrained());
    // findChild also finds widgets on pages that are not showing, so no row has to open its page
    // first.
    auto* widget = window.findChild<QWidget*>(control);
    QVERIFY(widget);
    if (outcome == "picker" && !widget->isEnabled()) {
        // The silent period's fields open once its check box is ticked, here by its reader.
        auto* silent = window.findChild<QCheckBox*>("CheckBox_Silent_mode");
        QAccessible::queryAccessibleInterface(silent)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
        // The fields may open some time after the tick, so the test waits for it.
        QTRY_VERIFY(widget->isEnabled());
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face && face->actionInterface());
    const QStringList actions = face->actionInterface()->actionNames();
    // Runs the action listed first, so the press has to lead the list: a control that offered to
    // take the focus first would miss its outcome.
    face->actionInterface()->doAction(actions.front());
    // A press on a drawer item can set the drawer sliding; the slide is ended before the result is
    // looked at.
    shell::testing::settleDrawer(*window.navigation());
    if (outcome == "power on")
        QVERIFY(harness.waitForRequest(protocol::kFunctionWriteThenRead, {0x01, 0x01}));
    else if (outcome == "timers page")
        QTRY_VERIFY(window.timers()->isVisible());
    else if (outcome == "picker")
        QTRY_VERIFY(static_cast<screens::TimeEditor*>(widget)->pickerOpen());
    else
        QTRY_COMPARE(harness.messages.size(), 1);
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
