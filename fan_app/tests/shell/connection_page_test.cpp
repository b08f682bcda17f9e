/*
 * Drives the connection list page and its add/edit dialog with simulated clicks and keys, then
 * compares the settings file byte for byte with what settingsBytes builds. A test first writes a
 * settings file if it needs one, then calls openWindow, because the window reads the file, and may
 * rewrite it, while starting. After that it acts through page() and dialog() and checks the shown
 * rows, the messages and the file. Row 0 is the default connection and fans follow from row 1, so
 * the first argument of settingsBytes equals the row expected to be selected.
 */
#include "shell/connection_dialog.h"
#include "shell/connection_page.h"
#include "shell_harness.h"

#include <QLineEdit>
#include <QListWidget>
#include <QStringEncoder>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace talso;
using shell::testing::settingsBytes;
using shell::testing::ShellHarness;

namespace {

// The IDs are sixteen upper-case hex digits, the form the ID field lets through, so typed text and
// stored text can be compared directly.
constexpr auto kKitchenId = "0123456789ABCDEF";
constexpr auto kBathId = "FEDCBA9876543210";
constexpr auto kBedroomId = "00112233AABBCCDD";
constexpr auto kFailure = "Failure! Try again.";

// The umlaut makes the encoding matter: ü is two bytes in UTF-8 and one in Latin-1. With the
// default connection these three fans make four entries, hence "Amount of connections=4" in the
// files built from them.
const std::vector<std::pair<QString, QString>> kThreeFans = {
    {"Kitchen", kKitchenId}, {QString::fromUtf8("Küche"), kBathId}, {"Bedroom", kBedroomId}};

// While alive, no file of this process may grow past `bytes`: writes beyond fail with EFBIG,
// as they fail with ENOSPC on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ must be ignored before the limit drops, since its default action ends the process
    // instead of letting the write fail. Only the soft limit is lowered; keeping rlim_max lets the
    // destructor raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so the signal is still ignored for as long as a write could
        // hit the limit. Both settings belong to the whole process, so keep the object's scope
        // short.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// A file that can't be opened and an empty one both give an empty array. Comparing with non-empty
// expected bytes therefore also proves that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in declaration order, with init and cleanup around each test and
// around each row of a data table. A slot ending in _data fills the table for the test of the same
// name. The helpers sit in the plain private section so that they aren't run as tests.
class ConnectionPageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStart_writesOnlyTheDefaultConnection();
    void addEditRemove_keepTheFileByteExact();
    void removingFirstFan_selectsTheDefaultAndDisablesEditAndRemove();
    void answeringNoToDelete_keepsTheFan();
    void confirmWithBadInput_showsItsMessageAndKeepsTheDialog_data();
    void confirmWithBadInput_showsItsMessageAndKeepsTheDialog();
    void idField_keepsHexDigitsInUpperCaseUpToSixteen();
    void nameField_takesThirtyCharacters();
    void restart_reloadsTheEditedFanAndFramesCarryItsId();
    void unknownChosenNumber_selectsTheDefault();
    void unwritableFile_leavesTheListOnScreenAndSaysSo();
    void startOnAFullDisk_keepsTheFileByteForByteAndSaysSo_data();
    void startOnAFullDisk_keepsTheFileByteForByteAndSaysSo();
    void startWithAFileReadInPart_keepsTheOriginalBeside_data();
    void startWithAFileReadInPart_keepsTheOriginalBeside();
    void laterCleanStart_leavesTheKeptOriginalAlone();
    void start_removesWhatAKilledSaveLeftAndNothingElse();
    void defaultHelp_showsItsMessage();

private:
    // Call this after writeSettingsFile, or the start-up under test won't see that file. It can be
    // called again after closeWindow; page() and dialog() ask the harness for the window at each
    // call, so they follow the new one.
    void openWindow() {
        harness_->openWindow();
        harness_->showPage(page());
    }
    void addThroughDialog(const QString& name, const QString& id);
    QStringList shownNames() const;
    shell::ConnectionListPage* page() const { return harness_->window().connectionList(); }
    shell::ConnectionDialog* dialog() const { return page()->rectangleAddEditConn; }

    // Lives for one test or one data row: set by init, null again after cleanup.
    std::unique_ptr<ShellHarness> harness_;
};

void ConnectionPageTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void ConnectionPageTest::cleanup() {
    // Runs even when a failed check has returned early from the test. Without the reset, init
    // would build the next harness while the old one still existed, because make_unique finishes
    // before the assignment destroys the old object.
    harness_.reset();
}

// Checks nothing itself: refused input shows up in the caller's comparisons. The keys are added to
// whatever the fields hold, so it counts on Add opening the dialog with empty fields.
void ConnectionPageTest::addThroughDialog(const QString& name, const QString& id) {
    QTest::mouseClick(page()->imageAdd, Qt::LeftButton);
    QTest::keyClicks(dialog()->editNameConn, name);
    QTest::keyClicks(dialog()->editIdDevice, id);
    QTest::mouseClick(dialog()->rectangleConfirmAddConn, Qt::LeftButton);
}

QStringList ConnectionPageTest::shownNames() const {
    QStringList names;
    for (int i = 0; i < page()->listBoxConnection->count(); ++i) {
        // The texts live in the widget set on each item, not in the item, so they are found by the
        // labels' object names. Every row must have such a widget with both labels.
        QWidget* row = page()->listBoxConnection->itemWidget(page()->listBoxConnection->item(i));
        names << row->findChild<QLabel*>("Text")->text() + " | " +
                     row->findChild<QLabel*>("Detail")->text();
    }
    return names;
}

void ConnectionPageTest::firstStart_writesOnlyTheDefaultConnection() {
    openWindow();
    QCOMPARE(harness_->settingsFile(), settingsBytes(0, {}));
    QCOMPARE(shownNames(), QStringList{"Default | Via the fan's own Wi-Fi"});
    QVERIFY(page()->imageDefaultConnHelp != nullptr);
    // isVisibleTo(page()) ignores whether the page's own ancestors are shown, so this tests just
    // the switch between the two edit images.
    QVERIFY(page()->imageEditDisable->isVisibleTo(page()));
    QVERIFY(!page()->imageEditOff->isVisibleTo(page()));
}

void ConnectionPageTest::addEditRemove_keepTheFileByteExact() {
    openWindow();
    addThroughDialog("Kitchen", kKitchenId);
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    QCOMPARE(harness_->settingsFile(), settingsBytes(1, {{"Kitchen", kKitchenId}}));
    QVERIFY(page()->imageEditOff->isVisibleTo(page()));
    QVERIFY(page()->imageRemoveOff->isVisibleTo(page()));

    addThroughDialog("Bath", kBathId);
    QCOMPARE(harness_->settingsFile(),
             settingsBytes(2, {{"Kitchen", kKitchenId}, {"Bath", kBathId}}));
    // A new fan goes to the end and becomes the chosen one: default 0, Kitchen 1, Bath 2.
    QCOMPARE(page()->listBoxConnection->currentRow(), 2);

    // Editing the first fan keeps its place in the list.
    QTest::mouseClick(page()->listBoxConnection->itemWidget(page()->listBoxConnection->item(1)),
                      Qt::LeftButton);
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    QTest::mouseClick(page()->imageEditOff, Qt::LeftButton);
    QVERIFY(dialog()->editing());
    QCOMPARE(dialog()->editNameConn->text(), QString("Kitchen"));
    QCOMPARE(dialog()->editIdDevice->text(), QString(kKitchenId));
    // The dialog opens with the fan's present name, so without clearing it the typed keys would be
    // added to "Kitchen".
    dialog()->editNameConn->clear();
    QTest::keyClicks(dialog()->editNameConn, "Kitchen Ø");
    QTest::mouseClick(dialog()->rectangleConfirmEditConn, Qt::LeftButton);
    QCOMPARE(harness_->settingsFile(),
             settingsBytes(1, {{"Kitchen Ø", kKitchenId}, {"Bath", kBathId}}));

    QTest::mouseClick(page()->imageRemoveOff, Qt::LeftButton);
    QCOMPARE(harness_->questions, QStringList{"Delete?"});
    // Removing the chosen fan selects the default, not the neighbour: Bath moves up from row 2 to
    // row 1, yet the stored number becomes 0.
    QCOMPARE(harness_->settingsFile(), settingsBytes(0, {{"Bath", kBathId}}));
    QCOMPARE(shownNames(),
             (QStringList{"Default | Via the fan's own Wi-Fi", "Bath | ID: " + QString(kBathId)}));
    QCOMPARE(harness_->window().link().uiState().selected().itemIndex, 0);
}

void ConnectionPageTest::removingFirstFan_selectsTheDefaultAndDisablesEditAndRemove() {
    harness_->writeSettingsFile(settingsBytes(1, {{"Kitchen", kKitchenId}}));
    openWindow();
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    // Set by hand, as no fan is running here, so that the zero checked below shows that the
    // removal brought the link down.
    harness_->window().link().status().linkUp = 1;
    QTest::mouseClick(page()->imageRemoveOff, Qt::LeftButton);
    QCOMPARE(page()->listBoxConnection->currentRow(), 0);
    QVERIFY(!page()->imageRemoveOff->isVisibleTo(page()));
    QVERIFY(page()->imageRemoveDisable->isVisibleTo(page()));
    QCOMPARE(harness_->window().link().status().linkUp.load(), std::uint8_t{0});
    QCOMPARE(harness_->settingsFile(), settingsBytes(0, {}));
}

void ConnectionPageTest::answeringNoToDelete_keepsTheFan() {
    harness_->writeSettingsFile(settingsBytes(1, {{"Kitchen", kKitchenId}}));
    openWindow();
    harness_->answerYes = false;
    // Taken after the window opened, so a save at start-up doesn't count as a change.
    const QByteArray before = harness_->settingsFile();
    QTest::mouseClick(page()->imageRemoveOff, Qt::LeftButton);
    QCOMPARE(harness_->questions.size(), 1);
    QCOMPARE(page()->listBoxConnection->count(), 2);
    QCOMPARE(harness_->settingsFile(), before);
}

void ConnectionPageTest::confirmWithBadInput_showsItsMessageAndKeepsTheDialog_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    const QString noName = "Enter connection name!";
    const QString badId = "    Incorrect device ID! It must contain 16 characters!";
    // Each row breaks one field and leaves the other valid, so the message can be traced to that
    // field. The leading spaces of the ID message are part of the comparison.
    QTest::newRow("add without name") << false << "" << kKitchenId << noName;
    QTest::newRow("add with short id") << false << "Kitchen"
                                       << "0123" << badId;
    QTest::newRow("edit without name") << true << "" << kKitchenId << noName;
    QTest::newRow("edit with short id") << true << "Kitchen"
                                        << "ABC" << badId;
}

void ConnectionPageTest::confirmWithBadInput_showsItsMessageAndKeepsTheDialog() {
    QFETCH(bool, editing);
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, message);
    // The file chooses fan 1 because Edit is only offered while a fan, not the default, is
    // selected.
    harness_->writeSettingsFile(settingsBytes(1, {{"Bath", kBathId}}));
    openWindow();
    const QByteArray before = harness_->settingsFile();
    QTest::mouseClick(editing ? page()->imageEditOff : page()->imageAdd, Qt::LeftButton);
    dialog()->editNameConn->setText(name);
    dialog()->editIdDevice->setText(id);
    QTest::mouseClick(editing ? dialog()->rectangleConfirmEditConn
                              : dialog()->rectangleConfirmAddConn,
                      Qt::LeftButton);
    QCOMPARE(harness_->messages, QStringList{message});
    QVERIFY(dialog()->isVisible());
    QCOMPARE(dialog()->editNameConn->text(), name);
    QCOMPARE(harness_->settingsFile(), before);
    QTest::mouseClick(editing ? dialog()->rectangleCancelEditConn
                              : dialog()->rectangleCancelAddConn,
                      Qt::LeftButton);
    QVERIFY(!harness_->find("Rectangle_minor")->isVisible());
    QCOMPARE(shownNames().size(), 2);
}

