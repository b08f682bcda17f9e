/*
 * Goes through what a new user sees in a freshly opened window: help texts, the power state, the
 * built-in connection, the battery warning, and buttons and titles that look alike across pages.
 * Each test opens its own harness and clicks widgets found by object name; messages are read from
 * the harness, which collects them in place of dialogs. Tests that run per language set it before
 * openWindow(), so the window is built with those texts. Two tests start a fan as well, and wait
 * for what its answers change on the screen.
 */
#include "protocol/frame.h"
#include "screens/home_page.h"
#include "screens/modes_page.h"
#include "screens/sensors_page.h"
#include "screens/time_editor.h"
#include "screens/widgets.h"
#include "shell/connection_page.h"
#include "shell/navigation.h"
#include "shell/top_bar.h"
#include "shell/wifi_setup_page.h"
#include "shell/wifi_wizard.h"
#include "shell_harness.h"
#include "texts/screen_texts.h"
#include "texts/text_table.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <map>
#include <set>

using namespace talso;
using screens::SvgImage;
using shell::testing::kArrivalTimeoutMs;
using shell::testing::ShellHarness;

namespace {

const std::string kFanId = "00000000000000C7";

// The detail line under the built-in connection's name.
QString defaultDetail(shell::ConnectionListPage& list) {
    // The built-in connection is the first entry of the list. Its texts sit in a row widget and
    // not in the list item, so they are read from that widget's label.
    QWidget* row = list.listBoxConnection->itemWidget(list.listBoxConnection->item(0));
    return row->findChild<QLabel*>("Detail")->text();
}

void addLanguageRows() {
    QTest::addColumn<int>("language");
    // The rows are named by language number, and a language added to the table is covered without
    // a change here.
    for (int language = 0; language < texts::LanguageCount; ++language)
        QTest::newRow(qPrintable(QString::number(language))) << language;
}

// What a button looks like: its face colour, its edge colour, and its text colour (the pixel
// least like the face).
struct ButtonLook {
    // Colours are sampled from a grab of the painted button, so they include what style sheets do
    // and not just the palette.
    QRgb face;
    QRgb edge;
    QRgb text;
};

ButtonLook lookOf(QWidget* button) {
    // RGB32 gives each pixel a full alpha byte, so the values can be compared and printed as plain
    // colours.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int middle = image.height() / 2;
    // Taken 8 pixels in from the left at half height, which has to lie past the border and before
    // the text.
    const QRgb face = image.pixel(8, middle);
    // Starts as the face colour, so a button without a text reports the two as equal.
    QRgb text = face;
    int farthest = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, middle);
        const int distance = qAbs(qRed(c) - qRed(face)) + qAbs(qGreen(c) - qGreen(face)) +
                             qAbs(qBlue(c) - qBlue(face));
        // Leaves out 8 pixels at both ends, or the border could pass for the text: a button 100
        // wide is searched from x 9 to 91.
        if (x > 8 && x < image.width() - 8 && distance > farthest) {
            farthest = distance;
            text = c;
        }
    }
    // The edge is sampled in the middle of the top row, away from any rounded corners.
    return {face, image.pixel(image.width() / 2, 0), text};
}

// Adds up the differences of the three channels: 0x102030 and 0x152535 differ by 15 and are alike,
// 0x102030 and 0x172737 differ by 21 and are not.
bool alike(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 20;
}

// Switches the window's language for one test and back to English after it.
struct Language {
    explicit Language(int index) { texts::setLanguageIndex(static_cast<std::uint8_t>(index)); }
    // Runs also when a failed check leaves the test early, so the next test doesn't inherit the
    // language.
    ~Language() { texts::setLanguageIndex(texts::LanguageEnglish); }
};

} // namespace

// What a new user meets on first use: help behind every help icon, the power state, why BOOST
// does nothing on a stopped fan, the built-in connection's detail, the low-battery warning.
class FirstUseTest : public QObject {
    Q_OBJECT
private slots:
    void helpIcons_allShowATextInEveryLanguage_data() { addLanguageRows(); }
    void helpIcons_allShowATextInEveryLanguage();
    void boostOnAStoppedFan_saysWhyAndPowerShowsItsState_data() { addLanguageRows(); }
    void boostOnAStoppedFan_saysWhyAndPowerShowsItsState();
    void noDelayChoice_writesItsBracketsAsTheLanguageDoes_data() { addLanguageRows(); }
    void noDelayChoice_writesItsBracketsAsTheLanguageDoes();
    void defaultConnection_showsThePlainTextUntilTheFanNamesItself();
    void lowBatteryFan_showsTheWarningAndItsText();
    void cancelButtons_lookTheSameEverywhere();
    void pageTitles_keepOneSizeFromPageToPage_data();
    void pageTitles_keepOneSizeFromPageToPage();
};

