/*
 * Changes the language through the drawer as a user does and checks that open pages, later
 * messages and the next start all follow. The helpers scroll to a row, wait until the list rests
 * and then click, because a tap on a moving list is ignored. Two things are watched throughout:
 * the language index in force now, and the stored choice, which the splash page turns back into an
 * index at the next start. Tests therefore set the index to another language before they build a
 * splash page, to prove that the store was read.
 */
#include "protocol/frame.h"
#include "screens/overlay_sheet.h"
#include "shell/button_texts.h"
#include "shell/drawer_menu.h"
#include "shell/navigation.h"
#include "shell/splash_page.h"
#include "shell_harness.h"
#include "texts/language_choice.h"
#include "texts/text_table.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace talso;
using shell::testing::ShellHarness;
using texts::LanguageChoice;

namespace {

shell::Navigation& navigationOf(ShellHarness& harness) {
    return *harness.window().navigation();
}

// A finger's tap on a drawer row: scrolled into view first, as a user would, and once the list
// has come to rest.
bool tapInDrawer(ShellHarness& harness, const char* name) {
    // The result is false when the row is missing or the list never rests. True says only that the
    // click was delivered, so callers check its effect themselves.
    auto* row = harness.find<QWidget>(name);
    if (!row)
        return false;
    shell::Navigation& nav = navigationOf(harness);
    nav.menu()->listBoxMenu->ensureWidgetVisible(row, 0, 0);
    // A click while menuScrolling is 1 chooses nothing, and bringing the row into view may itself
    // have started the scrolling.
    if (!QTest::qWaitFor([&] { return nav.state().menuScrolling == 0; }))
        return false;
    QTest::mouseClick(row, Qt::LeftButton);
    // The tap can unfold a group or move the drawer; settling here lets the next tap start from
    // rest.
    shell::testing::settleDrawer(nav);
    return true;
}

void openDrawer(ShellHarness& harness) {
    QTest::mouseClick(harness.find<QWidget>("Image_main_menu"), Qt::LeftButton);
    shell::testing::settleDrawer(navigationOf(harness));
}

// Drawer, language group, the language's row.
bool chooseInDrawer(ShellHarness& harness, const char* row) {
    openDrawer(harness);
    // The group has to be unfolded before its rows can be tapped, and the second tap is skipped if
    // the first one fails.
    return tapInDrawer(harness, "Rectangle_m_Language") && tapInDrawer(harness, row);
}

QString title(ShellHarness& harness) {
    return harness.find<QLabel>("Label_Top_location")->text();
}

} // namespace

// Run with LANG=pl_PL: "System" means Polish here.
class LanguageMenuTest : public QObject {
    Q_OBJECT
private slots:
    void drawerChoice_changesEveryTextAtOnce_data();
    void drawerChoice_changesEveryTextAtOnce();
    void drawerChoice_survivesARestartOfTheWindow();
    void systemChoice_followsLang();
    void tapWhileTheDrawerStillMoves_choosesNothing();
    void drawerChoice_keepsTheValuesTheFanGave();
};

void LanguageMenuTest::drawerChoice_changesEveryTextAtOnce_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("row");
    QTest::newRow("German") << int(texts::LanguageGerman) << "Rectangle_m_Language_de";
    QTest::newRow("Chinese") << int(texts::LanguageChinese) << "Rectangle_m_Language_zh";
}

