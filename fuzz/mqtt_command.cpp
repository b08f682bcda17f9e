// The bridge's command parser on arbitrary topic levels and payloads (the name up to the first
// NUL byte, the payload after it): it never reads outside them, takes only what `set` takes,
// and an error always quotes short, valid text.
#include "mqtt/command_payload.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace talso;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView name = split < 0 ? input : input.first(split);
    const QByteArrayView payload = split < 0 ? QByteArrayView() : input.sliced(split + 1);
    const auto parsed = mqtt::parseCommand(name, payload);
    if (const auto* error = std::get_if<mqtt::CommandError>(&parsed)) {
        if (error->reason.isEmpty() || error->value.size() > mqtt::MaxPayloadBytes ||
            QJsonDocument(error->json()).toJson().isEmpty())
            std::abort();
        return 0;
    }
    const auto& command = std::get<mqtt::Command>(parsed);
    if (payload.size() > mqtt::MaxPayloadBytes || command.parameter->writeFunction == 0 ||
        QLatin1String(command.parameter->name) != QString::fromUtf8(name) ||
        command.write.data.empty())
        std::abort();
    // The write item names its parameter, after the size marker for times.
    const std::uint8_t first = command.write.data.front();
    if (first != command.parameter->number && !(first == 0xFE && command.write.data.size() > 2 &&
                                                command.write.data[2] == command.parameter->number))
        std::abort();
    return 0;
}
