/*
 * Builds the splash page and then the main window under a given system locale and compares the
 * window's labels with the expected language. The language index is shared global state: each test
 * first sets it to English, so the expected index has to come from the SplashPage constructor. The
 * window is built after the splash, and its labels are read straight after construction. The
 * stored preference is shared too, so the tests remove its file around their own use of it.
 */
#include "shell/label_texts.h"
#include "shell/main_window.h"
#include "shell/splash_page.h"
#include "texts/language_choice.h"
#include "texts/text_table.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace talso;

// Run once per language: the test's environment sets LANG / LC_ALL and names the column
// it expects in TALSO_TEST_LANGUAGE_INDEX.
class StartupLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void systemLocale_choosesTheTextsOfTheWindow_data();
    void systemLocale_choosesTheTextsOfTheWindow();
    void storedChoice_winsOverTheSystemLocale();

private:
    QTemporaryDir documents_;
    QTemporaryDir config_;
};

void StartupLanguageTest::initTestCase() {
    QVERIFY(documents_.isValid());
    QVERIFY(config_.isValid());
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents_.path().toUtf8());
    qputenv("TALSO_FAN_CONFIG_DIR", config_.path().toUtf8());
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    qputenv("TALSO_FAN_PORT", "9");
}

void StartupLanguageTest::systemLocale_choosesTheTextsOfTheWindow_data() {
    QTest::addColumn<bool>("storeSystem");
    QTest::newRow("nothing stored") << false;
    QTest::newRow("System chosen in the drawer") << true;
}

void StartupLanguageTest::systemLocale_choosesTheTextsOfTheWindow() {
    QFETCH(bool, storeSystem);
    // A choice left by an earlier row would otherwise decide the language.
    QFile::remove(texts::preferencesPath());
    // An empty choice is stored explicitly here; it has to give the same result as having no file.
    if (storeSystem)
        QVERIFY(texts::storeLanguageChoice(std::nullopt));
    texts::setLanguageIndex(texts::LanguageEnglish);
    const int expected = qEnvironmentVariableIntValue("TALSO_TEST_LANGUAGE_INDEX");

    shell::SplashPage splash; // chooses the language, as at start-up
    QCOMPARE(int(texts::languageIndex()), expected);
    shell::MainWindow window;
    const QString title = window.findChild<QLabel*>("Label_Top_location")->text();
    // The languages of one text lie next to each other in the table: 28 is the start of this text,
    // and with an expected index of 2 the title must equal entry 30.
    QCOMPARE(title, texts::TextTable[28 + expected]);
    // Without this a locale that was never looked at could pass, because the index was set to
    // English above.
    QVERIFY(title != texts::TextTable[28 + texts::LanguageEnglish]);
    QCOMPARE(window.findChild<QLabel*>("Label_Speed_RPM")->text(),
             texts::TextTable[119 + expected] + ": 0 " + texts::TextTable[595 + expected]);
    // The modes page's three words are the language's own too.
    QCOMPARE(window.findChild<QLabel*>("Label_24_hours_mode")->text(),
             texts::TextTable[161 + expected]);
    QCOMPARE(window.findChild<QLabel*>("Label_Motion_light_speed")->text(),
             shell::labelText(shell::LabelText::SilentSpeed, std::uint8_t(expected)));
    QCOMPARE(window.findChild<QLabel*>("Label_Boost_speed")->text(),
             shell::labelText(shell::LabelText::MaxSpeed, std::uint8_t(expected)));
    QVERIFY(window.findChild<QLabel*>("Label_Boost_speed")->text() != "Max");
}

void StartupLanguageTest::storedChoice_winsOverTheSystemLocale() {
    QVERIFY(texts::storeLanguageChoice(texts::LanguageChoice{texts::LanguageDanish}));
    texts::setLanguageIndex(texts::LanguageEnglish);
    shell::SplashPage splash;
    QCOMPARE(int(texts::languageIndex()), int(texts::LanguageDanish));
    shell::MainWindow window;
    QCOMPARE(window.findChild<QLabel*>("Label_Top_location")->text(), QString("Hjem"));
    QFile::remove(texts::preferencesPath());
}

QTEST_MAIN(StartupLanguageTest)
#include "startup_language_test.moc"
