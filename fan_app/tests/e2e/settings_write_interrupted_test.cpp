// A settings save that the disk refuses, or that dies half-way, leaves the earlier file whole.
#include "shell/connection_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace talso::shell {
namespace {

constexpr rlim_t kFileSizeLimit = 4096;

struct Interruption {
    const char* name;
    bool killed; // SIGXFSZ ends the writer; otherwise the write fails with EFBIG
};

// Runs `save` in a child process that may not write files past kFileSizeLimit bytes.
// Returns the child's wait status.
int SaveInLimitedChild(bool killed, const std::function<bool()>& save) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        rlimit limit{kFileSizeLimit, kFileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

ConnectionList ManyFans(int count) {
    ConnectionList list;
    for (int n = 0; n < count; ++n)
        list.append({QStringLiteral("Fan %1").arg(n),
                     QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper()});
    list.select(count);
    return list;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InterruptedSettingsSave : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedSettingsSave, keepsTheEarlierFileWholeAndTheNextSaveWorks) {
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    const QString path = documents.filePath(SettingsFileName);
    const ConnectionList earlier = ManyFans(2);
    ASSERT_TRUE(SaveConnectionList(earlier, -1, path));
    const QByteArray earlierBytes = Bytes(path);
    const ConnectionList larger = ManyFans(500);
    ASSERT_GT(SerializeConnectionList(larger).size(), qsizetype(kFileSizeLimit));

    const int status =
        SaveInLimitedChild(GetParam().killed, [&] { return SaveConnectionList(larger, -1, path); });
    if (GetParam().killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the refused save was reported as done";
    }
    EXPECT_EQ(Bytes(path), earlierBytes);
    const LoadResult loaded = LoadConnectionList(path);
    EXPECT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.list, earlier);

    ASSERT_TRUE(SaveConnectionList(larger, -1, path));
    EXPECT_EQ(LoadConnectionList(path).list, larger);
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptedSettingsSave,
                         ::testing::Values(Interruption{"disk_refuses", false},
                                           Interruption{"writer_killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace talso::shell
