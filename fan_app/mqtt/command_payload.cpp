#include "mqtt/command_payload.h"

#include <QStringDecoder>

namespace talso::mqtt {

namespace {

// Longest text of a payload or name quoted back on the error topic.
constexpr qsizetype QuotedLength = 64;

std::optional<QString> utf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// What an error quotes of a payload: readable even when the bytes are not UTF-8, and short.
QString quoted(QByteArrayView bytes) {
    return QString::fromUtf8(bytes.first(std::min(bytes.size(), QuotedLength)));
}

} // namespace

QJsonObject CommandError::json() const {
    return {{QStringLiteral("param"), param},
            {QStringLiteral("value"), value},
            {QStringLiteral("reason"), reason}};
}

std::variant<Command, CommandError> parseCommand(QByteArrayView param, QByteArrayView payload) {
    const std::optional<QString> name = utf8(param);
    if (!name)
        return CommandError{quoted(param), quoted(payload),
                            QStringLiteral("the parameter name is not UTF-8")};
    if (payload.size() > MaxPayloadBytes)
        return CommandError{
            *name, quoted(payload),
            QStringLiteral("the value is longer than %1 bytes").arg(MaxPayloadBytes)};
    const std::optional<QString> value = utf8(payload);
    if (!value)
        return CommandError{*name, quoted(payload), QStringLiteral("the value is not UTF-8")};
    const QString text = value->trimmed();
    // Numbers are names here, never parameter numbers as the command line also takes them.
    const fans::FanParameter* parameter = nullptr;
    for (const fans::FanParameter& p : fans::parameters())
        if (*name == QLatin1String(p.name))
            parameter = &p;
    if (!parameter)
        return CommandError{*name, text, QStringLiteral("unknown parameter \"%1\"").arg(*name)};
    QString problem;
    const std::optional<fans::WriteItem> write = fans::buildWrite(*parameter, text, problem);
    if (!write)
        return CommandError{*name, text, problem};
    return Command{parameter, *write, text};
}

CommandError malformedCommand(QByteArrayView rest, QByteArrayView payload) {
    const QString quotedRest = quoted(rest);
    return {
        quotedRest, quoted(payload),
        QStringLiteral("set/%1 is not a command topic: commands go to set/PARAM").arg(quotedRest)};
}

} // namespace talso::mqtt