void FirstUseTest::helpIcons_allShowATextInEveryLanguage() {
    QFETCH(int, language);
    ShellHarness harness;
    Language chosen(language);
    shell::MainWindow& window = harness.openWindow();
    // The help icons that must be reached; one that is missing, renamed or never visible makes the
    // last comparison fail, and so does a new one not listed here.
    const std::set<QString> icons = {"Image_default_conn_help",   "Image_wifi_mode_help",
                                     "Image_24_hours_mode_help",  "Image_Silent_mode_help",
                                     "Image_Interval_speed_help", "Image_External_switch_help",
                                     "Image_Humidity_sensor_help"};
    std::set<QString> tapped;
    QStringList empty;
    const auto tapVisibleHelp = [&](QWidget* page) {
        harness.showPage(page);
        for (SvgImage* icon : page->findChildren<SvgImage*>()) {
            // Hidden icons are passed over, as a user couldn't tap them; they have to turn up in
            // another state of the page to be counted.
            if (!icon->objectName().endsWith("_help") || !icon->isVisible())
                continue;
            // Cleared before each tap, so that the count of one below belongs to this icon alone.
            harness.messages.clear();
            QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
            // Collects the silent icons and goes on, so that one failure names all of them.
            if (harness.messages.size() != 1 || harness.messages[0].trimmed().isEmpty())
                empty << icon->objectName();
            tapped.insert(icon->objectName());
        }
    };
    tapVisibleHelp(window.connectionList());
    tapVisibleHelp(window.wifi());
    tapVisibleHelp(window.sensors());
    // The silent period's row and interval ventilation's row take turns with the 24-hours mode.
    for (const bool allDay : {false, true}) {
        // The modes page is visited once with the 24-hours mode off and once with it on, because
        // neither state shows all its icons. An icon tapped in both visits counts once in the set.
        window.modes()->checkBox24HoursMode->setChecked(allDay);
        tapVisibleHelp(window.modes());
    }
    QVERIFY2(empty.isEmpty(), qPrintable(empty.join(' ')));
    QCOMPARE(tapped, icons);
}

void FirstUseTest::boostOnAStoppedFan_saysWhyAndPowerShowsItsState() {
    QFETCH(int, language);
    ShellHarness harness;
    Language chosen(language);
    shell::MainWindow& window = harness.openWindow();
    harness.showPage(window.home());
    auto* state = harness.find<QLabel>("Label_Power_state");
    QVERIFY(state->isVisible());
    const auto lang = static_cast<std::uint8_t>(language);
    // No fan is started here, so the window still shows its initial state, power off.
    QCOMPARE(state->text(), texts::screenText(texts::ScreenText::PowerOff, lang));

    QTest::mouseClick(harness.find("Image_Boost_disable"), Qt::LeftButton);
    QCOMPARE(harness.messages,
             QStringList{texts::screenText(texts::ScreenText::BoostNeedsPower, lang)});
    QVERIFY(harness.outboxDrained());
    harness.requests.clear();

    QTest::mouseClick(harness.find("Image_Button_power_off"), Qt::LeftButton);
    // Compared at once and without a fan to answer, so the state text has to follow the tap
    // itself.
    QCOMPARE(state->text(), texts::screenText(texts::ScreenText::PowerOn, lang));
    // Guards against a language whose two texts are the same, where the check above would pass
    // without any change.
    QVERIFY(state->text() != texts::screenText(texts::ScreenText::PowerOff, lang));
    harness.messages.clear();
    QTest::mouseClick(harness.find("Image_Boost_disable"), Qt::LeftButton);
    // The same icon with the power on: the tap now brings no explanation.
    QVERIFY(harness.messages.isEmpty());
}

void FirstUseTest::noDelayChoice_writesItsBracketsAsTheLanguageDoes() {
    QFETCH(int, language);
    ShellHarness harness;
    Language chosen(language);
    harness.openWindow();
    const QString text =
        harness.find<QRadioButton>("RadioButton_Turn_on_delay_timer_0_min")->text();
    QVERIFY(!text.isEmpty());
    // Looks for a space just inside either bracket, as a text put together from separate pieces
    // could leave.
    QVERIFY2(!text.contains("( ") && !text.contains(" )"), qPrintable(text));
    QVERIFY(text.startsWith('0'));
}

void FirstUseTest::defaultConnection_showsThePlainTextUntilTheFanNamesItself() {
    ShellHarness harness;
    harness.startFan("127.0.0.1", kFanId);
    shell::MainWindow& window = harness.openWindow();
    shell::ConnectionListPage& list = *window.connectionList();
    // Read before the wait below, in which the fan's answer replaces this text; the fan is already
    // running by now.
    QCOMPARE(defaultDetail(list), QString("Via the fan's own Wi-Fi"));
    // The fan on the access point answers the home poll with its own ID.
    QTRY_COMPARE_WITH_TIMEOUT(defaultDetail(list), QString("ID: ") + QString::fromStdString(kFanId),
                              kArrivalTimeoutMs);
    // The ID the frames carry stays the wildcard: the list still addresses whatever fan answers.
    QCOMPARE(window.connections().deviceId(0), QString::fromLatin1(protocol::kDefaultDeviceId));
    // The placeholder ID is for the frames and must not show up as the fan's own.
    QVERIFY(!defaultDetail(list).contains(QLatin1String(protocol::kDefaultDeviceId)));
}

