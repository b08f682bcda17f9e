// "Save Config" pointed at whatever a technician may pick or type: only a new file or a regular
// file they may write is replaced, and a symbolic link is written through. CTest also runs this
// as an ordinary user, where the read-only row is met and the device row is skipped.
#include "backends/backends.h"
#include "fake_dialogs.h"
#include "ui/control_mode_page.h"
#include "ui/main_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using kiv::ui::MainWindow;
using kiv::ui::testing::FakeDialogs;
namespace fs = std::filesystem;

namespace {
// What stands at the path the save dialog returns. The switch in the test builds it afresh for the
// row.
enum class Target { Device, Pipe, Socket, Folder, ReadOnly, Link, DanglingLink };

// Written before the save, so that a refused file can be shown to be unchanged and a replaced one
// to have new content.
const QByteArray OldBytes("kept as it was\n");

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with content or a size that is not empty.
QByteArray contentOf(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeOld(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(OldBytes) == OldBytes.size();
}

// Binding creates the socket's name in the file system, and that name stays after the descriptor
// is closed. The zeroed address and the copy that stops one byte short keep the path terminated.
bool makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
} // namespace
// Lets QTest carry the enum in a data column. It stands outside the unnamed namespace because the
// macro specialises a Qt template, and before the first addColumn that needs it.
Q_DECLARE_METATYPE(Target)

class SaveConfigTargetsTest : public QObject {
    Q_OBJECT

private slots:
    // The refusal is the part of the error message after the path, and the test compares it word
    // for word, so a changed wording must be changed here too.
    void saveConfigReplacesOnlyWhatIsAWritableFile_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("device") << Target::Device << "it is a device, not a regular file";
        QTest::newRow("pipe") << Target::Pipe << "it is a named pipe, not a regular file";
        QTest::newRow("socket") << Target::Socket << "it is a socket, not a regular file";
        QTest::newRow("folder") << Target::Folder << "it is a folder, not a file";
        QTest::newRow("read-only") << Target::ReadOnly << "it is read-only";
        QTest::newRow("symbolic link") << Target::Link << QString();
        QTest::newRow("dangling symbolic link") << Target::DanglingLink << QString();
    }

    // Builds the target in a fresh folder, saves to it through the window with a scripted dialog
    // answer, then checks either the saved file behind the link or the error and the untouched
    // target.
    void saveConfigReplacesOnlyWhatIsAWritableFile() {
        QFETCH(Target, target);
        QFETCH(QString, refusal);
        const bool root = ::geteuid() == 0;
        if (target == Target::Device && !root)
            QSKIP("making a device node needs root");
        if (target == Target::ReadOnly && root)
            QSKIP("root writes read-only files; the run as an ordinary user meets this row");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const fs::path folder(dir.path().toStdString());
        const fs::path path = folder / "unit.cnf";
        const fs::path linked = folder / "kept.cnf";
        switch (target) {
        case Target::Device:
            QCOMPARE(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
            break;
        // Opening a pipe for writing normally blocks until a reader comes, so a save that opened
        // the path before looking at its type could hang on this row.
        case Target::Pipe:
            QCOMPARE(::mkfifo(path.c_str(), 0666), 0);
            break;
        case Target::Socket:
            QVERIFY(makeSocket(path));
            break;
        case Target::Folder:
            QVERIFY(fs::create_directory(path));
            break;
        case Target::ReadOnly:
            QVERIFY(writeOld(path));
            QCOMPARE(::chmod(path.c_str(), 0444), 0);
            break;
        case Target::Link:
            QVERIFY(writeOld(linked));
            // The link holds the bare name kept.cnf, which is resolved from the link's own folder,
            // so both names must stay in the same folder.
            fs::create_symlink(linked.filename(), path);
            break;
        // Nothing is written at kept.cnf here, so the save has to create the file the link names.
        case Target::DanglingLink:
            fs::create_symlink(linked.filename(), path);
            break;
        }
        // symlink_status looks at the path itself and does not follow a link, here and in the
        // checks below.
        const fs::file_type before = fs::symlink_status(path).type();

        auto fake = std::make_unique<FakeDialogs>();
        // Ownership moves into the window below, so a plain pointer is kept to set the answer and
        // read the errors.
        FakeDialogs* dialogs = fake.get();
        MainWindow form(kiv::makeBridgeBackend("sim:usbxpress"), std::move(fake),
                        kiv::DeviceSession::Options{std::chrono::milliseconds(0)});
        form.shownRecord().PWM_IN_2 = 420;
        dialogs->saveAnswer = QString::fromStdString(path.string());
        form.saveConfiguration();

        const QString status = form.controlMode().statusMemo()->toPlainText();
        if (refusal.isEmpty()) {
            QVERIFY2(dialogs->errors.isEmpty(), qPrintable(dialogs->errors.join('|')));
            QCOMPARE(status, QStringLiteral("Save current config to file OK"));
            // A save that renamed a new file over the path would leave a regular file here instead
            // of the link.
            QCOMPARE(fs::symlink_status(path).type(), fs::file_type::symlink);
            const QByteArray saved = contentOf(linked);
            QCOMPARE(saved.size(), 132);
            // 420 is 0x01A4, stored as four bytes with the lowest first: A4 01 00 00. PWM_IN_2
            // takes bytes 12 to 15 of the 132.
            QCOMPARE(saved.mid(12, 4), QByteArray("\xa4\x01\x00\x00", 4));
            // The link and its target are the two entries. A temporary file left behind would make
            // three.
            QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
            return;
        }
        QCOMPARE(dialogs->errors.size(), 1);
        QCOMPARE(dialogs->errors.first(), *dialogs->saveAnswer + QStringLiteral(": ") + refusal);
        QVERIFY(status.isEmpty());
        // The type shows that no new file took the target's place. It cannot tell an old regular
        // file from a new one, hence the content check for the read-only row.
        QCOMPARE(fs::symlink_status(path).type(), before);
        if (target == Target::ReadOnly)
            QCOMPARE(contentOf(path), OldBytes);
        if (target == Target::Folder)
            QVERIFY(fs::is_empty(path));
    }
};

// The test opens real widgets, so it needs the application object this macro creates. The moc
// include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SaveConfigTargetsTest)
#include "save_config_targets_test.moc"
