// A configuration save that the disk refuses, or that dies half-way, leaves the earlier file whole.
#include "controller/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kiv {
namespace {

// Less than one record, so every save crosses it.
constexpr rlim_t FileSizeLimit = 64;

struct Interruption {
    const char* name;
    bool killed; // SIGXFSZ ends the writer; otherwise the write fails with EFBIG
};

// Runs `save` in a child process that may not write files past FileSizeLimit bytes.
// Returns the child's wait status.
int saveInLimitedChild(bool killed, const std::function<bool()>& save) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        rlimit limit{FileSizeLimit, FileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InterruptedConfigSave : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedConfigSave, keepsTheEarlierFileWholeAndTheNextSaveWorks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("unit.cnf"));
    ControllerSettings earlier;
    earlier.PWM_IN_0 = 111;
    ASSERT_TRUE(saveConfigFile(path, earlier).ok());
    const QByteArray earlierBytes = bytesOf(path);
    ControllerSettings newer;
    newer.PWM_IN_0 = 222;
    newer.PWM_OUT_3 = -5;

    const int status =
        saveInLimitedChild(GetParam().killed, [&] { return saveConfigFile(path, newer).ok(); });
    if (GetParam().killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the refused save was reported as done";
    }
    EXPECT_EQ(bytesOf(path), earlierBytes);
    ControllerSettings loaded;
    ASSERT_TRUE(loadConfigFile(path, loaded).ok());
    EXPECT_EQ(loaded, earlier);

    ASSERT_TRUE(saveConfigFile(path, newer).ok());
    ASSERT_TRUE(loadConfigFile(path, loaded).ok());
    EXPECT_EQ(loaded, newer);
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptedConfigSave,
                         ::testing::Values(Interruption{"disk_refuses", false},
                                           Interruption{"writer_killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv
