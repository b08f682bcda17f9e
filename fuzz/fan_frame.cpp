// Acceptance and the data-area walk on arbitrary datagrams: neither may read outside the input.
#include "protocol/frame.h"
#include "protocol/parameters.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace talso::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copy into an exactly sized heap block so AddressSanitizer sees any read past the end.
    const std::vector<std::uint8_t> datagram(data, data + size);
    const Bytes bytes(datagram);
    const bool searchActive = size > 0 && (data[0] & 1);
    acceptFrame(bytes, 1, "0123456789ABCDEF", searchActive);
    acceptFrame(bytes, kDefaultConnectionItem, kDefaultDeviceId, false);

    DataAreaWalk walk(bytes);
    while (auto item = walk.next()) {
        if (item->value.size() != item->size) {
            std::abort();
        }
        // The dispatcher decodes fixed widths from the following bytes.
        decodeByte(item->following);
        decodeWord(item->following);
        decodeSecs(item->following);
        decodeIp(item->following);
        decodeFw(item->following);
        decodeText(item->value);
        encodingOf(item->number);
    }
    if (walk.end() == WalkEnd::Running) {
        std::abort();
    }
    return 0;
}
