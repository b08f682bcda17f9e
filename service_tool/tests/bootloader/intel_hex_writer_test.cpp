/*
 * Checks that formatIntelHex loses, moves or alters no byte, by turning its text back into binary
 * in two ways. One test uses the project's own parseIntelHex; the other writes the text to a
 * temporary file and lets objcopy and srec_cat convert it, so a mistake shared by our writer and
 * reader would still show. Both run over the same address ranges and generated contents.
 */
#include "bootloader/intel_hex.h"
#include "bootloader/intel_hex_writer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace kiv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct WriterCase {
    const char* name;
    std::uint32_t address;
    std::size_t size;
};

// Seeding with the size makes the contents repeat on every run. The first half is random and the
// rest 0xFF: 17 bytes give 8 random and 9 erased.
Bytes flashLike(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    // An erased tail, as a flash read back after a short image has.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(size / 2), bytes.end(), 0xFF);
    return bytes;
}

QByteArray asQt(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

class IntelHexWriter : public testing::TestWithParam<WriterCase> {
protected:
    // The binary another tool makes of `hex`, from the case's address on; empty when missing.
    QByteArray throughTool(const QString& tool, const QStringList& arguments) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            return {};
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
        // The name is fixed, so the caller's arguments must send the tool's output to this same
        // path.
        QFile out(dir.filePath("out.bin"));
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        return out.readAll();
    }
    QString writeHex(const std::string& text) {
        // The file is flushed and closed when this local goes out of scope, so the tool started
        // afterwards sees the complete text.
        QFile file(dir.filePath("flash.hex"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qsizetype>(text.size()));
        return file.fileName();
    }
    QTemporaryDir dir;
};

TEST_P(IntelHexWriter, GivesBackEveryByteToOurReader) {
    const WriterCase& c = GetParam();
    const Bytes bytes = flashLike(c.size);
    const HexReadResult read = parseIntelHex(formatIntelHex(c.address, bytes));
    ASSERT_TRUE(read.ok()) << describeHexError(read.error);
    Bytes back;
    // The reader may return one chunk or several, but each must begin exactly where the last one
    // ended. The 64-bit counter cannot wrap at the top of the 32-bit address space.
    std::uint64_t expectedAt = c.address;
    for (const HexChunk& chunk : read.image->chunks) {
        EXPECT_EQ(chunk.address, expectedAt);
        back.insert(back.end(), chunk.bytes.begin(), chunk.bytes.end());
        expectedAt += chunk.bytes.size();
    }
    EXPECT_EQ(back, bytes);
}

TEST_P(IntelHexWriter, GivesBackEveryByteToObjcopyAndSrecCat) {
    const WriterCase& c = GetParam();
    if (QStandardPaths::findExecutable("objcopy").isEmpty() ||
        QStandardPaths::findExecutable("srec_cat").isEmpty())
        GTEST_SKIP() << "objcopy or srec_cat is not installed (scripts/setup installs them)";
    const Bytes bytes = flashLike(c.size);
    const QString hex = writeHex(formatIntelHex(c.address, bytes));
    const QString out = dir.filePath("out.bin");
    EXPECT_EQ(throughTool("objcopy", {"-I", "ihex", "-O", "binary", hex, out}), asQt(bytes));
    // srec_cat places address 0 at the start of a binary file, so the negative offset first brings
    // the data down to 0. objcopy needs none, as its binary output begins at the lowest address
    // present.
    EXPECT_EQ(throughTool("srec_cat",
                          {hex, "-intel", "-offset", QStringLiteral("-0x%1").arg(c.address, 0, 16),
                           "-o", out, "-binary"}),
              asQt(bytes));
}

// The second range crosses 0x08010000 after 8 of its 40 bytes, where the upper address half
// changes from 0x0800 to 0x0801.
INSTANTIATE_TEST_SUITE_P(Ranges, IntelHexWriter,
                         testing::Values(WriterCase{"WholeMediumDensityFlash", 0x08000000, 0x20000},
                                         WriterCase{"RecordsMeetingA64KBoundary", 0x0800FFF8, 40},
                                         WriterCase{"OddLength", 0x08000000, 17}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv
