/*
 * Returns the argument after an option and steps the caller's index onto it; a missing value
 * leaves the index unchanged.
 */
#include "fans/option_value.h"

namespace talso::fans {

std::optional<QString> takeOptionValue(const QStringList& arguments, qsizetype& index,
                                       QString& problem) {
    if (index + 1 >= arguments.size()) {
        problem = QStringLiteral("%1 needs a value").arg(arguments[index]);
        return std::nullopt;
    }
    return arguments[++index];
}

} // namespace talso::fans
