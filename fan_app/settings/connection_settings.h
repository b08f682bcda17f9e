#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace talso::settings {

inline constexpr int DeviceIdLength = 16;
inline constexpr int MaxConnectionNameLength = 30;
inline constexpr auto DefaultDeviceId = "DEFAULT_DEVICEID";
inline constexpr auto DeviceIdDetailPrefix = "ID: ";
inline constexpr auto SettingsFileName = "Welo config.ini";

struct ConnectionItem {
    QString name;
    QString deviceId;
    bool operator==(const ConnectionItem&) const = default;
};

// The fans the user keeps. Item 0 is the built-in default connection (the fan's own access
// point); it always exists and is never edited or removed. Items 1..count()-1 are user fans in
// list order, which is also their section number in the settings file.
class ConnectionList {
public:
    int count() const { return static_cast<int>(userItems_.size()) + 1; }
    // Item 0 reads as message 329 in the chosen language with DefaultDeviceId.
    ConnectionItem item(int index) const;
    QString name(int index) const { return item(index).name; }
    QString deviceId(int index) const { return item(index).deviceId; }
    // "ID: " followed by the device ID.
    QString detail(int index) const;
    const std::vector<ConnectionItem>& userItems() const { return userItems_; }

    int selected() const { return selected_; }
    // An index that names no item selects item 0.
    void select(int index);

    // Appends a user fan and returns its index; the selection is left alone.
    int append(ConnectionItem item);
    // Replaces a user fan in place; false for item 0 or an index that names no item.
    bool edit(int index, ConnectionItem item);
    // Removes a user fan and selects the item just above it; false for item 0 or an index that
    // names no item.
    bool remove(int index);

    bool operator==(const ConnectionList&) const = default;

private:
    std::vector<ConnectionItem> userItems_;
    int selected_ = 0;
};

// The settings file's bytes: UTF-8 with byte-order mark, CR LF line ends. `chosen` is the item
// number recorded as selected; -1 records list.selected().
QByteArray serializeConnectionList(const ConnectionList& list, int chosen = -1);
// Reads a settings file's bytes, however damaged: what can be read is kept, the rest reads as
// 0 or empty. A chosen number that names no item selects item 0.
ConnectionList parseConnectionList(QByteArrayView bytes);

// TALSO_FAN_DOCUMENTS_DIR when set, otherwise the platform's Documents folder.
QString documentsDirectory();
// documentsDirectory() + "/Welo config.ini".
QString settingsFilePath();

enum class LoadStatus { Loaded, Missing, Unreadable };

struct LoadResult {
    ConnectionList list;
    LoadStatus status = LoadStatus::Missing;
    // False when writing the list back would not give the same bytes: part of the file was not
    // read (a bad amount, sections past it, the size bound) or it was in another encoding.
    bool readInFull = true;
    // Why an existing file could not be read, in the system's words.
    QString problem;
};

// A missing or unreadable file yields the list with item 0 only, item 0 selected.
LoadResult loadConnectionList(const QString& path = settingsFilePath());
// Removes what a save killed half-way left beside the file at `path`: QSaveFile's temporary
// "<name>.XXXXXX" (six letters), written where the file system cannot make unnamed files.
// Returns how many were removed.
int removeInterruptedSaves(const QString& path = settingsFilePath());
// Copies the file at `path` to "<path>.bak" (or ".bak.2", ... when an older, different copy
// is there) and returns the copy's path; empty when it could not be copied.
QString keepOriginalBeside(const QString& path = settingsFilePath());
// Writes the whole file beside the old one and renames it over, so a failed write never loses
// the previous file. False when the file could not be written.
bool saveConnectionList(const ConnectionList& list, int chosen = -1,
                        const QString& path = settingsFilePath());

// The device ID held in an item's detail text: everything after "ID: ".
QString deviceIdFromDetail(const QString& detail);

// Input rules of the add/edit dialog.
struct FilteredText {
    QString text;
    int cursor = 0;
};
// After a keystroke in the ID field: a text longer than 16 characters loses the character just
// before the caret (the one just typed); then every character that is not a hexadecimal digit
// is dropped and the rest is upper-cased. The caret stays after the same kept characters.
FilteredText filterDeviceIdInput(const QString& text, int cursor);
// Names are cut to MaxConnectionNameLength characters.
QString limitConnectionName(const QString& name);
// The message the dialog shows for a name and ID (280 for an empty name, 294 for an ID that is
// not 16 characters long), or nothing when they are acceptable.
std::optional<int> connectionInputProblem(const QString& name, const QString& deviceId);

} // namespace talso::settings
