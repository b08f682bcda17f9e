// A list of fans that is there but that the user may not read, as an ordinary user meets it:
// the window changes nothing in it and says why, the companion and the bridge say it too.
// Run through as_ordinary_user.sh: root reads any file.
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell_harness.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

using namespace talso;
using shell::testing::settingsBytes;
using shell::testing::ShellHarness;

namespace {

constexpr auto kKitchenId = "0123456789ABCDEF";
constexpr auto kBathId = "FEDCBA9876543210";
// The window shows these after its default connection, so row 0 is the default, row 1 is "Fan 1"
// and row 2 is "Bath".
const std::vector<std::pair<QString, QString>> kTwoFans = {{"Fan 1", kKitchenId},
                                                           {"Bath", kBathId}};
constexpr QFileDevice::Permissions kOwnerReadWrite =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// What the file holds, read as its owner may once the permission is back.
QByteArray bytesAsOwner(const QString& path) {
    // The earlier permissions are put back afterwards, so a locked list stays locked for the rest
    // of the test. A file that can't be opened gives empty bytes, which differ from the saved
    // ones.
    const QFileDevice::Permissions before = QFile::permissions(path);
    QFile::setPermissions(path, kOwnerReadWrite);
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QFile::setPermissions(path, before);
    return bytes;
}

// Really opens the file instead of looking at its permission bits, because root can open it
// whatever they say.
bool readable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// The whole expected message, with its typographic quotes and the path in the platform's own form,
// since the tests compare it for equality.
QString englishReason(const QString& path) {
    return QStringLiteral("The list of fans in \u201C%1\u201D can\u2019t be read, so changes "
                          "can\u2019t be saved. Check the file\u2019s permissions and try again.")
        .arg(QDir::toNativeSeparators(path));
}

// An exit code of -1 stands for a program that crashed or wasn't waited for.
struct Run {
    int exitCode = -1;
    QString err;
};

} // namespace

// Each test gets a fresh harness, writes a list of two fans and takes the read permission away,
// either before the window or program starts or while it runs. The window is checked through its
// messages, its rows and the bytes of the file; the two command-line programs through exit code
// and error output. cleanup() stops the program and gives the permission back, also after a failed
// test.
class UnreadableListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unreadableAtStart_isLeftAloneAndEachChangeSaysWhy_data();
    void unreadableAtStart_isLeftAloneAndEachChangeSaysWhy();
    void unreadableWhileRunning_selectEditAndRemoveChangeNothing();
    void readableAgain_showsItsFansAndSavesAgain();
    void companion_saysTheListCannotBeRead();
    void bridgeAtStart_endsWithTheUnreadableStatus();
    void bridgeOnAReload_keepsRunningAndSaysSo();

private:
    void lockList() {
        // An empty set takes away reading and writing for the owner too.
        QVERIFY(QFile::setPermissions(harness_->settingsPath(), {}));
        if (readable(harness_->settingsPath()))
            QSKIP("this user reads files without read permission (root?); run the test "
                  "through as_ordinary_user.sh");
    }
    void openWindow() {
        harness_->openWindow();
        harness_->showPage(page());
    }
    void tapRow(int row) {
        QListWidget* list = page()->listBoxConnection;
        // Item rectangles are in the coordinates of the viewport, so the click goes there and not
        // to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    Run runProgram(const char* program, const QStringList& arguments, bool toEnd = true);
    shell::ConnectionListPage* page() const { return harness_->window().connectionList(); }

    std::unique_ptr<ShellHarness> harness_;
    // A member, so that a program started without waiting runs on after runProgram() returns and
    // cleanup() can still stop it.
    QProcess bridge_;
};

void UnreadableListTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void UnreadableListTest::cleanup() {
    // The process is ended before the harness goes, as it works in the harness's temporary folder.
    if (bridge_.state() != QProcess::NotRunning) {
        bridge_.kill();
        bridge_.waitForFinished();
    }
    if (QFileInfo::exists(harness_->settingsPath()))
        QFile::setPermissions(harness_->settingsPath(), kOwnerReadWrite);
    harness_.reset();
}

