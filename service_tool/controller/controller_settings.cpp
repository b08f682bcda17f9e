/*
 * Converts a settings record to and from its byte image, walking SETTINGS_FIELDS with matching
 * shifts both ways, so the result does not depend on the machine's byte order.
 */
#include "controller/controller_settings.h"

namespace kiv {

ControllerSettingsBytes settingsToBytes(const ControllerSettings& prop) {
    ControllerSettingsBytes bytes{};
    for (std::size_t n = 0; n < SETTINGS_FIELD_COUNT; ++n) {
        // Unsigned keeps the bit pattern: -2 becomes 0xFFFFFFFE, stored as FE FF FF FF.
        const auto value = static_cast<std::uint32_t>(prop.*SETTINGS_FIELDS[n]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * n + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return bytes;
}

ControllerSettings settingsFromBytes(std::span<const std::uint8_t, SETTINGS_SIZE> bytes) {
    ControllerSettings prop;
    for (std::size_t n = 0; n < SETTINGS_FIELD_COUNT; ++n) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b)
            value |= std::uint32_t{bytes[4 * n + b]} << (8 * b);
        prop.*SETTINGS_FIELDS[n] = static_cast<std::int32_t>(value);
    }
    return prop;
}

std::optional<ControllerSettings> settingsFromPrefix(std::span<const std::uint8_t> bytes) {
    // Must come first, since first() on a shorter span is undefined behaviour.
    if (bytes.size() < SETTINGS_SIZE)
        return std::nullopt;
    return settingsFromBytes(bytes.first<SETTINGS_SIZE>());
}

} // namespace kiv
