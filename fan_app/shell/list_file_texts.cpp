/*
 * Turns a file path into the message that the fan list in that file cannot be read. The seven
 * texts stand in a table indexed by language; the one-argument form takes the language now in
 * force and passes it to the other.
 */
#include "shell/list_file_texts.h"

#include "texts/text_table.h"

#include <array>
#include <string_view>

namespace talso::shell {

namespace {

// In the text table's column order; %1 is the file.
constexpr std::array<std::u8string_view, texts::LanguageCount> UnreadableList = {
    u8"Не удаётся прочитать список вентиляторов из файла «%1», поэтому изменения не "
    u8"сохраняются. Проверьте права доступа к файлу и повторите попытку.",
    u8"The list of fans in \u201C%1\u201D can\u2019t be read, so changes can\u2019t be saved. "
    u8"Check the file\u2019s permissions and try again.",
    u8"无法读取文件\u201C%"
    u8"1\u201D中的风扇列表，因此无法保存更改。请检查该文件的访问权限，然后重试。",
    u8"Не вдається прочитати список вентиляторів із файлу «%1», тому зміни не зберігаються. "
    u8"Перевірте права доступу до файлу й повторіть спробу.",
    u8"Die Lüfterliste in \u201E%1\u201C kann nicht gelesen werden, daher werden Änderungen "
    u8"nicht gespeichert. Prüfen Sie die Zugriffsrechte der Datei und versuchen Sie es erneut.",
    u8"Listen over ventilatorer i \u00BB%1\u00AB kan ikke læses, så ændringer bliver ikke "
    u8"gemt. Tjek filens adgangsrettigheder, og prøv igen.",
    u8"Nie można odczytać listy wentylatorów z pliku \u201E%1\u201D, więc zmiany nie zostaną "
    u8"zapisane. Sprawdź uprawnienia do pliku i spróbuj ponownie.",
};

} // namespace

QString unreadableListText(const QString& path) {
    return unreadableListText(path, texts::languageIndex());
}

QString unreadableListText(const QString& path, std::uint8_t language) {
    // knownLanguage() runs before the lookup, so an unknown language doesn't index past the table.
    // The path goes in by a single arg() call, so a "%1" within the path itself stays as it is.
    return texts::fromUtf8(UnreadableList[texts::knownLanguage(language)]).arg(path);
}

} // namespace talso::shell
