#pragma once

#include "protocol/frame.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace talso::protocol {

// One parameter of a response. The spans point into the walked datagram.
struct Item {
    std::uint16_t number = 0; // page * 256 + parameter byte
    std::uint8_t size = 1;    // declared value size (1, or the 0xFE size)
    Bytes value;              // exactly `size` bytes after the parameter number
    // Every data-area byte after the parameter number. Fixed-width values (word, time, secs,
    // ip, fw) are read from here whatever size was declared, as the fan's firmware expects;
    // it never reaches past the data area.
    Bytes following;
};

enum class WalkEnd {
    Running,        // more items may follow
    EndOfData,      // fewer than two data-area bytes left
    NotResponse,    // a function code other than 6, at the start or after 0xFC
    ParameterZero,  // the item with full number 0 was yielded last
    ValuePastEnd,   // the next item's value would run past the data area; it is not yielded
    MalformedFrame, // the datagram is not a sound frame; nothing is yielded
};

// Walks the data area of an accepted frame item by item. Holds no state beyond one frame.
class DataAreaWalk {
public:
    explicit DataAreaWalk(Bytes datagram);

    // The next item, or nullopt once the walk has ended (see end()).
    std::optional<Item> next();
    WalkEnd end() const { return end_; }

private:
    Bytes data_;          // data area, starting at the function code
    std::size_t pos_ = 0; // offset into data_
    std::uint8_t page_ = 0;
    bool expectFunction_ = true;
    WalkEnd end_ = WalkEnd::Running;
};

struct WalkResult {
    std::vector<Item> items;
    WalkEnd end = WalkEnd::EndOfData;
};

// The whole walk at once; the items point into datagram, which must outlive the result.
WalkResult walkFrame(Bytes datagram);
// A datagram that dies with the call would leave the items pointing at freed bytes.
WalkResult walkFrame(std::vector<std::uint8_t>&& datagram) = delete;

} // namespace talso::protocol
