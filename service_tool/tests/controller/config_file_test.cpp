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

ControllerSettings Sample_Prop() {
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

QByteArray Bytes_Of(const ControllerSettings& prop) {
    const ControllerSettingsBytes bytes = Prop_To_Bytes(prop);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class ConfigFile : public testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    void write_raw(const QString& file_path, const QByteArray& content) const {
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QByteArray read_raw(const QString& file_path) const {
        QFile file(file_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir_;
};

TEST_F(ConfigFile, SaveWritesExactlyTheRecordImageAndLoadGivesItBack) {
    const ControllerSettings saved = Sample_Prop();
    ASSERT_TRUE(Save_Config_File(path("unit.cnf"), saved).ok());
    const QByteArray raw = read_raw(path("unit.cnf"));
    EXPECT_EQ(raw, Bytes_Of(saved));
    EXPECT_EQ(raw.mid(4, 4), QByteArray::fromHex("70110100")); // 70000, little-endian

    ControllerSettings loaded;
    ASSERT_TRUE(Load_Config_File(path("unit.cnf"), loaded).ok());
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(Bytes_Of(loaded), raw);
}

TEST_F(ConfigFile, SaveReplacesALongerExistingFileCompletely) {
    write_raw(path("old.cnf"), QByteArray(500, 'x'));
    ASSERT_TRUE(Save_Config_File(path("old.cnf"), Sample_Prop()).ok());
    EXPECT_EQ(read_raw(path("old.cnf")), Bytes_Of(Sample_Prop()));
}

struct SizeCase {
    int Size;
    ConfigFileStatus Expected;
};

class ConfigFileOfSize : public ConfigFile, public testing::WithParamInterface<SizeCase> {};

TEST_P(ConfigFileOfSize, LoadsOnlyAWholeRecordAndIgnoresWhatFollows) {
    QByteArray content = Bytes_Of(Sample_Prop());
    content.resize(GetParam().Size, '\xAB');
    write_raw(path("sized.cnf"), content);

    ControllerSettings prop;
    prop.H_Lvl = 42;
    const ControllerSettings before = prop;
    const ConfigFileResult result = Load_Config_File(path("sized.cnf"), prop);
    EXPECT_EQ(result.Status, GetParam().Expected);
    if (result.ok()) {
        EXPECT_EQ(prop, Sample_Prop());
    } else {
        EXPECT_FALSE(result.Error.isEmpty());
        EXPECT_EQ(prop, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConfigFileOfSize,
                         testing::Values(SizeCase{0, ConfigFileStatus::TooShort},
                                         SizeCase{131, ConfigFileStatus::TooShort},
                                         SizeCase{132, ConfigFileStatus::Ok},
                                         SizeCase{200, ConfigFileStatus::Ok}));

TEST_F(ConfigFile, LoadOfAMissingFileCannotOpenAndLeavesTheRecord) {
    ControllerSettings prop = Sample_Prop();
    const ConfigFileResult result = Load_Config_File(path("missing.cnf"), prop);
    EXPECT_EQ(result.Status, ConfigFileStatus::CannotOpen);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_EQ(prop, Sample_Prop());
}

TEST_F(ConfigFile, SaveIntoAMissingFolderFailsWithTheReason) {
    const ConfigFileResult result = Save_Config_File(path("no/such/unit.cnf"), Sample_Prop());
    EXPECT_EQ(result.Status, ConfigFileStatus::CannotWrite);
    EXPECT_FALSE(result.Error.isEmpty());
}

// A write that fails half-way (here: the process may not write files past 64 bytes) must keep
// the earlier file whole instead of leaving a truncated one.
TEST_F(ConfigFile, FailedSaveLeavesThePreviousFileIntact) {
    const ControllerSettings old_prop = Sample_Prop();
    ASSERT_TRUE(Save_Config_File(path("keep.cnf"), old_prop).ok());

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ControllerSettings new_prop;
    new_prop.PWM_IN_1 = 123;
    const ConfigFileResult result = Save_Config_File(path("keep.cnf"), new_prop);
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result.Status, ConfigFileStatus::CannotWrite);
    EXPECT_EQ(read_raw(path("keep.cnf")), Bytes_Of(old_prop));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"keep.cnf"});
}

} // namespace
} // namespace kiv