void ConnectionPageTest::idField_keepsHexDigitsInUpperCaseUpToSixteen() {
    openWindow();
    QTest::mouseClick(page()->imageAdd, Qt::LeftButton);
    QLineEdit* id = dialog()->editIdDevice;
    // Of "3a-z" the 3 stays, a becomes A, and the dash and z are dropped. The next fifteen
    // characters would make seventeen, so the final 9 is refused.
    QTest::keyClicks(id, "3a-z");
    QCOMPARE(id->text(), QString("3A"));
    QTest::keyClicks(id, "bcdef0123456789");
    QCOMPARE(id->text(), QString("3ABCDEF012345678"));
    QTest::keyClicks(id, "9");
    QCOMPARE(id->text(), QString("3ABCDEF012345678"));
    // A caret in the middle: the character just typed is the one refused.
    id->setCursorPosition(2);
    QTest::keyClicks(id, "F");
    QCOMPARE(id->text(), QString("3ABCDEF012345678"));
    QCOMPARE(id->cursorPosition(), 2);
}

void ConnectionPageTest::nameField_takesThirtyCharacters() {
    openWindow();
    QTest::mouseClick(page()->imageAdd, Qt::LeftButton);
    QTest::keyClicks(dialog()->editNameConn, QString(31, 'n'));
    QCOMPARE(dialog()->editNameConn->text(), QString(30, 'n'));
    QTest::keyClicks(dialog()->editIdDevice, kKitchenId);
    QTest::mouseClick(dialog()->rectangleConfirmAddConn, Qt::LeftButton);
    QVERIFY(harness_->messages.isEmpty());
    QCOMPARE(harness_->settingsFile(), settingsBytes(1, {{QString(30, 'n'), kKitchenId}}));
}

void ConnectionPageTest::restart_reloadsTheEditedFanAndFramesCarryItsId() {
    harness_->startFan("127.0.0.2", kBathId);
    openWindow();
    addThroughDialog("Kitchen", kKitchenId);
    QTest::mouseClick(page()->imageEditOff, Qt::LeftButton);
    dialog()->editNameConn->setText("Bath");
    dialog()->editIdDevice->setText(kBathId);
    QTest::mouseClick(dialog()->rectangleConfirmEditConn, Qt::LeftButton);
    harness_->closeWindow();
    // Forgets what the first window sent, so a match below can only come from the restarted one
    // and the ID it read from the file.
    harness_->requests.clear();

    openWindow();
    QCOMPARE(shownNames(),
             (QStringList{"Default | Via the fan's own Wi-Fi", "Bath | ID: " + QString(kBathId)}));
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    // The poll asks the fan with that ID for its address; the fan answers only its own ID.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::any_of(harness_->requests.begin(), harness_->requests.end(),
                               [](const auto& r) { return r.deviceId == kBathId; });
        },
        shell::testing::kArrivalTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return harness_->window().link().status().linkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
}

void ConnectionPageTest::unknownChosenNumber_selectsTheDefault() {
    // Number 7 is out of range with one fan, where only 0 and 1 exist. Lowering the whole file
    // also changes the name and the ID, which is why both are expected in lower case, while the
    // rewritten file has its keys in their usual case again.
    QByteArray file = settingsBytes(7, {{"Kitchen", kKitchenId}});
    harness_->writeSettingsFile(file.toLower());
    openWindow();
    QCOMPARE(page()->listBoxConnection->currentRow(), 0);
    // Keys and sections are read without regard to case; values keep theirs.
    QCOMPARE(shownNames().value(1), QString("kitchen | ID: 0123456789abcdef"));
    QCOMPARE(harness_->settingsFile(), settingsBytes(0, {{"kitchen", "0123456789abcdef"}}));
}

void ConnectionPageTest::unwritableFile_leavesTheListOnScreenAndSaysSo() {
    openWindow();
    // A folder where the file should be: nothing can be written.
    QFile::remove(harness_->settingsPath());
    // mkdir fails while a file of that name exists, hence the removal first.
    QVERIFY(QDir().mkdir(harness_->settingsPath()));
    addThroughDialog("Kitchen", kKitchenId);
    QCOMPARE(shownNames().size(), 2);
    QCOMPARE(page()->listBoxConnection->currentRow(), 1);
    // The message may arrive only once the event loop runs, so the test waits for it instead of
    // checking at once.
    QVERIFY(QTest::qWaitFor([&] { return !harness_->messages.isEmpty(); }));
    QCOMPARE(harness_->messages, QStringList{kFailure});
}

void ConnectionPageTest::start_removesWhatAKilledSaveLeftAndNothingElse() {
    // Where the file system makes no unnamed files (network shares, FAT), QSaveFile writes
    // "<name>." and six random letters beside the file; a killed save leaves that behind.
    const QByteArray twoFans = settingsBytes(1, {{"Kitchen", kKitchenId}, {"Bath", kBathId}});
    harness_->writeSettingsFile(twoFans);
    const QDir folder = QFileInfo(harness_->settingsPath()).dir();
    const QStringList leftovers = {"Welo config.ini.AaGZxc", "Welo config.ini.qwerty"};
    // Near misses, which must all survive: too few or too many letters, a digit among the six,
    // another case or base name, and a further suffix. The .bak names matter most, as originals
    // are kept under them.
    const QStringList others = {"Welo config.ini.bak",     "Welo config.ini.bak.2",
                                "Welo config.ini.Ab1dEf",  "Welo config.ini.ABCDEFG",
                                "Welo config.ini.ABCDE",   "welo config.ini.AaGZxc",
                                "Other config.ini.AaGZxc", "Welo config.ini.AaGZxc.bak"};
    for (const QString& name : leftovers + others) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(twoFans.left(40));
    }
    openWindow();
    QStringList expected = others + QStringList{"Welo config.ini"};
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(harness_->settingsFile(), twoFans);
    QCOMPARE(shownNames().size(), 3);
}

void ConnectionPageTest::startOnAFullDisk_keepsTheFileByteForByteAndSaysSo_data() {
    QTest::addColumn<int>("freeBytes");
    QTest::newRow("disk already full") << 0;
    QTest::newRow("disk fills during the write") << 100;
}

