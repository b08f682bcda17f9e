/*
 * Keeps the user's language choice in an INI preferences file and turns it into a column of the
 * text tables. At start-up the stored code is read, resolved to a column with the system locale as
 * fallback, and published through setLanguageIndex(). Storing a choice only writes the file: the
 * running language changes when setLanguageIndex() is called separately.
 */
#include "texts/language_choice.h"

#include "texts/text_table.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

namespace talso::texts {

namespace {

const QString kLanguageKey = QStringLiteral("Window/language");
const QString kSystem = QStringLiteral("system");

} // namespace

QString preferencesPath() {
    QString folder = qEnvironmentVariable("TALSO_FAN_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("talso-fan.conf"));
}

LanguageChoice storedLanguageChoice() {
    const QSettings preferences(preferencesPath(), QSettings::IniFormat);
    const QString code = preferences.value(kLanguageKey).toString();
    // An unknown code also gives the English column, so the result is turned back into a code and
    // compared: "DE" gives 4 and matches "de", while "fr" gives 1, whose code "en" differs, and
    // counts as no choice.
    const std::uint8_t language = languageIndexForCode(code);
    // Anything but one of the seven codes ("system" included) follows the system.
    if (code.compare(languageCode(language), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return language;
}

bool storeLanguageChoice(LanguageChoice choice) {
    // QSettings does not make a missing folder itself.
    QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
    QSettings preferences(preferencesPath(), QSettings::IniFormat);
    preferences.setValue(kLanguageKey, choice ? QString(languageCode(*choice)) : kSystem);
    // QSettings delays its writes, so sync() must come before status() for a write failure to show
    // in the result.
    preferences.sync();
    return preferences.status() == QSettings::NoError;
}

std::uint8_t languageForChoice(LanguageChoice choice) {
    return choice && *choice < LanguageCount ? *choice : languageIndexForLocale(QLocale::system());
}

std::uint8_t chooseStartupLanguage() {
    const std::uint8_t language = languageForChoice(storedLanguageChoice());
    setLanguageIndex(language);
    return language;
}

} // namespace talso::texts
