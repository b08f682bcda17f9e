#include "controller/controller_settings.h"

namespace kiv {

ControllerSettingsBytes Prop_To_Bytes(const ControllerSettings& prop) {
    ControllerSettingsBytes bytes{};
    for (std::size_t n = 0; n < Kiv_Prop_Field_Count; ++n) {
        const auto value = static_cast<std::uint32_t>(prop.*Kiv_Prop_Fields[n]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * n + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return bytes;
}

ControllerSettings Prop_From_Bytes(std::span<const std::uint8_t, Kiv_Prop_Size> bytes) {
    ControllerSettings prop;
    for (std::size_t n = 0; n < Kiv_Prop_Field_Count; ++n) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b)
            value |= std::uint32_t{bytes[4 * n + b]} << (8 * b);
        prop.*Kiv_Prop_Fields[n] = static_cast<std::int32_t>(value);
    }
    return prop;
}

std::optional<ControllerSettings> Prop_From_Prefix(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Kiv_Prop_Size)
        return std::nullopt;
    return Prop_From_Bytes(bytes.first<Kiv_Prop_Size>());
}

} // namespace kiv
