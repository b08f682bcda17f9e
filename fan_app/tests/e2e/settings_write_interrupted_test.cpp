// A settings save that the disk refuses, or that dies half-way, leaves the earlier file whole.
#include "settings/connection_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace talso::settings {
namespace {

// Each ID is n as 16 upper-case hex digits, so n = 10 gives 000000000000000A and no two fans share
// one.
ConnectionList manyFans(int count) {
    ConnectionList list;
    for (int n = 0; n < count; ++n)
        list.append({QStringLiteral("Fan %1").arg(n),
                     QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).toUpper()});
    list.select(count);
    return list;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One way to cut a save short. The limit is in bytes and must be smaller than the file that `fans`
// entries make, or nothing is interrupted.
struct Interruption {
    const char* name;
    int fans;
    rlim_t fileSizeLimit;
    bool killed; // SIGXFSZ ends the writer; otherwise the write fails with EFBIG
};

void PrintTo(const Interruption& how, std::ostream* out) {
    *out << how.name;
}

// Runs `save` in a child process that may not write files past the limit. Returns the child's
// wait status.
int saveInLimitedChild(const Interruption& how, const std::function<bool()>& save) {
    // The signal disposition and the size limit apply to a whole process, so a child takes them
    // and the test itself can still write freely.
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, how.killed ? SIG_DFL : SIG_IGN);
        // With a limit of 100 the first 100 bytes of a file go through and the rest is refused;
        // with 0 not even the first byte is written.
        rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program. Status 0 means the save claimed success, 1 that it reported failure.
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

class InterruptedSettingsSave : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedSettingsSave, keepsTheEarlierFileWholeAndTheNextSaveWorks) {
    const Interruption& how = GetParam();
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    const QString path = documents.filePath(SettingsFileName);
    const ConnectionList earlier = manyFans(2);
    ASSERT_TRUE(saveConnectionList(earlier, -1, path));
    const QByteArray earlierBytes = bytes(path);
    const ConnectionList larger = manyFans(how.fans);
    // Proves that the limit really bites: a file that fits would let the child finish its save.
    ASSERT_GT(serializeConnectionList(larger).size(), qsizetype(how.fileSizeLimit));

    // The child works on a copy of the memory but on the same disk, so the parent sees whatever it
    // left at `path`.
    const int status =
        saveInLimitedChild(how, [&] { return saveConnectionList(larger, -1, path); });
    // A killed writer never returns from the save, so only the signal can be checked; a refused
    // write must come back as an ordinary exit with status 1.
    if (how.killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the refused save was reported as done";
    }
    EXPECT_EQ(bytes(path), earlierBytes);
    const LoadResult loaded = loadConnectionList(path);
    EXPECT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.list, earlier);

    // The parent has no size limit. This save shows that whatever the interrupted one left in the
    // folder does not block the next.
    ASSERT_TRUE(saveConnectionList(larger, -1, path));
    EXPECT_EQ(loadConnectionList(path).list, larger);
}

// Three fans make a file of about 200 bytes, far below any write buffer.
INSTANTIATE_TEST_SUITE_P(
    Faults, InterruptedSettingsSave,
    ::testing::Values(Interruption{"three_fans_disk_already_full", 3, 0, false},
                      Interruption{"three_fans_disk_fills_mid_write", 3, 100, false},
                      Interruption{"three_fans_writer_killed_mid_write", 3, 100, true},
                      Interruption{"many_fans_disk_fills_mid_write", 500, 4096, false},
                      Interruption{"many_fans_writer_killed_mid_write", 500, 4096, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Exit codes of the full-disk child.
enum FullDiskOutcome {
    FullDiskKept = 0,
    FullDiskSaveReportedDone = 1,
    FullDiskFileChanged = 2,
    FullDiskSetupFailed = 3,
    // Neither a pass nor a failure: the parent skips the test on this code.
    FullDiskNoMount = 77,
};

// In a mount namespace of its own: a tiny tmpfs holding a good file, filled to the last byte,
// then a save of three fans.
FullDiskOutcome saveOnFullTmpfs(const QString& folder) {
    // Mounts are made private first, so that the tmpfs does not spread to the namespace the test
    // program runs in. It goes away with the child.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return FullDiskNoMount;
    const QByteArray where = QFile::encodeName(folder);
    if (mount("talso-fan-test", where.constData(), "tmpfs", 0, "size=64k") != 0)
        return FullDiskNoMount;
    const QString path = QDir(folder).filePath(SettingsFileName);
    // The good file has to be written before the filler takes the space.
    if (!saveConnectionList(manyFans(1), -1, path))
        return FullDiskSetupFailed;
    const QByteArray before = bytes(path);
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered, so that a full disk shows up in the write call itself and not in a later flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FullDiskSetupFailed;
    const QByteArray block(512, 'x');
    // A short write still returns a positive count, so the loop ends only when nothing more fits.
    // The filler stays in place during the save below.
    while (filler.write(block) > 0) {
    }
    if (saveConnectionList(manyFans(3), -1, path))
        return FullDiskSaveReportedDone;
    return bytes(path) == before ? FullDiskKept : FullDiskFileChanged;
}

TEST(FullDiskSettingsSave, reportsTheFailureAndKeepsTheFileByteForByte) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const pid_t child = fork();
    if (child == 0)
        _exit(saveOnFullTmpfs(folder.path()));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The skip comes first, since the checks below would count a missing mount as a failure. The
    // last check alone catches every bad outcome; the two before it tell which one it was.
    if (WEXITSTATUS(status) == FullDiskNoMount)
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    EXPECT_NE(WEXITSTATUS(status), FullDiskSetupFailed);
    EXPECT_NE(WEXITSTATUS(status), FullDiskSaveReportedDone) << "the full disk was not reported";
    EXPECT_EQ(WEXITSTATUS(status), FullDiskKept);
}

} // namespace
} // namespace talso::settings