void LanguageMenuTest::drawerChoice_changesEveryTextAtOnce() {
    QFETCH(int, language);
    QFETCH(QString, row);
    // The table holds each text as a run of languages, so a text's first index plus this column
    // gives its translation: 42 starts the run for "Sensors", and 42 + 5 is its Danish entry.
    const auto column = static_cast<std::uint8_t>(language);
    // What a window started in that language shows.
    std::map<QString, QString> expected;
    {
        // The language is set before the window opens, so these texts come from building the
        // window and not from switching it. The block ends this harness before the one under test
        // is made.
        ShellHarness reference;
        texts::setLanguageIndex(column);
        expected = shell::testing::namedTexts(reference.openWindow());
    }
    ShellHarness harness;
    // The help message at the end is looked for as an OverlaySheet in the window, so it must
    // really open there.
    harness.realDialogs = true;
    shell::MainWindow& window = harness.openWindow();
    // Taken before the choice, to show at the end that choosing a language leaves this file byte
    // for byte the same.
    const QByteArray fans = harness.settingsFile();
    shell::testing::settleDrawer(navigationOf(harness));
    openDrawer(harness);
    QVERIFY(tapInDrawer(harness, "Rectangle_m_Settings"));
    QVERIFY(tapInDrawer(harness, "Rectangle_m_Sensors"));
    // Also proves that the window under test starts in English, although the reference window was
    // built in another language. Being away from the home page lets the title check below tell a
    // kept page from a return to home.
    QCOMPARE(title(harness), QString("Sensors"));

    QVERIFY(chooseInDrawer(harness, qPrintable(row)));
    QCOMPARE(int(texts::languageIndex()), language);
    // The page in view keeps its title, now in the new language.
    QCOMPARE(title(harness), texts::TextTable[42 + column]);
    QCOMPARE(harness.find<QLabel>("Label_m_Language")->text(),
             language == texts::LanguageGerman ? QString("Sprache") : QString("语言"));
    const QString tick = "Image_m_Language_" + texts::languageCode(column) + "_tick";
    // isHidden() reads the widget's own flag, so the tick can be checked even when the drawer
    // around it is out of view.
    QVERIFY(!window.findChild<QWidget*>(tick)->isHidden());
    QVERIFY(harness.find<QWidget>("Image_m_Language_system_tick")->isHidden());
    // Every other text of every page, the drawer and the dialogs built in is as at a start in
    // that language.
    const std::map<QString, QString> shown = shell::testing::namedTexts(window);
    // Differences are gathered so that one failure lists them all. The top title is left out
    // because the reference window stands on the home page and this one on Sensors; keys that this
    // window lacks are passed over.
    QStringList different;
    for (const auto& [key, text] : expected)
        if (key != "Label_Top_location.text" && shown.count(key) && shown.at(key) != text)
            different << key + ": \"" + shown.at(key) + "\" instead of \"" + text + "\"";
    QVERIFY2(different.isEmpty(), qPrintable(different.join('\n')));

    // A message opened afterwards speaks the new language, buttons included.
    QTest::mouseClick(harness.find<QWidget>("Image_External_switch_help"), Qt::LeftButton);
    auto* sheet = window.findChild<screens::OverlaySheet*>();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->findChild<QLabel*>("OverlaySheet_text")->text(),
             texts::TextTable[518 + column]);
    QCOMPARE(sheet->findChild<QPushButton*>("OverlaySheet_ok")->text(),
             shell::buttonText(shell::StandardButton::Ok, column));

    // Kept outside the list of fans, which stays as it was.
    QCOMPARE(texts::storedLanguageChoice(), LanguageChoice{column});
    QCOMPARE(harness.settingsFile(), fans);
    QVERIFY(!texts::preferencesPath().endsWith("Welo config.ini"));
}

void LanguageMenuTest::drawerChoice_survivesARestartOfTheWindow() {
    ShellHarness harness;
    harness.openWindow();
    shell::testing::settleDrawer(navigationOf(harness));
    QVERIFY(chooseInDrawer(harness, "Rectangle_m_Language_da"));
    QCOMPARE(title(harness), QString("Hjem"));
    harness.closeWindow();

    // The next start, from the splash page on.
    texts::setLanguageIndex(texts::LanguageEnglish);
    {
        // Building the splash page is what loads the stored choice. The index was just set to
        // English, so Danish can only come from the store.
        shell::SplashPage splash;
        QCOMPARE(int(texts::languageIndex()), int(texts::LanguageDanish));
    }
    harness.openWindow();
    QCOMPARE(title(harness), QString("Hjem"));
    QCOMPARE(harness.find<QLabel>("Label_m_Sensors")->text(), texts::TextTable[42 + 5]);
    QVERIFY(!harness.find<QWidget>("Image_m_Language_da_tick")->isHidden());
}

