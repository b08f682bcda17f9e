#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace talso::fans {

// The value that follows the option at arguments[index], moving index onto it; without one,
// nothing, and problem says which option lacks it.
std::optional<QString> takeOptionValue(const QStringList& arguments, qsizetype& index,
                                       QString& problem);

} // namespace talso::fans
