#include "shell/main_window.h"
#include "shell/splash_page.h"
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
    void systemLocale_choosesTheTextsOfTheWindow();
};

void StartupLanguageTest::systemLocale_choosesTheTextsOfTheWindow() {
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents.path().toUtf8());
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    qputenv("TALSO_FAN_PORT", "9");
    const int expected = qEnvironmentVariableIntValue("TALSO_TEST_LANGUAGE_INDEX");

    shell::SplashPage splash; // chooses the language, as at start-up
    QCOMPARE(int(texts::languageIndex()), expected);
    shell::MainWindow window;
    const QString title = window.findChild<QLabel*>("Label_Top_location")->text();
    QCOMPARE(title, texts::TextTable[28 + expected]);
    QVERIFY(title != texts::TextTable[28 + texts::LanguageEnglish]);
    QCOMPARE(window.findChild<QLabel*>("Label_Speed_RPM")->text(),
             texts::TextTable[119 + expected] + ": 0 " + texts::TextTable[595 + expected]);
    // The modes page keeps its fixed English words in every language.
    QCOMPARE(window.findChild<QLabel*>("Label_24_hours_mode")->text(), QString("24 hours"));
    QCOMPARE(window.findChild<QLabel*>("Label_Boost_speed")->text(), QString("Max"));
}

QTEST_MAIN(StartupLanguageTest)
#include "startup_language_test.moc"