void ConnectionPageTest::startOnAFullDisk_keepsTheFileByteForByteAndSaysSo() {
    QFETCH(int, freeBytes);
    const QByteArray threeFans = settingsBytes(2, kThreeFans);
    // Guarantees that a full save can't fit under the limit; with a smaller file the 100-byte row
    // would save normally and prove nothing.
    QVERIFY(threeFans.size() > freeBytes);
    harness_->writeSettingsFile(threeFans);
    {
        // Selecting the chosen fan at start-up saves the list.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(freeBytes));
        openWindow();
    }
    QCOMPARE(harness_->settingsFile(), threeFans);
    QVERIFY(QTest::qWaitFor([&] { return !harness_->messages.isEmpty(); }));
    QCOMPARE(harness_->messages, QStringList{kFailure});
    QCOMPARE(shownNames().size(), 4);
    QCOMPARE(page()->listBoxConnection->currentRow(), 2);
    // Neither a temporary file nor a .bak copy may remain after the failed save.
    QCOMPARE(QDir(QFileInfo(harness_->settingsPath()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Welo config.ini"});
}

void ConnectionPageTest::startWithAFileReadInPart_keepsTheOriginalBeside_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QStringList>("shown");
    const QByteArray threeFans = settingsBytes(1, kThreeFans);
    const QStringList none{"Default | Via the fan's own Wi-Fi"};
    const QStringList all = none + QStringList{"Kitchen | ID: " + QString(kKitchenId),
                                               QString::fromUtf8("Küche | ID: ") + kBathId,
                                               "Bedroom | ID: " + QString(kBedroomId)};
    QByteArray missing = threeFans;
    missing.replace("Amount of connections=4\r\n", "");
    QTest::newRow("amount missing") << missing << none;
    QByteArray negative = threeFans;
    negative.replace("Amount of connections=4", "Amount of connections=-4");
    QTest::newRow("amount negative") << negative << none;
    QByteArray huge = threeFans;
    // This is 2^32 + 4, so cutting it to 32 bits would give the correct count of 4 and show all
    // fans. Expecting none catches such a wrap.
    huge.replace("Amount of connections=4", "Amount of connections=4294967300");
    QTest::newRow("amount too large for an integer") << huge << none;
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with BOM")
        << QByteArray(toUtf16(QString::fromUtf8(threeFans.sliced(3)))) << all;
    QByteArray latin1 = threeFans.sliced(3);
    // Puts the single byte FC where C3 BC stood, which is not valid UTF-8, so the name only comes
    // out right if the text is read as Latin-1.
    latin1.replace(QString::fromUtf8("Küche").toUtf8(), QString::fromUtf8("Küche").toLatin1());
    QTest::newRow("name in Latin-1") << latin1 << all;
    QTest::newRow("UTF-8 without BOM") << threeFans.sliced(3) << all;
    QTest::newRow("past the size bound")
        << threeFans + "[Notes]\r\n" + QByteArray(33 * 1024 * 1024, ';') + "\r\n"
        << all;
}

void ConnectionPageTest::startWithAFileReadInPart_keepsTheOriginalBeside() {
    QFETCH(QByteArray, original);
    QFETCH(QStringList, shown);
    harness_->writeSettingsFile(original);
    openWindow();
    QCOMPARE(shownNames(), shown);
    QCOMPARE(fileBytes(harness_->settingsPath() + ".bak"), original);
    // The main file now holds just what the window took in, so where no fans are shown the .bak
    // copy is the only place that still has them.
    QCOMPARE(harness_->settingsFile(),
             settings::serializeConnectionList(harness_->window().connections()));
    QVERIFY(harness_->messages.isEmpty());
}

void ConnectionPageTest::laterCleanStart_leavesTheKeptOriginalAlone() {
    QByteArray damaged = settingsBytes(1, kThreeFans);
    damaged.replace("Amount of connections=4", "Amount of connections=-1");
    harness_->writeSettingsFile(damaged);
    openWindow();
    harness_->closeWindow();
    openWindow();
    addThroughDialog("Kitchen", kKitchenId);
    harness_->closeWindow();
    openWindow();
    // Two restarts and a save have passed since the copy was made, and it must still hold the
    // first damaged bytes.
    QCOMPARE(fileBytes(harness_->settingsPath() + ".bak"), damaged);
    QCOMPARE(shownNames().size(), 2);

    // A file damaged again later is kept too, beside the first copy.
    QByteArray damagedAgain = settingsBytes(1, kThreeFans);
    damagedAgain.replace("Amount of connections=4", "Amount of connections=x");
    harness_->closeWindow();
    harness_->writeSettingsFile(damagedAgain);
    openWindow();
    QCOMPARE(fileBytes(harness_->settingsPath() + ".bak"), damaged);
    // With .bak taken, the next original goes to .bak.2 instead of replacing it.
    QCOMPARE(fileBytes(harness_->settingsPath() + ".bak.2"), damagedAgain);
}

void ConnectionPageTest::defaultHelp_showsItsMessage() {
    openWindow();
    QTest::mouseClick(page()->imageDefaultConnHelp, Qt::LeftButton);
    // The whole list is compared, so a second message would fail the test too.
    QCOMPARE(harness_->messages,
             QStringList{"    This connection name is used for the \"Access point\" mode only"});
}

QTEST_MAIN(ConnectionPageTest)
#include "connection_page_test.moc"
