/*
 * Checks the walk that splits a response's data area into items and reports why it stopped. It
 * reads number and value pairs, while marker bytes change the state between them: FC the function,
 * FD an unsupported parameter, FE the size of the next value, FF the page. Most tests collect the
 * whole walk with walkFrame; the last two step a DataAreaWalk by hand to look at the bytes
 * following an item. Items found before an early stop are kept, so each case checks both the list
 * and the end reason.
 */
#include "hex.h"
#include "protocol/values.h"
#include "protocol/walk.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talso::protocol {
namespace {

using testing::hex;
using testing::response;
using testing::toHex;

// An item as the test expects it: full number, declared size, value bytes in hex.
struct ExpectedItem {
    std::uint16_t number;
    std::uint8_t size;
    std::string value;
    friend bool operator==(const ExpectedItem&, const ExpectedItem&) = default;
    // Printed by a failed comparison. The stream is set back to decimal after the number, and the
    // size is cast because a uint8_t would print as a character.
    friend std::ostream& operator<<(std::ostream& out, const ExpectedItem& item) {
        return out << "{0x" << std::hex << item.number << std::dec << ", " << int(item.size)
                   << ", \"" << item.value << "\"}";
    }
};

std::vector<ExpectedItem> items(const WalkResult& result) {
    std::vector<ExpectedItem> items;
    for (const auto& item : result.items) {
        // Turning the bytes into text lets items be compared by content and read easily in a
        // failure message.
        items.push_back({item.number, item.size, toHex(item.value)});
    }
    return items;
}

struct WalkCase {
    const char* name;
    std::string data; // data area after function code 6
    std::vector<ExpectedItem> items;
    WalkEnd end;
    friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

class DataAreaWalkCases : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DataAreaWalkCases, YieldsItemsAndEndReason) {
    const auto& c = GetParam();
    const Frame frame = response(c.data);
    const WalkResult result = walkFrame(frame);
    EXPECT_EQ(items(result), c.items);
    EXPECT_EQ(result.end, c.end);
}

// A page marker holds until the next one: after FF 01 both 05 and 01 become 0x105 and 0x101. A
// size marker counts for one item only. FD 05 uses up two bytes and yields nothing. Parameter 0 is
// still returned before it ends the walk, but only on page 0, so 0x100 goes on. A lone number at
// the end counts as a normal end, whereas FE 05 with nothing behind it, or four announced bytes
// with two present, gives ValuePastEnd.
INSTANTIATE_TEST_SUITE_P(
    Walk, DataAreaWalkCases,
    ::testing::Values(
        WalkCase{"PowerAndTwoByteSpeed",
                 "01 01 FE 02 04 E8 03",
                 {{0x01, 1, "01"}, {0x04, 2, "E8 03"}},
                 WalkEnd::EndOfData},
        WalkCase{"EmptyDataArea", "", {}, WalkEnd::EndOfData},
        WalkCase{"LoneParameterByteIsNotAnItem", "01 01 05", {{0x01, 1, "01"}}, WalkEnd::EndOfData},
        WalkCase{"PageMarkerRaisesTheFullNumber",
                 "FF 01 05 07 01 01",
                 {{0x105, 1, "07"}, {0x101, 1, "01"}},
                 WalkEnd::EndOfData},
        WalkCase{"PageMarkerBackToPageZero",
                 "FF 01 05 07 FF 00 05 01",
                 {{0x105, 1, "07"}, {0x05, 1, "01"}},
                 WalkEnd::EndOfData},
        WalkCase{
            "UnsupportedMarkerYieldsNothing", "FD 05 01 01", {{0x01, 1, "01"}}, WalkEnd::EndOfData},
        WalkCase{"FunctionMarkerOfReadsEndsTheWalk",
                 "01 01 FC 01 04 E8",
                 {{0x01, 1, "01"}},
                 WalkEnd::NotResponse},
        WalkCase{"FunctionMarkerOfResponseContinues",
                 "01 01 FC 06 02 00",
                 {{0x01, 1, "01"}, {0x02, 1, "00"}},
                 WalkEnd::EndOfData},
        WalkCase{"ParameterZeroEndsTheWalkAfterItself",
                 "01 01 00 00 02 01",
                 {{0x01, 1, "01"}, {0x00, 1, "00"}},
                 WalkEnd::ParameterZero},
        WalkCase{"ParameterZeroOnAnotherPageDoesNotEnd",
                 "FF 01 00 05 FF 00 02 01",
                 {{0x100, 1, "05"}, {0x02, 1, "01"}},
                 WalkEnd::EndOfData},
        WalkCase{"SizeZeroItemHasNoValue",
                 "FE 00 9A 01 01",
                 {{0x9A, 0, ""}, {0x01, 1, "01"}},
                 WalkEnd::EndOfData},
        WalkCase{"TextOfSixteenBytes",
                 "FE 10 7C 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46",
                 {{0x7C, 16, "30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46"}},
                 WalkEnd::EndOfData},
        WalkCase{"ValuePastTheDataAreaEndsBeforeTheItem",
                 "01 01 FE 04 9C C0 A8",
                 {{0x01, 1, "01"}},
                 WalkEnd::ValuePastEnd},
        WalkCase{
            "SizeMarkerWithoutParameter", "01 01 FE 05", {{0x01, 1, "01"}}, WalkEnd::ValuePastEnd}),
    [](const auto& info) { return info.param.name; });

// After 0xFE s the next byte is a parameter number even when it is a marker byte.
class SizedItemNumberIsNeverAMarker : public ::testing::TestWithParam<std::uint8_t> {};

// The data is FE 02, the marker byte, 01 00, then 02 01. Taken as a marker, FC 01 would end the
// walk and FF 01 would move the next item to page 1; both would break the expected list. The
// closing item also shows that the size falls back to one byte.
TEST_P(SizedItemNumberIsNeverAMarker, EvenForMarkerBytes) {
    const std::uint8_t marker = GetParam();
    const Frame frame =
        buildFrame(kFunctionResponse, Frame{kMarkerSize, 0x02, marker, 0x01, 0x00, 0x02, 0x01}, 0,
                   kDefaultDeviceId, {});
    const WalkResult result = walkFrame(frame);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(items(result), (std::vector<ExpectedItem>{{marker, 2, "01 00"}, {0x02, 1, "01"}}));
    EXPECT_EQ(result.end, WalkEnd::EndOfData);
}

INSTANTIATE_TEST_SUITE_P(Walk, SizedItemNumberIsNeverAMarker,
                         ::testing::Values(kMarkerFunction, kMarkerUnsupported, kMarkerSize,
                                           kMarkerPage));

TEST(DataAreaWalk, RequestFunctionYieldsNothing) {
    const Frame frame = buildFrame(kFunctionRead, hex("01 04"), 0, kDefaultDeviceId, {});
    const WalkResult result = walkFrame(frame);
    EXPECT_TRUE(result.items.empty());
    // The same reason is given as for a function marker in the middle of a response, but here no
    // item comes before it.
    EXPECT_EQ(result.end, WalkEnd::NotResponse);
}

TEST(DataAreaWalk, MalformedDatagramsYieldNothing) {
    // In turn: nothing, one byte, a header without lengths, an ID length of 255, a password length
    // of 9 with three bytes left, and a wrong first byte in a frame whose lengths and sum are
    // otherwise right.
    for (const Frame& datagram :
         {Frame{}, hex("FD"), hex("FD FD 02"), hex("FD FD 02 FF 41 06 01 01"),
          hex("FD FD 02 00 09 06 01 01"), hex("AA FD 02 00 00 06 01 01 0A 00")}) {
        const WalkResult result = walkFrame(datagram);
        EXPECT_TRUE(result.items.empty()) << toHex(datagram);
        EXPECT_EQ(result.end, WalkEnd::MalformedFrame) << toHex(datagram);
    }
}

TEST(DataAreaWalk, FixedWidthValueIsReadPastAShortDeclaredSize) {
    // The fan sent 0x04 without its size marker: the value is still read as two bytes,
    // while the walk moves on by the declared single byte.
    const Frame frame = response("04 E8 03 01");
    DataAreaWalk walk(frame);
    const auto speed = walk.next();
    ASSERT_TRUE(speed);
    EXPECT_EQ(toHex(speed->value), "E8");
    // The bytes from the value onward are E8 03 01, and the first two give 0x03E8 = 1000.
    EXPECT_EQ(decodeWord(speed->following), 1000);
    const auto next = walk.next();
    ASSERT_TRUE(next);
    // The 03 just read as the speed's high byte is now taken as a parameter number, with 01 as its
    // value.
    EXPECT_EQ(next->number, 0x03);
    EXPECT_EQ(walk.next(), std::nullopt);
    // The end reason is read once next has returned nothing.
    EXPECT_EQ(walk.end(), WalkEnd::EndOfData);
}

TEST(DataAreaWalk, FollowingBytesStopAtTheChecksum) {
    const Frame frame = response("FE 01 04 E8");
    // The walk is a temporary, gone after this statement, while the frame stays alive for the
    // checks below.
    const auto item = DataAreaWalk(frame).next();
    ASSERT_TRUE(item);
    EXPECT_EQ(toHex(item->following), "E8");
    // The checksum of this frame is A4 06. If following ran into it, the word would decode as
    // 0xA4E8 = 42216 instead of being refused.
    EXPECT_EQ(decodeWord(item->following), std::nullopt);
}

} // namespace
} // namespace talso::protocol
