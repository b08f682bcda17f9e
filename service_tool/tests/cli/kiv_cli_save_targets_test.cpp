// What the companion does with whatever sits where it is told to save: a device, a pipe, a
// socket, a folder, a read-only file of an ordinary user, a symbolic link.
#include "cli_run.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace {

using kiv::test::CliRun;
using kiv::test::runCli;
namespace fs = std::filesystem;

// What make() puts at the path before the run. Link and DanglingLink differ only in whether the
// file they point to exists.
enum class Target { Device, Pipe, Socket, Folder, ReadOnly, Link, DanglingLink };

// One kind of target and the outcome due for it; an exit code of 0 means the save goes through,
// and then `says` is not looked at.
struct TargetCase {
    const char* name;
    Target target;
    int exitCode;
    const char* says; // in standard error when refused
};

// `words` is cut at each single space, so "config save" gives two arguments, to which the test
// adds the path.
struct SaveCommand {
    const char* name;
    const char* words;
};

// 15 bytes that neither command would write: they do not begin with the ':' of a HEX file and are
// not the 132 bytes of a saved configuration.
const QByteArray OldBytes("kept as it was\n");

// Follows a link, as QFile opens what it points to. A file that cannot be opened gives an empty
// array, without a failure of its own.
QByteArray contentOf(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
void writeOld(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << OldBytes.toStdString();
}

// The launcher that runs the companion as an ordinary user, or a reason why there is none.
QStringList asOrdinaryUser(std::string& whyNot) {
    // An empty launcher with `whyNot` untouched means none is needed; an empty launcher with a
    // reason means the test has to be skipped.
    if (::geteuid() != 0)
        return {}; // this test already runs as one
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty() || ::getpwnam("nobody") == nullptr) {
        whyNot = "running as root without setpriv or a user nobody: root writes read-only files";
        return {};
    }
    // Supplementary groups are dropped as well, or the companion would keep those of root.
    return {setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
            QStringLiteral("--clear-groups")};
}

// Gives the folder and `path` to nobody when the test runs as root, so nobody's own file is
// read-only to nobody.
void handToNobody(const fs::path& folder, const fs::path& path) {
    if (::geteuid() != 0)
        return;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The folder goes to nobody too: that user may then create and rename files in it, so a
    // refusal has to come from the mode of the file itself.
    ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
}

// `target` made at `path`; a link points to `linked`, by a relative name.
void make(Target target, const fs::path& path, const fs::path& linked) {
    switch (target) {
    case Target::Device:
        // The numbers of /dev/full, which a clobbered save would turn into a file.
        ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
        break;
    // No reader opens this pipe, so a plain open for writing would block; the companion has to
    // look at the type first.
    case Target::Pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        break;
    case Target::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // `address` starts zeroed and the copy stops one byte short of the array, so the path
        // stays terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind() makes the socket's node in the folder, and the node stays there after the
        // descriptor is closed.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    case Target::Folder:
        ASSERT_TRUE(fs::create_directory(path));
        break;
    case Target::ReadOnly:
        // Written before the chmod, since an ordinary user could not open the file for writing
        // afterwards.
        writeOld(path);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        break;
    case Target::Link:
        writeOld(linked);
        // The link holds a bare file name, which is resolved from the link's own folder; `path`
        // and `linked` must therefore share one.
        fs::create_symlink(linked.filename(), path);
        break;
    case Target::DanglingLink:
        fs::create_symlink(linked.filename(), path);
        break;
    }
}

// Pairs each command with each target, 2 x 7 = 14 tests, each in a fresh folder.
class KivCliSaveTargets : public testing::TestWithParam<std::tuple<SaveCommand, TargetCase>> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path folder() const { return fs::path(dir.path().toStdString()); }
    QTemporaryDir dir;
};

