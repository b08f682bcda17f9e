// Settings files are hand-edited: any bytes must load, and what loads must save and load back
// to the same list.
#include "settings/connection_settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talso::settings;
    const ConnectionList list =
        parseConnectionList(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (list.selected() < 0 || list.selected() >= list.count())
        std::abort();
    if (!(parseConnectionList(serializeConnectionList(list)) == list))
        std::abort();
    return 0;
}
