/*
 * Pins the frame format from both sides: building a frame with its checksum, then accepting or
 * splitting a datagram that arrives. The cases show the layout: FD FD, type 02, ID length and ID,
 * password length and password, function code, data, and a 16-bit sum sent low byte first. The
 * building tests compare exact bytes, while the acceptance tests feed whole datagrams and expect a
 * named reason for each outcome. Many of those datagrams come from the builder itself, so a change
 * there can also move the acceptance results; the cases written out in hex don't depend on it.
 */
#include "hex.h"
#include "protocol/frame.h"
#include "protocol/parameters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace talso::protocol {
namespace {

using testing::ascii;
using testing::hex;
using testing::response;
using testing::toHex;

constexpr std::string_view kDefaultIdHex = "44 45 46 41 55 4C 54 5F 44 45 56 49 43 45 49 44";
// Runs up to the password length: 10 announces the 16 ID bytes and 00 an empty password, so each
// expected string goes on with the function code.
const std::string kDefaultPrefix = "FD FD 02 10 " + std::string(kDefaultIdHex) + " 00 ";

struct BuildCase {
    const char* name;
    std::uint8_t function;
    Frame data;
    std::string expected;
    friend void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }
};

class BuildFrameExamples : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildFrameExamples, MatchByteForByte) {
    const auto& c = GetParam();
    EXPECT_EQ(toHex(buildFrame(c.function, c.data, 0, kDefaultDeviceId, {})), c.expected);
}

// The checksum sums the bytes after FD FD. Type, ID length and default ID give 2 + 16 + 1185 =
// 1203; reading 01 and 04 adds 1 + 1 + 4, so 1209 = 0x04B9 is sent as B9 04. In the boost case FC
// 01 switches the function inside the data area, so 06 and 07 are read after 05 is written.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuildFrameExamples,
    ::testing::Values(BuildCase{"ReadOfPowerAndSpeed", kFunctionRead, hex("01 04"),
                                kDefaultPrefix + "01 01 04 B9 04"},
                      BuildCase{"Discovery", kFunctionRead,
                                Frame(DiscoveryReadSet.begin(), DiscoveryReadSet.end()),
                                kDefaultPrefix + "01 B9 7C E9 05"},
                      BuildCase{"ResponseWithPowerAndSpeed", kFunctionResponse,
                                hex("01 01 FE 02 04 E8 03"),
                                kDefaultPrefix + "06 01 01 FE 02 04 E8 03 AA 06"},
                      BuildCase{"BoostStartWithReadBack", kFunctionWriteThenRead,
                                hex("05 01 FC 01 06 07"),
                                kDefaultPrefix + "03 05 01 FC 01 06 07 C6 05"}),
    [](const auto& info) { return info.param.name; });

TEST(BuildFrame, EmptyIdTakesTheSelectedConnectionsId) {
    // The last argument is used only because the ID argument is empty. The slice checked below
    // starts at offset 3, so it covers the length byte 10 and the 16 characters.
    const Frame frame = buildFrame(kFunctionRead, hex("01"), 0, {}, {}, "0123456789ABCDEF");
    EXPECT_EQ(Frame(frame.begin() + 3, frame.begin() + 20),
              hex("10 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46"));
}

TEST(BuildFrame, NonZeroPageAndPasswordAreWrittenBeforeTheData) {
    const Frame frame = buildFrame(kFunctionRead, hex("01"), 2, "AB", "pw");
    // Page 2 appears as the marker FF 02 in front of the parameter, whereas page 0 adds no marker
    // in the cases above. The sum covers 11 bytes from offset 2, that is, type through data.
    EXPECT_EQ(toHex(frame), "FD FD 02 02 41 42 02 70 77 01 FF 02 01 " +
                                toHex(frameChecksum(Bytes(frame).subspan(2, 11))));
}

TEST(FrameChecksum, AddingOneToAByteCarriesIntoTheHighByte) {
    EXPECT_EQ(toHex(frameChecksum(hex("FE 01"))), "FF 00");
    EXPECT_EQ(toHex(frameChecksum(hex("FF 01"))), "00 01");
}

TEST(FrameChecksum, WrapsModulo65536) {
    const Frame body(258, 0xFF); // 258 * 255 = 65790 = 65536 + 254
    EXPECT_EQ(toHex(frameChecksum(body)), "FE 00");
}

TEST(EncodeText, KeepsLatin1AndReplacesWiderCharactersOneByteEach) {
    // The last character is a single code point, so it becomes one question mark, not one for each
    // byte it would take in UTF-8.
    EXPECT_EQ(encodeText(U"Caf\u00E9 \u20AC\U0001F600"),
              Frame({'C', 'a', 'f', 0xE9, ' ', '?', '?'}));
}

// Frames for acceptance: a fan with ID "FAN0000000000001" and another one.
const std::string kOwnId = "FAN0000000000001";
const std::string kOtherId = "FAN0000000000002";

Frame withSwappedChecksum(Frame frame) {
    // Needs a frame of at least two bytes.
    std::swap(frame[frame.size() - 1], frame[frame.size() - 2]);
    return frame;
}

// A valid response whose two checksum bytes are equal, so swapping them changes nothing.
Frame withEqualChecksumBytes() {
    // Raising the data byte raises the sum by one each time. With this ID the sum is 863 at value
    // 0, so value 165 reaches 1028 = 0x0404, whose two bytes are equal.
    for (int value = 0; value < 256; ++value) {
        Frame frame = buildFrame(kFunctionResponse, Frame{0x01, static_cast<std::uint8_t>(value)},
                                 0, kOwnId, {});
        if (frame[frame.size() - 1] == frame[frame.size() - 2]) {
            return frame;
        }
    }
    return {};
}

