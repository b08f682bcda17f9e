/*
 * Checks that a language choice is kept in a preferences file and decides the start-up language,
 * with nullopt meaning that the system's language is followed. The fixture points
 * TALSO_FAN_CONFIG_DIR into a temporary folder; tests store a choice, or write raw text, and read
 * it back. The variable and the language index are shared by the whole process, so TearDown resets
 * both.
 */
#include "texts/language_choice.h"
#include "texts/text_table.h"

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talso::texts {
namespace {

class LanguageChoiceFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // A folder that does not exist yet, as on a first start.
        qputenv("TALSO_FAN_CONFIG_DIR", folder_.filePath("config/nested").toUtf8());
    }
    void TearDown() override {
        qunsetenv("TALSO_FAN_CONFIG_DIR");
        setLanguageIndex(LanguageEnglish);
    }
    // Goes around storeLanguageChoice to plant arbitrary text. QSettings writes the file when it
    // is destroyed at the closing brace, before the test reads it.
    void writeRaw(const QString& value) const {
        QSettings preferences(preferencesPath(), QSettings::IniFormat);
        preferences.setValue("Window/language", value);
    }

    QTemporaryDir folder_;
};

TEST_F(LanguageChoiceFile, LivesInTheConfigFolderTheEnvironmentNames) {
    EXPECT_EQ(preferencesPath(), folder_.filePath("config/nested/talso-fan.conf"));
    qunsetenv("TALSO_FAN_CONFIG_DIR");
    EXPECT_FALSE(preferencesPath().startsWith(folder_.path()));
    EXPECT_TRUE(preferencesPath().endsWith("/talso-fan.conf"));
}

TEST_F(LanguageChoiceFile, NothingStoredMeansSystem) {
    EXPECT_EQ(storedLanguageChoice(), std::nullopt);
    EXPECT_EQ(languageForChoice(std::nullopt), languageIndexForLocale(QLocale::system()));
    // Asking for the choice must not create the file.
    EXPECT_FALSE(QFile::exists(preferencesPath()));
}

TEST_F(LanguageChoiceFile, EveryChoiceComesBackAsStored) {
    for (int language = 0; language < LanguageCount; ++language) {
        const LanguageChoice choice = static_cast<std::uint8_t>(language);
        ASSERT_TRUE(storeLanguageChoice(choice));
        EXPECT_EQ(storedLanguageChoice(), choice);
        EXPECT_EQ(chooseStartupLanguage(), language);
        EXPECT_EQ(languageIndex(), language);
    }
    // Stored after the languages, so it has to replace one and cannot pass merely because the file
    // is empty.
    ASSERT_TRUE(storeLanguageChoice(std::nullopt));
    EXPECT_EQ(storedLanguageChoice(), std::nullopt);
    EXPECT_EQ(chooseStartupLanguage(), languageIndexForLocale(QLocale::system()));
    // Readable by hand: the code of the language, or "system".
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("language=system"));
}

TEST_F(LanguageChoiceFile, AValueThatNamesNoLanguageOfTheTableFollowsTheSystem) {
    for (const char* value : {"fr", "", "english", "7", "system"}) {
        writeRaw(QString::fromLatin1(value));
        EXPECT_EQ(storedLanguageChoice(), std::nullopt) << value;
    }
    // Codes are matched without regard to case.
    writeRaw("DA");
    EXPECT_EQ(storedLanguageChoice(), LanguageChoice{LanguageDanish});
}

TEST_F(LanguageChoiceFile, AFolderThatCannotBeMadeFailsTheStoreAndKeepsTheSystem) {
    // A plain file where the folder should be, as a read-only or broken home gives.
    QFile blocker(folder_.filePath("config"));
    // With a plain file named config, the folder config/nested cannot be created.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(storeLanguageChoice(LanguageChoice{LanguageGerman}));
    EXPECT_EQ(storedLanguageChoice(), std::nullopt);
}

} // namespace
} // namespace talso::texts
