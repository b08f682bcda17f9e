#include "protocol/walk.h"

namespace talso::protocol {

DataAreaWalk::DataAreaWalk(Bytes datagram) {
    const auto view = parseFrame(datagram);
    if (!view) {
        end_ = WalkEnd::MalformedFrame;
        return;
    }
    // The walk starts at the function code, which is the first byte it expects.
    data_ = datagram.subspan(view->functionOffset, view->data.size() + 1);
}

std::optional<Item> DataAreaWalk::next() {
    while (end_ == WalkEnd::Running) {
        if (data_.size() - pos_ < 2) {
            end_ = WalkEnd::EndOfData;
            break;
        }
        const std::uint8_t byte = data_[pos_];
        if (expectFunction_ || byte == kMarkerFunction) {
            if (byte == kMarkerFunction) {
                ++pos_;
            }
            expectFunction_ = false;
            if (data_[pos_] != kFunctionResponse) {
                end_ = WalkEnd::NotResponse;
                break;
            }
            ++pos_;
            continue;
        }
        if (byte == kMarkerPage) {
            page_ = data_[pos_ + 1];
            pos_ += 2;
            continue;
        }
        if (byte == kMarkerUnsupported) {
            pos_ += 2;
            continue;
        }
        std::size_t size = 1;
        if (byte == kMarkerSize) {
            size = data_[pos_ + 1];
            pos_ += 2;
            // The number after a size marker is taken as is, even a marker byte; it may be
            // missing when the marker was the last thing in the data area.
            if (pos_ >= data_.size()) {
                end_ = WalkEnd::ValuePastEnd;
                break;
            }
        }
        // An item whose value would run past the data area ends the walk there, unyielded;
        // the items before it stay applied.
        if (data_.size() - pos_ - 1 < size) {
            end_ = WalkEnd::ValuePastEnd;
            break;
        }
        Item item;
        item.number = static_cast<std::uint16_t>(page_ * 256 + data_[pos_]);
        item.size = static_cast<std::uint8_t>(size);
        item.value = data_.subspan(pos_ + 1, size);
        item.following = data_.subspan(pos_ + 1);
        pos_ += 1 + size;
        if (item.number == 0) {
            end_ = WalkEnd::ParameterZero;
        }
        return item;
    }
    return std::nullopt;
}

WalkResult walkFrame(Bytes datagram) {
    WalkResult result;
    DataAreaWalk walk(datagram);
    while (auto item = walk.next()) {
        result.items.push_back(*item);
    }
    result.end = walk.end();
    return result;
}

} // namespace talso::protocol
