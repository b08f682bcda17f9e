#pragma once

#include <QString>

#include <cstdint>

namespace talso::shell {

// What the window says when a change to the list of fans is refused because the file that holds
// it cannot be read; `path` is the file. In the chosen language, or in the given one (English for
// an unknown one). The message table has no text for this.
QString unreadableListText(const QString& path);
QString unreadableListText(const QString& path, std::uint8_t language);

} // namespace talso::shell