void FirstUseTest::lowBatteryFan_showsTheWarningAndItsText() {
    ShellHarness harness;
    // The battery state is set before the window opens, so the answers it gets from the fan carry
    // the alarm from the start.
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId))
        .model()
        .setLowBattery(true);
    shell::MainWindow& window = harness.openWindow();
    harness.showPage(window.home());
    auto* warning = harness.find("Image_Alarm_on");
    // The icon changes once the fan's state has come in, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(warning->isVisible(), kArrivalTimeoutMs);
    QVERIFY(!harness.find("Image_Alarm_off")->isVisible());
    harness.messages.clear();
    QTest::mouseClick(warning, Qt::LeftButton, {}, warning->rect().center());
    QCOMPARE(harness.messages, QStringList{texts::text(238)});
}

void FirstUseTest::cancelButtons_lookTheSameEverywhere() {
    ShellHarness harness;
    shell::MainWindow& window = harness.openWindow();
    shell::ConnectionListPage& list = *window.connectionList();
    harness.showPage(&list);
    QTest::mouseClick(list.imageAdd, Qt::LeftButton, {}, list.imageAdd->rect().center());
    QWidget* dialogCancel = harness.find("Rectangle_cancel_add_conn");
    // Waits for a laid-out button, since a grab without height would have no middle row to sample.
    QTRY_VERIFY(dialogCancel->isVisible() && dialogCancel->height() > 0);
    const ButtonLook dialog = lookOf(dialogCancel);
    QTest::mouseClick(dialogCancel, Qt::LeftButton);

    harness.showPage(window.modes());
    window.modes()->checkBoxSilentMode->setChecked(true);
    auto* editor = harness.find<screens::TimeEditor>("TimeEdit_Silent_mode_from");
    editor->openPicker();
    // The picker names its buttons after itself, so the cancel button is found by the picker's
    // object name with _cancel added.
    auto* pickerCancel =
        editor->picker()->findChild<QPushButton*>(editor->picker()->objectName() + "_cancel");
    QTRY_VERIFY(pickerCancel->isVisible() && pickerCancel->height() > 0);
    // The look has to be taken while the picker is open, and it is closed only afterwards.
    const ButtonLook picker = lookOf(pickerCancel);
    editor->closePicker(false);

    // Compared with a tolerance, so tiny differences in blending don't fail the test. On a failure
    // the dialog's colour is printed in hexadecimal with its alpha byte first.
    QVERIFY2(alike(dialog.face, picker.face), qPrintable(QString::number(dialog.face, 16)));
    QVERIFY2(alike(dialog.edge, picker.edge), qPrintable(QString::number(dialog.edge, 16)));
    QVERIFY2(alike(dialog.text, picker.text), qPrintable(QString::number(dialog.text, 16)));
}

void FirstUseTest::pageTitles_keepOneSizeFromPageToPage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    // Covers all languages at three window widths, because both the length of a title and the room
    // for it can decide its size.
    for (int language = 0; language < texts::LanguageCount; ++language)
        for (const QSize size : {QSize(300, 500), QSize(360, 640), QSize(600, 1000)})
            QTest::newRow(qPrintable(QString("%1 at %2 px").arg(language).arg(size.width())))
                << language << size;
}

void FirstUseTest::pageTitles_keepOneSizeFromPageToPage() {
    QFETCH(int, language);
    QFETCH(QSize, size);
    ShellHarness harness;
    Language chosen(language);
    shell::MainWindow& window = harness.openWindow();
    window.resize(size);
    // Lets the new window size reach the bar before its font is read.
    QCoreApplication::processEvents();
    shell::TopBar& bar = *window.topBar();
    QStringList titles = window.navigation()->pageTitles();
    // The three wizard steps have titles of their own, which are added to those of the pages.
    for (int step = 1; step <= 3; ++step)
        titles << shell::WifiWizard::stepTitle(step);
    std::map<int, QStringList> bySize;
    for (const QString& title : titles) {
        // Puts each title straight into the bar and reads the font size it gets, with no need to
        // open the pages.
        bar.labelTopLocation->setText(title);
        bySize[bar.titleFont().pixelSize()] << title;
    }
    QVERIFY(!bySize.empty());
    // One key in the map means that all titles share one size. The map is ordered by size, so on a
    // failure begin() holds the smallest one and names the titles that were shrunk to it.
    QVERIFY2(bySize.size() == 1, qPrintable(QString("%1 sizes, the smallest for: %2")
                                                .arg(bySize.size())
                                                .arg(bySize.begin()->second.join(", "))));
}

QTEST_MAIN(FirstUseTest)
#include "first_use_test.moc"
