/*
 * Checks how a settings record is saved to a file and loaded again. The tests compare raw file
 * bytes with the output of settingsToBytes, so an error made alike in saving and loading would
 * still show. They also hold the failure rules: a failed load leaves the caller's record as it
 * was, and a failed save leaves the earlier file as it was. Each test works in its own temporary
 * folder.
 */
#include "controller/config_file.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace kiv {
namespace {

// Mixes values that a narrower or unsigned type would spoil: 70000 needs more than 16 bits, -1
// needs the sign and 0x7FFFFFFF is the largest 32-bit value.
ControllerSettings sampleSettings() {
    ControllerSettings prop;
    prop.FirmW = 0x0203;
    prop.PWM_IN_0 = 70000;
    prop.PWM_OUT_H = 555;
    prop.T_O_IN = 60000;
    prop.Time_Al = -1;
    prop.CNTR_GB = 0x7FFFFFFF;
    prop.mode = 1;
    return prop;
}

QByteArray bytesOf(const ControllerSettings& prop) {
    const ControllerSettingsBytes bytes = settingsToBytes(prop);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class ConfigFile : public testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // An ASSERT that fails here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void writeRaw(const QString& filePath, const QByteArray& content) const {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray readRaw(const QString& filePath) const {
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir_;
};

TEST_F(ConfigFile, SaveWritesExactlyTheRecordImageAndLoadGivesItBack) {
    const ControllerSettings saved = sampleSettings();
    ASSERT_TRUE(saveConfigFile(path("unit.cnf"), saved).ok());
    const QByteArray raw = readRaw(path("unit.cnf"));
    EXPECT_EQ(raw, bytesOf(saved));
    // 70000 is 0x00011170, stored with its lowest byte first as 70 11 01 00. PWM_IN_0 follows the
    // four bytes of FirmW, hence offset 4.
    EXPECT_EQ(raw.mid(4, 4), QByteArray::fromHex("70110100")); // 70000, little-endian

    ControllerSettings loaded;
    ASSERT_TRUE(loadConfigFile(path("unit.cnf"), loaded).ok());
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(bytesOf(loaded), raw);
}

TEST_F(ConfigFile, SaveReplacesALongerExistingFileCompletely) {
    // Longer than the 132-byte record, so a save that overwrote without truncating would leave 368
    // old bytes at the end.
    writeRaw(path("old.cnf"), QByteArray(500, 'x'));
    ASSERT_TRUE(saveConfigFile(path("old.cnf"), sampleSettings()).ok());
    EXPECT_EQ(readRaw(path("old.cnf")), bytesOf(sampleSettings()));
}

struct SizeCase {
    int size;
    ConfigFileStatus expected;
};

class ConfigFileOfSize : public ConfigFile, public testing::WithParamInterface<SizeCase> {};

TEST_P(ConfigFileOfSize, LoadsOnlyAWholeRecordAndIgnoresWhatFollows) {
    QByteArray content = bytesOf(sampleSettings());
    // Cuts the record when the size is below 132 and pads it with 0xAB above that. Size 200 adds
    // 68 bytes that must not reach the record.
    content.resize(GetParam().size, '\xAB');
    writeRaw(path("sized.cnf"), content);

    ControllerSettings prop;
    // Makes the record differ from both the default and the file, so a load that fails after
    // changing something is noticed.
    prop.H_Lvl = 42;
    const ControllerSettings before = prop;
    const ConfigFileResult result = loadConfigFile(path("sized.cnf"), prop);
    EXPECT_EQ(result.status, GetParam().expected);
    if (result.ok()) {
        EXPECT_EQ(prop, sampleSettings());
    } else {
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(prop, before);
    }
}

// 131 and 132 are the two sides of the limit; 0 covers an empty file, which opens but holds no
// record.
INSTANTIATE_TEST_SUITE_P(Sizes, ConfigFileOfSize,
                         testing::Values(SizeCase{0, ConfigFileStatus::TooShort},
                                         SizeCase{131, ConfigFileStatus::TooShort},
                                         SizeCase{132, ConfigFileStatus::Ok},
                                         SizeCase{200, ConfigFileStatus::Ok}));

TEST_F(ConfigFile, LoadOfAMissingFileCannotOpenAndLeavesTheRecord) {
    ControllerSettings prop = sampleSettings();
    const ConfigFileResult result = loadConfigFile(path("missing.cnf"), prop);
    EXPECT_EQ(result.status, ConfigFileStatus::CannotOpen);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(prop, sampleSettings());
}

TEST_F(ConfigFile, SaveIntoAMissingFolderFailsWithTheReason) {
    const ConfigFileResult result = saveConfigFile(path("no/such/unit.cnf"), sampleSettings());
    EXPECT_EQ(result.status, ConfigFileStatus::CannotWrite);
    EXPECT_FALSE(result.error.isEmpty());
}

// A write that fails half-way (here: the process may not write files past 64 bytes) must keep
// the earlier file whole instead of leaving a truncated one.
TEST_F(ConfigFile, FailedSaveLeavesThePreviousFileIntact) {
    const ControllerSettings oldSettings = sampleSettings();
    ASSERT_TRUE(saveConfigFile(path("keep.cnf"), oldSettings).ok());

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write over the limit fail with an
    // error, so this must come before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // Lowers only the soft limit, which the process may raise again. At 64 bytes the 132-byte
    // record cannot be written whole.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ControllerSettings newSettings;
    newSettings.PWM_IN_1 = 123;
    const ConfigFileResult result = saveConfigFile(path("keep.cnf"), newSettings);
    // The limit applies to the whole process, so it is lifted before any check can print or leave
    // the test.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.status, ConfigFileStatus::CannotWrite);
    EXPECT_EQ(readRaw(path("keep.cnf")), bytesOf(oldSettings));
    // The earlier file must also be the only one: a failed save may not leave a temporary file
    // beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"keep.cnf"});
}

} // namespace
} // namespace kiv