void LanguageMenuTest::systemChoice_followsLang() {
    ShellHarness harness;
    // No splash page runs before this window opens, so the stored choice and the index are both
    // set by hand to agree.
    QVERIFY(texts::storeLanguageChoice(LanguageChoice{texts::LanguageGerman}));
    texts::setLanguageIndex(texts::LanguageGerman);
    harness.openWindow();
    QCOMPARE(title(harness), QString("Startseite"));
    shell::testing::settleDrawer(navigationOf(harness));
    QVERIFY(chooseInDrawer(harness, "Rectangle_m_Language_system"));
    QCOMPARE(int(texts::languageIndex()), int(texts::LanguagePolish));
    QCOMPARE(title(harness), QString("Strona główna"));
    QCOMPARE(harness.find<QLabel>("Label_m_Language_system")->text(), QString("Język systemu"));
    // Following the system is kept as the absence of a choice, not as the language that was found,
    // so a later start looks at the system again.
    QCOMPARE(texts::storedLanguageChoice(), std::nullopt);
    harness.closeWindow();
    texts::setLanguageIndex(texts::LanguageEnglish);
    shell::SplashPage splash;
    QCOMPARE(int(texts::languageIndex()), int(texts::LanguagePolish));
}

void LanguageMenuTest::tapWhileTheDrawerStillMoves_choosesNothing() {
    ShellHarness harness;
    harness.openWindow();
    shell::Navigation& nav = navigationOf(harness);
    shell::testing::settleDrawer(nav);
    openDrawer(harness);
    QVERIFY(tapInDrawer(harness, "Rectangle_m_Language"));
    // The unfolded group scrolls into view, down to its last row.
    QScrollBar* bar = nav.menu()->listBoxMenu->verticalScrollBar();
    // The bar must have room and stand at its end: one step back is then a real change of value,
    // and only a real change sets the list scrolling.
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QTRY_COMPARE(nav.state().menuScrolling, 0);
    // The finger that scrolls the list lifts on a row.
    bar->setValue(bar->value() - 1);
    // Compared without waiting, since letting events run could bring the list to rest before the
    // tap below.
    QCOMPARE(nav.state().menuScrolling, 1);
    // Clicked directly, because tapInDrawer would wait for the list to rest and miss the case
    // under test.
    QTest::mouseClick(harness.find<QWidget>("Rectangle_m_Language_uk"), Qt::LeftButton);
    QCOMPARE(int(texts::languageIndex()), int(texts::LanguageEnglish));
    QCOMPARE(texts::storedLanguageChoice(), std::nullopt);
    // Once the list rests, the same tap chooses.
    QTRY_COMPARE(nav.state().menuScrolling, 0);
    QTest::mouseClick(harness.find<QWidget>("Rectangle_m_Language_uk"), Qt::LeftButton);
    QCOMPARE(int(texts::languageIndex()), int(texts::LanguageUkrainian));
}

void LanguageMenuTest::drawerChoice_keepsTheValuesTheFanGave() {
    ShellHarness harness;
    harness.startFan("127.0.0.1", std::string(protocol::kDefaultDeviceId));
    shell::MainWindow& window = harness.openWindow();
    shell::testing::settleDrawer(navigationOf(harness));
    auto* speed = harness.find<QLabel>("Label_Speed_RPM");
    // The label shows 0 RPM until the fan's first values arrive, so a linked fan alone is not
    // enough to read it.
    QTRY_VERIFY(window.link().status().linkUp == 1 && speed->text() != "Current speed: 0 RPM");
    // Split at spaces, "Current speed: 1000 RPM" has the number as its third field, counted from 0
    // as field 2.
    const QString rpm = speed->text().section(' ', 2, 2);
    openDrawer(harness);
    QVERIFY(tapInDrawer(harness, "Rectangle_m_Engineer_firmware"));
    auto* version = harness.find<QLabel>("Label_Firmware_Version");
    QTRY_VERIFY(!version->text().endsWith("--"));
    // Keeps everything after the first ": ", so that the same value can be looked for behind the
    // German caption.
    const QString firmware = version->text().section(": ", 1);

    // No reply comes between the tap and the checks: the values are the ones already shown.
    QVERIFY(chooseInDrawer(harness, "Rectangle_m_Language_de"));
    QCOMPARE(speed->text(), "Aktuelle Drehzahl: " + rpm + " U/min");
    QCOMPARE(version->text(), texts::TextTable[7 + texts::LanguageGerman] + ": " + firmware);
    QCOMPARE(title(harness), texts::TextTable[0 + texts::LanguageGerman]);
}

QTEST_MAIN(LanguageMenuTest)
#include "language_menu_test.moc"
