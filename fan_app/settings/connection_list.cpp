/*
 * Keeps the list of fan connections and the input rules for a fan's name and ID. Item 0 is made up
 * afresh whenever it is read, while item n lives at userItems_[n - 1], so each access to a user
 * fan shifts the index by one. The free functions below hold no state and work on text alone.
 */
#include "settings/connection_settings.h"

#include "texts/messages.h"
#include "texts/text_table.h"

#include <algorithm>
#include <string>

namespace talso::settings {

ConnectionItem ConnectionList::item(int index) const {
    // An index outside the list reads as the default connection, so name(), deviceId() and
    // detail() never reach past the vector.
    if (index <= 0 || index >= count())
        return {texts::text(messages::DefaultConnection), QString::fromLatin1(DefaultDeviceId)};
    return userItems_[static_cast<std::size_t>(index - 1)];
}

QString ConnectionList::detail(int index) const {
    return QString::fromLatin1(DeviceIdDetailPrefix) + deviceId(index);
}

void ConnectionList::select(int index) {
    selected_ = (index >= 0 && index < count()) ? index : 0;
}

int ConnectionList::append(ConnectionItem item) {
    userItems_.push_back(std::move(item));
    // The new item is last: with two user fans count() was 3, so the third gets index 3.
    return count() - 1;
}

bool ConnectionList::edit(int index, ConnectionItem item) {
    if (index <= 0 || index >= count())
        return false;
    userItems_[static_cast<std::size_t>(index - 1)] = std::move(item);
    return true;
}

bool ConnectionList::remove(int index) {
    if (index <= 0 || index >= count())
        return false;
    userItems_.erase(userItems_.begin() + (index - 1));
    // Since index is at least 1 here, index - 1 still names an item after the erase; removing item
    // 1 selects item 0.
    selected_ = index - 1;
    return true;
}

QString deviceIdFromDetail(const QString& detail) {
    return detail.mid(static_cast<qsizetype>(std::char_traits<char>::length(DeviceIdDetailPrefix)));
}

FilteredText filterDeviceIdInput(const QString& text, int cursor) {
    QString typed = text;
    int caret = std::clamp(cursor, 0, static_cast<int>(typed.size()));
    // Only one character goes: 17 characters with the caret at 5 lose the one at position 4, but a
    // paste of 20 keeps 19 before filtering.
    if (typed.size() > DeviceIdLength && caret > 0) {
        typed.remove(caret - 1, 1);
        --caret;
    }
    FilteredText result;
    result.text.reserve(typed.size());
    for (int i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        const bool hexDigit =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hexDigit)
            continue;
        // The cursor counts kept characters that stood before the caret: "1g2" with the caret at 3
        // gives "12" and cursor 2.
        result.text.append(c.toUpper());
        if (i < caret)
            ++result.cursor;
    }
    return result;
}

QString limitConnectionName(const QString& name) {
    if (name.size() <= MaxConnectionNameLength)
        return name;
    // Lengths count UTF-16 units, so a character stored as a surrogate pair that starts at unit 29
    // is dropped whole, leaving 29 units.
    qsizetype length = MaxConnectionNameLength;
    // Never keep half of a surrogate pair.
    if (name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length);
}

// The name is checked first, so only its message appears when both are wrong. The ID is tested for
// length alone; its digits are filterDeviceIdInput()'s concern.
std::optional<int> connectionInputProblem(const QString& name, const QString& deviceId) {
    if (name.isEmpty())
        return messages::EnterConnectionName;
    if (deviceId.size() != DeviceIdLength)
        return messages::IncorrectDeviceId;
    return std::nullopt;
}

} // namespace talso::settings
