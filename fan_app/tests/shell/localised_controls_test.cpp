#include "shell/button_texts.h"
#include "shell/label_texts.h"
#include "shell/wifi_setup_page.h"
#include "shell_harness.h"
#include "texts/text_table.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <set>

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

// What may read the same as in English: words every language keeps as they are, the units,
// and the few words a language shares with English on purpose.
const QStringList kKeptEverywhere = {"BOOST", "Wi-Fi", "ID", "FAN", "TALSO"};
const QStringList kUnits = {"%", QStringLiteral("\u00B0C"), QStringLiteral("\u00BA\u0421")};
const std::map<std::uint8_t, QStringList> kSharedWithEnglish = {
    {texts::LanguageGerman, {"Firmware", "Name", "Client", "Version", "OK"}},
    {texts::LanguageDanish, {"Firmware", "MENU", "min", "Version", "OK"}},
    {texts::LanguagePolish, {"MENU", "min", "OK"}},
};

// True when the text is the English one and keeps letters once the kept words, fan IDs and
// units are taken out.
bool readsAsEnglish(const QString& text, const QString& english, std::uint8_t language) {
    if (language == texts::LanguageEnglish || text != english)
        return false;
    QStringList kept = kKeptEverywhere;
    if (const auto shared = kSharedWithEnglish.find(language); shared != kSharedWithEnglish.end())
        kept += shared->second;
    QString rest = text;
    for (const QString& unit : kUnits)
        rest.remove(unit);
    // The language menu names each language in its own words, the same in every language.
    for (std::uint8_t other = 0; other < texts::LanguageCount; ++other)
        rest.remove(shell::languageName(other));
    for (const QString& word : kept)
        rest.remove(QRegularExpression("\\b" + QRegularExpression::escape(word) + "\\b"));
    rest.remove(QRegularExpression("\\b(DEFAULT_DEVICEID|[0-9A-F]{16})\\b"));
    return rest.contains(QRegularExpression("\\p{L}"));
}

// Messages no code shows, empty in every language.
const std::set<int> kShownByNoCode = {182, 196, 546, 553, 560, 588};

// Every text the window can show from its own small tables, in one language.
QStringList ownWords(std::uint8_t language) {
    QStringList words;
    for (auto button : {shell::StandardButton::Ok, shell::StandardButton::Cancel,
                        shell::StandardButton::Yes, shell::StandardButton::No})
        words << shell::buttonText(button, language);
    for (auto icon : {shell::IconName::Back, shell::IconName::Search, shell::IconName::Edit,
                      shell::IconName::Delete, shell::IconName::Power, shell::IconName::Help})
        words << shell::iconText(icon, language);
    for (auto label : {shell::LabelText::SilentSpeed, shell::LabelText::MaxSpeed,
                       shell::LabelText::LanguageMenu, shell::LabelText::SystemLanguage})
        words << shell::labelText(label, language);
    return words;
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
    void everyTextTheCodeCanShowIsInTheLanguage_data();
    void everyTextTheCodeCanShowIsInTheLanguage();
    void noNamedControlReadsAsEnglish_data();
    void noNamedControlReadsAsEnglish();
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

void LocalisedControlsTest::everyTextTheCodeCanShowIsInTheLanguage_data() {
    noControlIsBlankWhereEnglishHasAText_data();
    QTest::newRow("English") << int(texts::LanguageEnglish);
}

// Every message and word, whether a control, a dialog or a picker shows it: the language's own
// entry (no fall-back to English), and not the English text.
void LocalisedControlsTest::everyTextTheCodeCanShowIsInTheLanguage() {
    QFETCH(int, language);
    const auto column = static_cast<std::uint8_t>(language);
    QStringList wrong;
    for (int k = 0; k < texts::TextTableSize; k += texts::LanguageCount) {
        if (kShownByNoCode.contains(k))
            continue;
        const QString own = texts::TextTable[k + column];
        if (isBlank(own) ||
            readsAsEnglish(own, texts::TextTable[k + texts::LanguageEnglish], column))
            wrong << QString::number(k) + ": \"" + own + "\"";
    }
    const QStringList words = ownWords(column);
    const QStringList english = ownWords(texts::LanguageEnglish);
    for (int i = 0; i < words.size(); ++i)
        if (isBlank(words[i]) || readsAsEnglish(words[i], english[i], column))
            wrong << "own word " + english[i] + ": \"" + words[i] + "\"";
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void LocalisedControlsTest::noNamedControlReadsAsEnglish_data() {
    noControlIsBlankWhereEnglishHasAText_data();
}

// Texts, prompts and screen-reader names of every named widget on every page, against the
// English window's.
void LocalisedControlsTest::noNamedControlReadsAsEnglish() {
    QFETCH(int, language);
    const auto column = static_cast<std::uint8_t>(language);
    std::map<QString, QString> english;
    {
        ShellHarness harness;
        english = shell::testing::namedTexts(harness.openWindow());
    }
    ShellHarness harness;
    texts::setLanguageIndex(column);
    const std::map<QString, QString> shown = shell::testing::namedTexts(harness.openWindow());
    texts::setLanguageIndex(texts::LanguageEnglish);
    QStringList wrong;
    for (const auto& [key, inEnglish] : english) {
        if (isBlank(inEnglish))
            continue;
        const auto found = shown.find(key);
        const QString text = found == shown.end() ? QString() : found->second;
        if (isBlank(text) || readsAsEnglish(text, inEnglish, column))
            wrong << key + ": \"" + text + "\"";
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

QTEST_MAIN(LocalisedControlsTest)
#include "localised_controls_test.moc"
