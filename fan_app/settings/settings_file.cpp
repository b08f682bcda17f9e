#include "settings/connection_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

namespace talso::settings {
namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");
constexpr QByteArrayView LineEnd("\r\n");
constexpr auto ParametersSection = "Parameters";
constexpr auto ChosenKey = "Chosen number of connection";
constexpr auto AmountKey = "Amount of connections";
constexpr auto NameKey = "Name of connection";
constexpr auto DeviceIdKey = "Device ID";

// A hand-edited amount or section number may be huge: only this many empty items are made beyond
// the numbered sections the file really has, so a wrong number cannot exhaust memory or freeze
// the start-up.
constexpr int MaxEmptyItemsBeyondSections = 100;
// Anything past this is not a settings file; the rest is ignored.
constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
// Damaged originals kept beside the file; an older one is never overwritten.
constexpr int MaxBackups = 20;

using Section = QHash<QString, QString>;

// The file may have been saved by an editor: UTF-8 with or without BOM, UTF-16 or UTF-32 with
// BOM, else Latin-1 rather than dropping the names that are not valid UTF-8.
QString decodeSettingsText(QByteArrayView bytes) {
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Section and key names compare without regard to case; the first occurrence of a duplicated
// section or key wins.
class IniImage {
public:
    explicit IniImage(QByteArrayView bytes) {
        const QString text = decodeSettingsText(bytes);
        Section* current = nullptr;
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = start;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            current = readLine(QStringView(text).sliced(start, end - start).trimmed(), current);
            if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
                ++end;
            start = end + 1;
        }
    }

    QString value(const QString& section, const char* key) const {
        const auto found = sections_.constFind(section.toLower());
        if (found == sections_.constEnd())
            return {};
        return found->value(QString::fromLatin1(key).toLower());
    }

    int numberedSections() const { return numberedSections_; }

private:
    Section* readLine(QStringView line, Section* current) {
        if (line.isEmpty() || line.startsWith(u';'))
            return current;
        if (line.startsWith(u'[')) {
            qsizetype close = line.indexOf(u']');
            if (close < 0)
                close = line.size();
            const QString name = line.sliced(1, close - 1).trimmed().toString().toLower();
            noteNumbered(name);
            if (sections_.contains(name))
                return &ignored_;
            return &sections_[name];
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current == nullptr || current == &ignored_ || equals < 0)
            return current;
        const QString key = line.first(equals).trimmed().toString().toLower();
        if (!current->contains(key))
            current->insert(key, line.sliced(equals + 1).trimmed().toString());
        return current;
    }

    void noteNumbered(const QString& name) {
        bool ok = false;
        const int number = name.toInt(&ok);
        if (ok && number > 0 && QString::number(number) == name && !sections_.contains(name))
            ++numberedSections_;
    }

    QHash<QString, Section> sections_;
    Section ignored_;
    int numberedSections_ = 0;
};

int readInteger(const IniImage& ini, const char* key) {
    bool ok = false;
    const int number = ini.value(QString::fromLatin1(ParametersSection), key).toInt(&ok);
    return ok ? number : 0;
}

// A line break inside a value would split it into lines of its own.
QByteArray oneLine(const QString& value) {
    QString line = value;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line.toUtf8();
}

void writeSection(QByteArray& out, QByteArrayView name) {
    out.append('[').append(name).append(']').append(LineEnd);
}

void writeKey(QByteArray& out, const char* key, QByteArrayView value) {
    out.append(key).append('=').append(value).append(LineEnd);
}

// Unbuffered, so a full disk fails the write itself instead of a flush whose failure would
// let an empty or cut file be renamed over the good one.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QByteArray serializeConnectionList(const ConnectionList& list, int chosen) {
    QByteArray out(Bom.data(), Bom.size());
    writeSection(out, ParametersSection);
    writeKey(out, ChosenKey, QByteArray::number(chosen == -1 ? list.selected() : chosen));
    writeKey(out, AmountKey, QByteArray::number(list.count()));
    out.append(LineEnd);
    for (int i = 1; i < list.count(); ++i) {
        writeSection(out, QByteArray::number(i));
        writeKey(out, NameKey, oneLine(list.name(i)));
        writeKey(out, DeviceIdKey, oneLine(list.deviceId(i)));
        out.append(LineEnd);
    }
    return out;
}

ConnectionList parseConnectionList(QByteArrayView bytes) {
    const IniImage ini(bytes);
    const int amount = readInteger(ini, AmountKey);
    const int limit = ini.numberedSections() + MaxEmptyItemsBeyondSections;
    const int userItems = std::clamp(amount - 1, 0, limit);
    ConnectionList list;
    for (int i = 1; i <= userItems; ++i) {
        const QString section = QString::number(i);
        list.append({ini.value(section, NameKey), ini.value(section, DeviceIdKey)});
    }
    list.select(readInteger(ini, ChosenKey));
    return list;
}

QString documentsDirectory() {
    const QString overridden = qEnvironmentVariable("TALSO_FAN_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString settingsFilePath() {
    const QString directory = documentsDirectory();
    if (directory.isEmpty())
        return {};
    return QDir(directory).filePath(QString::fromLatin1(SettingsFileName));
}

LoadResult loadConnectionList(const QString& path) {
    LoadResult result;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = LoadStatus::Unreadable;
        result.readInFull = false;
        result.problem = file.errorString();
        return result;
    }
    const QByteArray bytes = file.read(MaxFileBytes);
    result.list = parseConnectionList(bytes);
    result.status =
        file.error() == QFileDevice::NoError ? LoadStatus::Loaded : LoadStatus::Unreadable;
    if (result.status == LoadStatus::Unreadable)
        result.problem = file.errorString();
    // Anything the list cannot write back the same way was not read in full.
    result.readInFull = result.status == LoadStatus::Loaded &&
                        (bytes.isEmpty() || bytes == serializeConnectionList(result.list)) &&
                        file.atEnd();
    return result;
}

int removeInterruptedSaves(const QString& path) {
    if (path.isEmpty())
        return 0;
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // QTemporaryFile's name: the target's, a dot and six random ASCII letters.
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z]{6}")));
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names)
        if (temporary.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            ++removed;
    return removed;
}

QString keepOriginalBeside(const QString& path) {
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = original.readAll();
    if (original.error() != QFileDevice::NoError)
        return {};
    for (int n = 1; n <= MaxBackups; ++n) {
        const QString backup =
            path + QStringLiteral(".bak") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        QFile existing(backup);
        if (existing.exists()) {
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
                return backup;
            continue;
        }
        return writeWhole(backup, bytes) ? backup : QString();
    }
    return {};
}

bool saveConnectionList(const ConnectionList& list, int chosen, const QString& path) {
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return writeWhole(path, serializeConnectionList(list, chosen));
}

} // namespace talso::settings
