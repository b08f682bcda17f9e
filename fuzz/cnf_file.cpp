// A .cnf file is whatever the user picks: any bytes must load or be refused cleanly, and a loaded
// record must save back to exactly the bytes it came from.
#include "controller/config_file.h"
#include "controller/controller_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const QTemporaryDir& Work_Dir() {
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto parsed = kiv::Prop_From_Prefix(bytes);
    if (parsed.has_value() != (size >= kiv::Kiv_Prop_Size))
        std::abort();
    if (parsed && std::memcmp(kiv::Prop_To_Bytes(*parsed).data(), data, kiv::Kiv_Prop_Size) != 0)
        std::abort();

    const QString path = Work_Dir().filePath("input.cnf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    kiv::ControllerSettings loaded;
    loaded.Cur_S = 12345;
    const kiv::ControllerSettings before = loaded;
    const kiv::ConfigFileResult result = kiv::Load_Config_File(path, loaded);
    if (result.ok() != parsed.has_value())
        std::abort();
    if (!result.ok() && loaded != before)
        std::abort();
    if (parsed && loaded != *parsed)
        std::abort();
    return 0;
}
