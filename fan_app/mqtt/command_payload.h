#pragma once

#include "fans/fan_parameters.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <variant>

namespace talso::mqtt {

// Longest command payload taken; every value a fan takes is far shorter.
inline constexpr qsizetype MaxPayloadBytes = 64;

struct Command {
    const fans::FanParameter* parameter = nullptr;
    fans::WriteItem write;
    QString value;
};

// Why a command goes no further; published on the fan's error topic.
struct CommandError {
    QString param;
    QString value;
    QString reason;

    QJsonObject json() const;
};

// A command from `<prefix>/<ID>/set/<param>`: the parameter name and the payload as the broker
// delivered them, checked with the command line's `set` rules. Nothing is sent for an error.
std::variant<Command, CommandError> parseCommand(QByteArrayView param, QByteArrayView payload);
// A command on a topic with more or fewer levels after `set`: `rest` is what follows `set/`.
CommandError malformedCommand(QByteArrayView rest, QByteArrayView payload);

} // namespace talso::mqtt