void UnreadableListTest::unreadableAtStart_isLeftAloneAndEachChangeSaysWhy_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("tap on the default fan") << "ListBox_Connection";
    QTest::newRow("tap on add") << "Image_Add";
    QTest::newRow("tap on search") << "Image_search";
}

void UnreadableListTest::unreadableAtStart_isLeftAloneAndEachChangeSaysWhy() {
    QFETCH(QString, control);
    const QByteArray original = settingsBytes(1, kTwoFans);
    harness_->writeSettingsFile(original);
    lockList();
    openWindow();
    // Only the default connection is there; the two fans of the file couldn't be read.
    QCOMPARE(page()->listBoxConnection->count(), 1);
    // Opening the window says nothing yet; the message belongs to the first attempt to change
    // something.
    QVERIFY(harness_->messages.isEmpty());

    if (control == "ListBox_Connection")
        tapRow(0);
    else
        QTest::mouseClick(harness_->find(control.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(harness_->messages, QStringList{englishReason(harness_->settingsPath())});
    // The refused action must not have begun: no form for a new fan is open and no search is
    // running.
    QVERIFY(!page()->rectangleAddEditConn->isVisible());
    QVERIFY(!page()->timerSearchFan.isActive());
    QCOMPARE(page()->listBoxConnection->count(), 1);
    QCOMPARE(bytesAsOwner(harness_->settingsPath()), original);
    // Hidden files are listed as well, so a temporary file or a second copy left beside the list
    // would be noticed.
    QCOMPARE(QDir(QFileInfo(harness_->settingsPath()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Welo config.ini"});
}

void UnreadableListTest::unreadableWhileRunning_selectEditAndRemoveChangeNothing() {
    harness_->writeSettingsFile(settingsBytes(1, kTwoFans));
    openWindow();
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    // Taken after the window has opened, so whatever the start wrote is part of the comparison.
    const QByteArray saved = harness_->settingsFile();
    lockList();

    tapRow(2);
    // The tap on row 2 is taken back: both the list and the link still have fan 1 selected.
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    QCOMPARE(harness_->window().link().uiState().selected().itemIndex, 1);
    QTest::mouseClick(page()->imageEditOff, Qt::LeftButton);
    QVERIFY(!page()->rectangleAddEditConn->isVisible());
    QTest::mouseClick(page()->imageRemoveOff, Qt::LeftButton);
    // The refusal comes before the question whether to remove the fan.
    QVERIFY(harness_->questions.isEmpty());
    // One message each for selecting, editing and removing.
    QCOMPARE(harness_->messages.size(), 3);
    QCOMPARE(harness_->messages.last(), englishReason(harness_->settingsPath()));
    QCOMPARE(page()->listBoxConnection->count(), 3);
    QCOMPARE(bytesAsOwner(harness_->settingsPath()), saved);
}

void UnreadableListTest::readableAgain_showsItsFansAndSavesAgain() {
    harness_->writeSettingsFile(settingsBytes(1, kTwoFans));
    lockList();
    openWindow();
    tapRow(0);
    QCOMPARE(harness_->messages.size(), 1);

    QVERIFY(QFile::setPermissions(harness_->settingsPath(), kOwnerReadWrite));
    // This tap reads the list again: no second message, all three rows appear, and the selection
    // is row 1 as stored in the file, not the tapped row 0.
    tapRow(0);
    QCOMPARE(harness_->messages.size(), 1);
    QCOMPARE(page()->listBoxConnection->count(), 3);
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    tapRow(2);
    QCOMPARE(page()->listBoxConnection->currentRow(), 2);
    // Saving works again and changes only the chosen fan, from 1 to 2.
    QCOMPARE(harness_->settingsFile(), settingsBytes(2, kTwoFans));
}

// Starts the program on the harness's folder, with its fan traffic sent to a local socket that
// never answers. Port 0 lets the system pick a free port, whose number is then handed over in the
// environment. The socket lives only as long as this call. With toEnd false the result is an empty
// Run and the program runs on in bridge_.
Run UnreadableListTest::runProgram(const char* program, const QStringList& arguments, bool toEnd) {
    QUdpSocket silentFan;
    silentFan.bind(QHostAddress::LocalHost, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TALSO_FAN_DOCUMENTS_DIR", QFileInfo(harness_->settingsPath()).path());
    environment.insert("TALSO_FAN_AP_HOST", "127.0.0.1");
    environment.insert("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    environment.insert("TALSO_FAN_PORT", QString::number(silentFan.localPort()));
    bridge_.setProcessEnvironment(environment);
    bridge_.start(QString::fromLatin1(program), arguments);
    if (!toEnd)
        return {};
    bridge_.waitForFinished(30000);
    // A crash has no meaningful exit code, so it is reported as -1 and can't match an expected
    // status.
    return {bridge_.exitStatus() == QProcess::NormalExit ? bridge_.exitCode() : -1,
            QString::fromUtf8(bridge_.readAllStandardError())};
}

void UnreadableListTest::companion_saysTheListCannotBeRead() {
    harness_->writeSettingsFile(settingsBytes(1, kTwoFans));
    lockList();
    const Run run = runProgram(TALSO_FAN_CLI_PATH, {"--name", "Fan 1", "status"});
    QCOMPARE(run.exitCode, 8);
    QVERIFY2(run.err.contains("cannot read the connection list " + harness_->settingsPath()),
             qPrintable(run.err));
    // The first letter is left out so that both "Permission" and "permission" match.
    QVERIFY2(run.err.contains("ermission denied"), qPrintable(run.err));
    // An unreadable list must not be taken for a list without this fan.
    QVERIFY(!run.err.contains("no fan named"));
}

void UnreadableListTest::bridgeAtStart_endsWithTheUnreadableStatus() {
    harness_->writeSettingsFile(settingsBytes(1, kTwoFans));
    lockList();
    // The status has to be the same whether the bridge serves the whole list or one fan given by
    // its id.
    for (const QStringList& fans : {QStringList{}, QStringList{"--fan", kBathId}}) {
        const Run run =
            runProgram(TALSO_FAN_MQTT_PATH, QStringList{"--broker", "127.0.0.1:9"} + fans);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("cannot read the list of fans " + harness_->settingsPath()),
                 qPrintable(run.err));
    }
}

void UnreadableListTest::bridgeOnAReload_keepsRunningAndSaysSo() {
    harness_->writeSettingsFile(settingsBytes(1, kTwoFans));
    // No broker: the bridge keeps trying it and watches the list meanwhile.
    runProgram(TALSO_FAN_MQTT_PATH, {"--broker", "127.0.0.1:9"}, false);
    QVERIFY(bridge_.waitForStarted());
    QString log;
    auto logSays = [&](const char* words) {
        return QTest::qWaitFor(
            [&] {
                // Reading empties the process's buffer, so the text is collected in log. Each
                // search covers everything since the start, and a phrase that came early is found
                // at once.
                log += QString::fromUtf8(bridge_.readAllStandardError());
                return log.contains(QLatin1String(words));
            },
            20000);
    };
    // Waiting for this first shows that the bridge got past its start, so the lock below meets a
    // running bridge and not one that is still starting.
    QVERIFY2(logSays("cannot reach the broker"), qPrintable(log));
    lockList();
    QVERIFY2(logSays("; serving the fans of the last list read"), qPrintable(log));
    QVERIFY(log.contains("cannot read the list of fans " + harness_->settingsPath()));
    QVERIFY(QFile::setPermissions(harness_->settingsPath(), kOwnerReadWrite));
    QVERIFY2(logSays("the list of fans can be read again"), qPrintable(log));
    QCOMPARE(bridge_.state(), QProcess::Running);
    // While the list was unreadable, its fans must not have been treated as removed.
    QVERIFY(!log.contains("left the list"));
}

QTEST_MAIN(UnreadableListTest)
#include "unreadable_list_test.moc"