TEST_P(KivCliSaveTargets, OnlyANewOrRegularWritableFileIsReplacedAndALinkIsWrittenThrough) {
    const auto& [command, c] = GetParam();
    const fs::path path = folder() / "unit.out";
    const fs::path linked = folder() / "kept.out";
    if (c.target == Target::Device && ::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    QStringList launcher;
    // Only this case needs another user; the rest run the companion as the user of the test.
    if (c.target == Target::ReadOnly) {
        std::string whyNot;
        launcher = asOrdinaryUser(whyNot);
        if (!whyNot.empty())
            GTEST_SKIP() << whyNot;
    }
    make(c.target, path, linked);
    if (c.target == Target::ReadOnly) {
        // QTemporaryDir opens its folder to the owner alone; 0755 lets other users look into it.
        ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
        handToNobody(folder(), path);
    }
    QStringList arguments = QString::fromLatin1(command.words).split(QLatin1Char(' '));
    arguments << QString::fromStdString(path.string());
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"), arguments, launcher);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    if (c.exitCode != 0) {
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.says))) << run.err.toStdString();
        // Refused before the controller was looked for.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Pid:"))) << run.out.toStdString();
    }

    // symlink_status does not follow a link, so a link replaced by a regular file would be seen
    // here.
    const fs::file_status after = fs::symlink_status(path);
    switch (c.target) {
    case Target::Device:
        EXPECT_EQ(after.type(), fs::file_type::character);
        break;
    case Target::Pipe:
        EXPECT_EQ(after.type(), fs::file_type::fifo);
        break;
    case Target::Socket:
        EXPECT_EQ(after.type(), fs::file_type::socket);
        break;
    case Target::Folder:
        EXPECT_EQ(after.type(), fs::file_type::directory);
        // A temporary file left inside the folder would show here.
        EXPECT_TRUE(fs::is_empty(path));
        break;
    case Target::ReadOnly:
        EXPECT_EQ(contentOf(path), OldBytes);
        break;
    case Target::Link:
    case Target::DanglingLink: {
        EXPECT_EQ(after.type(), fs::file_type::symlink);
        const QByteArray saved = contentOf(linked);
        // Behind SymbolicLink the old bytes must be gone. Behind DanglingSymbolicLink a file never
        // made reads as empty, which passes here but fails the next check: no ':' in front and not
        // 132 bytes.
        EXPECT_NE(saved, OldBytes);
        EXPECT_TRUE(command.words == std::string("read") ? saved.startsWith(':')
                                                         : saved.size() == 132)
            << saved.left(40).toStdString();
        // Nothing but the link, its file and no temporary left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, KivCliSaveTargets,
    testing::Combine(
        testing::Values(SaveCommand{"Read", "read"}, SaveCommand{"ConfigSave", "config save"}),
        testing::Values(
            TargetCase{"Device", Target::Device, 5, "it is a device, not a regular file"},
            TargetCase{"Pipe", Target::Pipe, 5, "it is a named pipe, not a regular file"},
            TargetCase{"Socket", Target::Socket, 5, "it is a socket, not a regular file"},
            TargetCase{"Folder", Target::Folder, 5, "it is a folder, not a file"},
            TargetCase{"ReadOnlyOfAnOrdinaryUser", Target::ReadOnly, 5, "it is read-only"},
            TargetCase{"SymbolicLink", Target::Link, 0, ""},
            TargetCase{"DanglingSymbolicLink", Target::DanglingLink, 0, ""})),
    [](const auto& info) {
        // gtest wants names that are unique and made of letters and digits: "ConfigSave" and
        // "Pipe" give "ConfigSavePipe".
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

struct ReportCase {
    const char* name;
    Target target;
};

class KivCliReportTargets : public testing::TestWithParam<ReportCase> {};

// A station run never waits on a pipe nor writes its records into a device.
TEST_P(KivCliReportTargets, AnythingButARegularFileIsRefusedBeforeAnyDeviceIsTouched) {
    const ReportCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path path = fs::path(dir.path().toStdString()) / "station.jsonl";
    if (c.target == Target::Device && ::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    // No link is among these cases, so the third argument goes unused.
    make(c.target, path, {});
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"),
                              {QStringLiteral("--report"), QString::fromStdString(path.string()),
                               QStringLiteral("identify")});
    EXPECT_EQ(run.exitCode, 5) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot be written"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a regular file"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("Pid:"))) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reports, KivCliReportTargets,
                         testing::Values(ReportCase{"Pipe", Target::Pipe},
                                         ReportCase{"Device", Target::Device},
                                         ReportCase{"Socket", Target::Socket}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KivCliReportLink, IsAppendedToTheFileTheLinkPointsTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder(dir.path().toStdString());
    writeOld(folder / "all-units.jsonl");
    fs::create_symlink("all-units.jsonl", folder / "station.jsonl");
    const CliRun run = runCli(QStringLiteral("sim:usbxpress"),
                              {QStringLiteral("--report"),
                               QString::fromStdString((folder / "station.jsonl").string()),
                               QStringLiteral("identify")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(fs::is_symlink(folder / "station.jsonl"));
    const QByteArray kept = contentOf(folder / "all-units.jsonl");
    // The old bytes still come first, and the newline they end in lets the new record start a line
    // of its own.
    EXPECT_TRUE(kept.startsWith(OldBytes));
    EXPECT_TRUE(kept.contains("\"command\":\"identify\"")) << kept.toStdString();
}

} // namespace
