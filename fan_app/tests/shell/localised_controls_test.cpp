#include "shell/wifi_setup_page.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <map>

using namespace talso;
using shell::testing::ShellHarness;

namespace {

// Every named label and button of the window by object name, with the text it shows.
std::multimap<QString, QString> shownTexts(QWidget& window) {
    std::multimap<QString, QString> texts;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (!label->objectName().isEmpty())
            texts.emplace(label->objectName(), label->text());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty())
            texts.emplace(button->objectName(), button->text());
    return texts;
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

// The languages whose table leaves entries empty: no control may be blank where the English
// window shows a text.
class LocalisedControlsTest : public QObject {
    Q_OBJECT
private slots:
    void noControlIsBlankWhereEnglishHasAText_data();
    void noControlIsBlankWhereEnglishHasAText();
    void applyQuestionIsNeverBlank_data();
    void applyQuestionIsNeverBlank();
};

void LocalisedControlsTest::noControlIsBlankWhereEnglishHasAText_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("Russian") << int(texts::LanguageRussian);
    QTest::newRow("Chinese") << int(texts::LanguageChinese);
    QTest::newRow("Ukrainian") << int(texts::LanguageUkrainian);
    QTest::newRow("German") << int(texts::LanguageGerman);
    QTest::newRow("Danish") << int(texts::LanguageDanish);
    QTest::newRow("Polish") << int(texts::LanguagePolish);
}

void LocalisedControlsTest::noControlIsBlankWhereEnglishHasAText() {
    QFETCH(int, language);
    std::multimap<QString, QString> english;
    {
        ShellHarness harness;
        english = shownTexts(harness.openWindow());
    }
    ShellHarness harness;
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    const std::multimap<QString, QString> shown = shownTexts(harness.openWindow());
    QStringList blank;
    for (const auto& [name, text] : shown) {
        const auto inEnglish = english.find(name);
        if (isBlank(text) && inEnglish != english.end() && !isBlank(inEnglish->second))
            blank << name;
    }
    texts::setLanguageIndex(texts::LanguageEnglish);
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(' ')));
    // The controls this language's table leaves untranslated show the English text.
    const QStringList untranslated = {"Label_Silent_mode",
                                      "Label_Silent_mode_period",
                                      "RadioButton_Humidity_sensor_disable",
                                      "RadioButton_Humidity_sensor_auto",
                                      "RadioButton_Humidity_sensor_manual",
                                      "Label_Restore_to_factory"};
    for (const QString& name : untranslated) {
        const auto found = shown.find(name);
        QVERIFY2(found != shown.end(), qPrintable(name));
        QVERIFY2(!isBlank(found->second), qPrintable(name));
    }
}

void LocalisedControlsTest::applyQuestionIsNeverBlank_data() {
    noControlIsBlankWhereEnglishHasAText_data();
}

void LocalisedControlsTest::applyQuestionIsNeverBlank() {
    QFETCH(int, language);
    ShellHarness harness;
    texts::setLanguageIndex(static_cast<std::uint8_t>(language));
    harness.answerYes = false;
    harness.openWindow();
    harness.showPage(harness.window().wifi());
    QTest::keyClicks(harness.window().wifi()->editWifiPassword, "12345678");
    QTest::mouseClick(harness.find<QWidget>("Rectangle_Setup_step_3_Apply"), Qt::LeftButton);
    texts::setLanguageIndex(texts::LanguageEnglish);
    QCOMPARE(harness.questions.size(), 1);
    QVERIFY(!isBlank(harness.questions.front()));
}

QTEST_MAIN(LocalisedControlsTest)
#include "localised_controls_test.moc"
