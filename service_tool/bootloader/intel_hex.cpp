/*
 * Reads Intel HEX text into runs of bytes at absolute addresses. readIntelHexFile loads a file
 * whole and hands it to parseIntelHex, where a Parser takes it line by line: decode the digits,
 * check length and checksum, then apply the record. Address records change the base that later
 * data records are added to, so the order of lines matters. The first fault ends the parse with
 * its line number and no image. binaryImage flattens a parsed image into one gap-filled buffer.
 */
#include "bootloader/intel_hex.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

namespace kiv {
namespace {

// Longer files cannot describe any STM32 F1 flash; refusing them bounds the memory we use.
constexpr std::streamoff kMaxFileSize = 16 * 1024 * 1024;

enum RecordType : std::uint8_t {
    Data = 0x00,
    EndOfFile = 0x01,
    ExtendedSegmentAddress = 0x02,
    StartSegmentAddress = 0x03,
    ExtendedLinearAddress = 0x04,
    StartLinearAddress = 0x05,
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Lines are split at '\n' alone, so the '\r' of a CRLF file is still there and would count as a
// digit.
std::string_view trimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// Decodes the digits after ':' into bytes; an empty result with `error` set on failure.
std::vector<std::uint8_t> decodeRecord(std::string_view digits, std::string& error) {
    // An even count also keeps digits[i + 1] in range in the loop below.
    if (digits.size() % 2 != 0) {
        error = "odd number of hex digits";
        return {};
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            error = "not a hex digit";
            return {};
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

// Good for one run: the base address, the end flag and the collected chunks carry over from line
// to line, and run() moves the chunks out at the end.
class Parser {
public:
    HexReadResult run(std::string_view text) {
        int lineNumber = 0;
        while (!text.empty()) {
            const auto end = text.find('\n');
            const std::string_view line =
                trimLineEnd(text.substr(0, end == std::string_view::npos ? text.size() : end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // Counted before blank lines are skipped, so the number matches what an editor shows.
            ++lineNumber;
            if (line.empty())
                continue;
            std::string error;
            if (!parseLine(line, error))
                return fail(lineNumber, error);
            // Text after the end-of-file record is not looked at.
            if (ended_)
                break;
        }
        if (!ended_)
            return fail(0, "no end-of-file record");
        if (image_.chunks.empty())
            return fail(0, "no data records");
        return {std::move(image_), {}};
    }

private:
    static HexReadResult fail(int line, std::string reason) {
        return {std::nullopt, {line, std::move(reason)}};
    }

    // `line` must not be empty, as front() is read at once; run() skips empty lines.
    bool parseLine(std::string_view line, std::string& error) {
        if (line.front() != ':') {
            error = "record does not start with ':'";
            return false;
        }
        const std::vector<std::uint8_t> bytes = decodeRecord(line.substr(1), error);
        if (!error.empty())
            return false;
        // The smallest record has five bytes: count, two offset bytes, type and checksum. A lone
        // ':' decodes to no bytes without an error and is caught here.
        if (bytes.size() < 5) {
            error = "record too short";
            return false;
        }
        const std::size_t count = bytes[0];
        if (bytes.size() != count + 5) {
            error = "byte count does not match the record length";
            return false;
        }
        // The checksum byte brings the sum of the whole record to zero modulo 256. For :00000001FF
        // the bytes add up to 0x100, which leaves 0.
        std::uint8_t sum = 0;
        for (std::uint8_t b : bytes)
            sum = static_cast<std::uint8_t>(sum + b);
        if (sum != 0) {
            error = "checksum mismatch";
            return false;
        }
        const std::uint32_t offset = static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]);
        const auto data = std::span(bytes).subspan(4, count);
        return applyRecord(bytes[3], offset, data, error);
    }

    bool applyRecord(std::uint8_t type, std::uint32_t offset, std::span<const std::uint8_t> data,
                     std::string& error) {
        switch (type) {
        case Data:
            addData(base_ + offset, data);
            return true;
        case EndOfFile:
            if (!data.empty()) {
                error = "end-of-file record carries data";
                return false;
            }
            ended_ = true;
            return true;
        case ExtendedSegmentAddress:
        case ExtendedLinearAddress:
            if (data.size() != 2) {
                error = "extended address record must hold 2 bytes";
                return false;
            }
            // The new base replaces the old one until the next address record. A value of 0x0800
            // gives 0x08000000 in a linear record, and 0x1000 gives 0x00010000 in a segment
            // record.
            base_ = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
            return true;
        case StartSegmentAddress:
        case StartLinearAddress:
            if (data.size() != 4) {
                error = "start address record must hold 4 bytes";
                return false;
            }
            return true;
        default:
            error = "unknown record type";
            return false;
        }
    }

    void addData(std::uint32_t address, std::span<const std::uint8_t> data) {
        if (data.empty())
            return;
        if (!image_.chunks.empty()) {
            HexChunk& last = image_.chunks.back();
            // A record that continues the last chunk is joined to it, so a file of many short
            // records becomes a few long runs. Only the last chunk is compared: data out of order
            // starts a new chunk, and overlaps are left for placeFirmwareImage to refuse.
            if (last.address + last.bytes.size() == address) {
                last.bytes.insert(last.bytes.end(), data.begin(), data.end());
                return;
            }
        }
        image_.chunks.push_back({address, {data.begin(), data.end()}});
    }

    HexImage image_;
    std::uint32_t base_ = 0;
    bool ended_ = false;
};

} // namespace

HexReadResult parseIntelHex(std::string_view text) {
    return Parser().run(text);
}

HexReadResult readIntelHexFile(const std::string& path) {
    // A pipe would never end and a folder holds no text: only a regular file is read.
    std::error_code error;
    // The error code overload does not throw. A missing file passes both checks below and is
    // reported when opening fails.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return {std::nullopt, {0, "it is a folder, not a file"}};
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return {std::nullopt, {0, "it is not a regular file"}};
    // Binary mode keeps the bytes read equal to the size measured below; line end translation
    // could make the read come up short.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {std::nullopt, {0, "cannot open the file"}};
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size > kMaxFileSize)
        return {std::nullopt, {0, "file too large"}};
    file.seekg(0, std::ios::beg);
    // tellg() gives -1 on failure, which must not become a huge length. An empty file reads fine
    // and is then refused for its missing end-of-file record.
    std::string text(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size())))
        return {std::nullopt, {0, "cannot read the file"}};
    return parseIntelHex(text);
}

std::vector<std::uint8_t> binaryImage(const HexImage& hex) {
    // These start values leave `end` below `start` when there are no chunks, which gives an empty
    // result.
    std::uint64_t start = UINT64_MAX;
    std::uint64_t end = 0;
    for (const HexChunk& chunk : hex.chunks) {
        start = std::min<std::uint64_t>(start, chunk.address);
        end = std::max<std::uint64_t>(end, chunk.address + std::uint64_t{chunk.bytes.size()});
    }
    if (end <= start)
        return {};
    // Two bytes at 0x100 and two at 0x104 make six bytes, the middle two 0xFF. Where chunks
    // overlap, the later one in the file wins.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start), 0xFF);
    for (const HexChunk& chunk : hex.chunks)
        std::copy(chunk.bytes.begin(), chunk.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(chunk.address - start));
    return bytes;
}

std::string describeHexError(const HexError& error) {
    if (error.line == 0)
        return error.reason;
    return "line " + std::to_string(error.line) + ": " + error.reason;
}

} // namespace kiv