struct AcceptCase {
    const char* name;
    Frame datagram;
    int selectedItem;
    // Empty means the selected connection's ID couldn't be read, which has its own outcome and
    // isn't treated as a mismatch.
    std::optional<std::string> selectedId;
    bool searchActive;
    Acceptance expected;
    friend void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.name; }
};

class FrameAcceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(FrameAcceptance, DecidesAsExpected) {
    const auto& c = GetParam();
    const std::optional<std::string_view> selected =
        c.selectedId ? std::optional<std::string_view>(*c.selectedId) : std::nullopt;
    EXPECT_EQ(acceptFrame(c.datagram, c.selectedItem, selected, c.searchActive), c.expected);
}

// Item 0, the default connection, takes answers from a fan with another ID, as does a running
// search; item 1 demands its own ID in full. WrongFrameType ends in 0A 00, the right sum had the
// type been 02, and still reports the header. The length cases each announce more than is there:
// FF wants 255 ID bytes where three remain, F0 wants 240 password bytes, and NoRoomForTheChecksum
// leaves one byte where two are needed.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameAcceptance,
    ::testing::Values(
        AcceptCase{"OwnFan", response("01 01", kOwnId), 1, kOwnId, false, Acceptance::Accepted},
        AcceptCase{"OtherFanWithUserConnection", response("01 01", kOtherId), 1, kOwnId, false,
                   Acceptance::ForeignDevice},
        AcceptCase{"OtherFanWithDefaultConnection", response("01 01", kOtherId), 0,
                   std::string(kDefaultDeviceId), false, Acceptance::Accepted},
        AcceptCase{"OtherFanDuringDiscovery", response("01 01", kOtherId), 1, kOwnId, true,
                   Acceptance::Accepted},
        AcceptCase{"SelectedIdUnreadable", response("01 01", kOwnId), 1, std::nullopt, false,
                   Acceptance::UnknownSelection},
        AcceptCase{"SwappedChecksum", withSwappedChecksum(response("01 01", kOwnId)), 1, kOwnId,
                   false, Acceptance::BadChecksum},
        AcceptCase{"SwappedEqualChecksumBytes", withSwappedChecksum(withEqualChecksumBytes()), 1,
                   kOwnId, false, Acceptance::Accepted},
        AcceptCase{"EmptyRead", Frame{}, 0, std::string(kDefaultDeviceId), false,
                   Acceptance::BadHeader},
        AcceptCase{"OneByte", hex("FD"), 0, std::string(kDefaultDeviceId), false,
                   Acceptance::BadHeader},
        AcceptCase{"WrongFrameType", hex("FD FD 03 00 00 06 01 01 0A 00"), 0,
                   std::string(kDefaultDeviceId), false, Acceptance::BadHeader},
        AcceptCase{"HeaderOnly", hex("FD FD 02"), 0, std::string(kDefaultDeviceId), false,
                   Acceptance::Truncated},
        AcceptCase{"IdLengthPastTheEnd", hex("FD FD 02 FF 41 42 43"), 0,
                   std::string(kDefaultDeviceId), false, Acceptance::Truncated},
        AcceptCase{"PasswordLengthPastTheEnd", hex("FD FD 02 01 41 F0 06 01"), 0,
                   std::string(kDefaultDeviceId), false, Acceptance::Truncated},
        AcceptCase{"NoRoomForTheChecksum", hex("FD FD 02 01 41 00 06 4A"), 0,
                   std::string(kDefaultDeviceId), false, Acceptance::Truncated},
        AcceptCase{"ShortIdIsNotAPrefixMatch", response("01 01", "FAN000000000000"), 1, kOwnId,
                   false, Acceptance::ForeignDevice}),
    [](const auto& info) { return info.param.name; });

TEST(FrameAcceptance, AnyChangedBodyByteIsCaughtByTheChecksum) {
    const Frame good = response("01 01 FE 02 04 E8 03", kOwnId);
    // Starts at 2 + 1 + 16 + 1 = 20, the password length, and stops before the two checksum bytes.
    // Raising that length from 0 to 1 still leaves a frame that can be split, so the sum has to
    // catch it.
    for (std::size_t i = 2 + 1 + kOwnId.size() + 1; i + 2 < good.size(); ++i) {
        Frame bad = good;
        ++bad[i];
        EXPECT_EQ(acceptFrame(bad, 1, kOwnId, false), Acceptance::BadChecksum) << "byte " << i;
    }
}

TEST(ParseFrame, SplitsTheFieldsOfASoundFrame) {
    const Frame frame = buildFrame(kFunctionWrite, hex("14 32"), 0, "ID", "pw");
    const auto view = parseFrame(frame);
    ASSERT_TRUE(view);
    EXPECT_EQ(Frame(view->deviceId.begin(), view->deviceId.end()), ascii("ID"));
    EXPECT_EQ(Frame(view->password.begin(), view->password.end()), ascii("pw"));
    EXPECT_EQ(view->function, kFunctionWrite);
    EXPECT_EQ(toHex(view->data), "14 32");
    // The body leaves out FD FD and the two checksum bytes: 14 bytes in the frame, 10 in the body.
    EXPECT_EQ(view->body.size(), frame.size() - 4);
}

} // namespace
} // namespace talso::protocol
