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

const QTemporaryDir& workDir() {
    static const QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto parsed = kiv::settingsFromPrefix(bytes);
    if (parsed.has_value() != (size >= kiv::SETTINGS_SIZE))
        std::abort();
    if (parsed && std::memcmp(kiv::settingsToBytes(*parsed).data(), data, kiv::SETTINGS_SIZE) != 0)
        std::abort();

    const QString path = workDir().filePath("input.cnf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    kiv::ControllerSettings loaded;
    loaded.Cur_S = 12345;
    const kiv::ControllerSettings before = loaded;
    const kiv::ConfigFileResult result = kiv::loadConfigFile(path, loaded);
    if (result.ok() != parsed.has_value())
        std::abort();
    if (!result.ok() && loaded != before)
        std::abort();
    if (parsed && loaded != *parsed)
        std::abort();
    return 0;
}
