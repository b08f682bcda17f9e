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
using shell::testing::SettingsBytes;
using shell::testing::ShellHarness;

namespace {

constexpr auto kKitchenId = "0123456789ABCDEF";
constexpr auto kBathId = "FEDCBA9876543210";
constexpr auto kBedroomId = "00112233AABBCCDD";
constexpr auto kFailure = "Failure! Try again.";

const std::vector<std::pair<QString, QString>> kThreeFans = {
    {"Kitchen", kKitchenId}, {QString::fromUtf8("Küche"), kBathId}, {"Bedroom", kBedroomId}};

// While alive, no file of this process may grow past `bytes`: writes beyond fail with EFBIG,
// as they fail with ENOSPC on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
    void defaultHelp_showsItsMessage();

private:
    void OpenWindow() {
        harness_->OpenWindow();
        harness_->ShowPage(Page());
    }
    void AddThroughDialog(const QString& name, const QString& id);
    QStringList ShownNames() const;
    shell::ConnectionListPage* Page() const { return harness_->Window().connectionList(); }
    shell::ConnectionDialog* Dialog() const { return Page()->Rectangle_add_edit_conn; }

    std::unique_ptr<ShellHarness> harness_;
};

void ConnectionPageTest::init() {
    harness_ = std::make_unique<ShellHarness>();
}

void ConnectionPageTest::cleanup() {
    harness_.reset();
}

void ConnectionPageTest::AddThroughDialog(const QString& name, const QString& id) {
    QTest::mouseClick(Page()->Image_Add, Qt::LeftButton);
    QTest::keyClicks(Dialog()->Edit_name_conn, name);
    QTest::keyClicks(Dialog()->Edit_ID_device, id);
    QTest::mouseClick(Dialog()->Rectangle_confirm_add_conn, Qt::LeftButton);
}

QStringList ConnectionPageTest::ShownNames() const {
    QStringList names;
    for (int i = 0; i < Page()->ListBox_Connection->count(); ++i) {
        QWidget* row = Page()->ListBox_Connection->itemWidget(Page()->ListBox_Connection->item(i));
        names << row->findChild<QLabel*>("Text")->text() + " | " +
                     row->findChild<QLabel*>("Detail")->text();
    }
    return names;
}

void ConnectionPageTest::firstStart_writesOnlyTheDefaultConnection() {
    OpenWindow();
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(0, {}));
    QCOMPARE(ShownNames(), QStringList{"Default | ID: DEFAULT_DEVICEID"});
    QVERIFY(Page()->Image_default_conn_help != nullptr);
    QVERIFY(Page()->Image_Edit_disable->isVisibleTo(Page()));
    QVERIFY(!Page()->Image_Edit_OFF->isVisibleTo(Page()));
}

void ConnectionPageTest::addEditRemove_keepTheFileByteExact() {
    OpenWindow();
    AddThroughDialog("Kitchen", kKitchenId);
    QVERIFY(!harness_->Find("Rectangle_minor")->isVisible());
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(1, {{"Kitchen", kKitchenId}}));
    QVERIFY(Page()->Image_Edit_OFF->isVisibleTo(Page()));
    QVERIFY(Page()->Image_Remove_OFF->isVisibleTo(Page()));

    AddThroughDialog("Bath", kBathId);
    QCOMPARE(harness_->SettingsFile(),
             SettingsBytes(2, {{"Kitchen", kKitchenId}, {"Bath", kBathId}}));
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 2);

    // Editing the first fan keeps its place in the list.
    QTest::mouseClick(Page()->ListBox_Connection->itemWidget(Page()->ListBox_Connection->item(1)),
                      Qt::LeftButton);
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 1);
    QTest::mouseClick(Page()->Image_Edit_OFF, Qt::LeftButton);
    QVERIFY(Dialog()->Editing());
    QCOMPARE(Dialog()->Edit_name_conn->text(), QString("Kitchen"));
    QCOMPARE(Dialog()->Edit_ID_device->text(), QString(kKitchenId));
    Dialog()->Edit_name_conn->clear();
    QTest::keyClicks(Dialog()->Edit_name_conn, "Kitchen Ø");
    QTest::mouseClick(Dialog()->Rectangle_confirm_edit_conn, Qt::LeftButton);
    QCOMPARE(harness_->SettingsFile(),
             SettingsBytes(1, {{"Kitchen Ø", kKitchenId}, {"Bath", kBathId}}));

    QTest::mouseClick(Page()->Image_Remove_OFF, Qt::LeftButton);
    QCOMPARE(harness_->questions, QStringList{"Delete?"});
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(0, {{"Bath", kBathId}}));
    QCOMPARE(ShownNames(),
             (QStringList{"Default | ID: DEFAULT_DEVICEID", "Bath | ID: " + QString(kBathId)}));
    QCOMPARE(harness_->Window().Link().UiState().Selected().itemIndex, 0);
}

void ConnectionPageTest::removingFirstFan_selectsTheDefaultAndDisablesEditAndRemove() {
    harness_->WriteSettingsFile(SettingsBytes(1, {{"Kitchen", kKitchenId}}));
    OpenWindow();
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 1);
    harness_->Window().Link().Status().LinkUp = 1;
    QTest::mouseClick(Page()->Image_Remove_OFF, Qt::LeftButton);
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 0);
    QVERIFY(!Page()->Image_Remove_OFF->isVisibleTo(Page()));
    QVERIFY(Page()->Image_Remove_disable->isVisibleTo(Page()));
    QCOMPARE(harness_->Window().Link().Status().LinkUp.load(), std::uint8_t{0});
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(0, {}));
}

void ConnectionPageTest::answeringNoToDelete_keepsTheFan() {
    harness_->WriteSettingsFile(SettingsBytes(1, {{"Kitchen", kKitchenId}}));
    OpenWindow();
    harness_->answerYes = false;
    const QByteArray before = harness_->SettingsFile();
    QTest::mouseClick(Page()->Image_Remove_OFF, Qt::LeftButton);
    QCOMPARE(harness_->questions.size(), 1);
    QCOMPARE(Page()->ListBox_Connection->count(), 2);
    QCOMPARE(harness_->SettingsFile(), before);
}

void ConnectionPageTest::confirmWithBadInput_showsItsMessageAndKeepsTheDialog_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    const QString noName = "Enter connection name!";
    const QString badId = "    Incorrect device ID! It must contain 16 characters!";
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
    harness_->WriteSettingsFile(SettingsBytes(1, {{"Bath", kBathId}}));
    OpenWindow();
    const QByteArray before = harness_->SettingsFile();
    QTest::mouseClick(editing ? Page()->Image_Edit_OFF : Page()->Image_Add, Qt::LeftButton);
    Dialog()->Edit_name_conn->setText(name);
    Dialog()->Edit_ID_device->setText(id);
    QTest::mouseClick(editing ? Dialog()->Rectangle_confirm_edit_conn
                              : Dialog()->Rectangle_confirm_add_conn,
                      Qt::LeftButton);
    QCOMPARE(harness_->messages, QStringList{message});
    QVERIFY(Dialog()->isVisible());
    QCOMPARE(Dialog()->Edit_name_conn->text(), name);
    QCOMPARE(harness_->SettingsFile(), before);
    QTest::mouseClick(editing ? Dialog()->Rectangle_cancel_edit_conn
                              : Dialog()->Rectangle_cancel_add_conn,
                      Qt::LeftButton);
    QVERIFY(!harness_->Find("Rectangle_minor")->isVisible());
    QCOMPARE(ShownNames().size(), 2);
}

void ConnectionPageTest::idField_keepsHexDigitsInUpperCaseUpToSixteen() {
    OpenWindow();
    QTest::mouseClick(Page()->Image_Add, Qt::LeftButton);
    QLineEdit* id = Dialog()->Edit_ID_device;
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
    OpenWindow();
    QTest::mouseClick(Page()->Image_Add, Qt::LeftButton);
    QTest::keyClicks(Dialog()->Edit_name_conn, QString(31, 'n'));
    QCOMPARE(Dialog()->Edit_name_conn->text(), QString(30, 'n'));
    QTest::keyClicks(Dialog()->Edit_ID_device, kKitchenId);
    QTest::mouseClick(Dialog()->Rectangle_confirm_add_conn, Qt::LeftButton);
    QVERIFY(harness_->messages.isEmpty());
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(1, {{QString(30, 'n'), kKitchenId}}));
}

void ConnectionPageTest::restart_reloadsTheEditedFanAndFramesCarryItsId() {
    harness_->StartFan("127.0.0.2", kBathId);
    OpenWindow();
    AddThroughDialog("Kitchen", kKitchenId);
    QTest::mouseClick(Page()->Image_Edit_OFF, Qt::LeftButton);
    Dialog()->Edit_name_conn->setText("Bath");
    Dialog()->Edit_ID_device->setText(kBathId);
    QTest::mouseClick(Dialog()->Rectangle_confirm_edit_conn, Qt::LeftButton);
    harness_->CloseWindow();
    harness_->requests.clear();

    OpenWindow();
    QCOMPARE(ShownNames(),
             (QStringList{"Default | ID: DEFAULT_DEVICEID", "Bath | ID: " + QString(kBathId)}));
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 1);
    // The poll asks the fan with that ID for its address; the fan answers only its own ID.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::any_of(harness_->requests.begin(), harness_->requests.end(),
                               [](const auto& r) { return r.deviceId == kBathId; });
        },
        shell::testing::kArrivalTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return harness_->Window().Link().Status().LinkUp == 1; },
                            shell::testing::kArrivalTimeoutMs));
}

void ConnectionPageTest::unknownChosenNumber_selectsTheDefault() {
    QByteArray file = SettingsBytes(7, {{"Kitchen", kKitchenId}});
    harness_->WriteSettingsFile(file.toLower());
    OpenWindow();
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 0);
    // Keys and sections are read without regard to case; values keep theirs.
    QCOMPARE(ShownNames().value(1), QString("kitchen | ID: 0123456789abcdef"));
    QCOMPARE(harness_->SettingsFile(), SettingsBytes(0, {{"kitchen", "0123456789abcdef"}}));
}

void ConnectionPageTest::unwritableFile_leavesTheListOnScreenAndSaysSo() {
    OpenWindow();
    // A folder where the file should be: nothing can be written.
    QFile::remove(harness_->SettingsPath());
    QVERIFY(QDir().mkdir(harness_->SettingsPath()));
    AddThroughDialog("Kitchen", kKitchenId);
    QCOMPARE(ShownNames().size(), 2);
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !harness_->messages.isEmpty(); }));
    QCOMPARE(harness_->messages, QStringList{kFailure});
}

void ConnectionPageTest::startOnAFullDisk_keepsTheFileByteForByteAndSaysSo_data() {
    QTest::addColumn<int>("freeBytes");
    QTest::newRow("disk already full") << 0;
    QTest::newRow("disk fills during the write") << 100;
}

void ConnectionPageTest::startOnAFullDisk_keepsTheFileByteForByteAndSaysSo() {
    QFETCH(int, freeBytes);
    const QByteArray threeFans = SettingsBytes(2, kThreeFans);
    QVERIFY(threeFans.size() > freeBytes);
    harness_->WriteSettingsFile(threeFans);
    {
        // Selecting the chosen fan at start-up saves the list.
        const FileSizeLimit fullDisk(static_cast<rlim_t>(freeBytes));
        OpenWindow();
    }
    QCOMPARE(harness_->SettingsFile(), threeFans);
    QVERIFY(QTest::qWaitFor([&] { return !harness_->messages.isEmpty(); }));
    QCOMPARE(harness_->messages, QStringList{kFailure});
    QCOMPARE(ShownNames().size(), 4);
    QCOMPARE(Page()->ListBox_Connection->currentRow(), 2);
    QCOMPARE(QDir(QFileInfo(harness_->SettingsPath()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Welo config.ini"});
}

void ConnectionPageTest::startWithAFileReadInPart_keepsTheOriginalBeside_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QStringList>("shown");
    const QByteArray threeFans = SettingsBytes(1, kThreeFans);
    const QStringList none{"Default | ID: DEFAULT_DEVICEID"};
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
    huge.replace("Amount of connections=4", "Amount of connections=4294967300");
    QTest::newRow("amount too large for an integer") << huge << none;
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 with BOM")
        << QByteArray(toUtf16(QString::fromUtf8(threeFans.sliced(3)))) << all;
    QByteArray latin1 = threeFans.sliced(3);
    latin1.replace(QString::fromUtf8("Küche").toUtf8(), QString::fromUtf8("Küche").toLatin1());
    QTest::newRow("name in Latin-1") << latin1 << all;
    QTest::newRow("UTF-8 without BOM") << threeFans.sliced(3) << all;
    QTest::newRow("past the size bound")
        << threeFans + "[Notes]\r\n" + QByteArray(33 * 1024 * 1024, ';') + "\r\n" << all;
}

void ConnectionPageTest::startWithAFileReadInPart_keepsTheOriginalBeside() {
    QFETCH(QByteArray, original);
    QFETCH(QStringList, shown);
    harness_->WriteSettingsFile(original);
    OpenWindow();
    QCOMPARE(ShownNames(), shown);
    QCOMPARE(FileBytes(harness_->SettingsPath() + ".bak"), original);
    QCOMPARE(harness_->SettingsFile(),
             settings::SerializeConnectionList(harness_->Window().Connections()));
    QVERIFY(harness_->messages.isEmpty());
}

void ConnectionPageTest::laterCleanStart_leavesTheKeptOriginalAlone() {
    QByteArray damaged = SettingsBytes(1, kThreeFans);
    damaged.replace("Amount of connections=4", "Amount of connections=-1");
    harness_->WriteSettingsFile(damaged);
    OpenWindow();
    harness_->CloseWindow();
    OpenWindow();
    AddThroughDialog("Kitchen", kKitchenId);
    harness_->CloseWindow();
    OpenWindow();
    QCOMPARE(FileBytes(harness_->SettingsPath() + ".bak"), damaged);
    QCOMPARE(ShownNames().size(), 2);

    // A file damaged again later is kept too, beside the first copy.
    QByteArray damagedAgain = SettingsBytes(1, kThreeFans);
    damagedAgain.replace("Amount of connections=4", "Amount of connections=x");
    harness_->CloseWindow();
    harness_->WriteSettingsFile(damagedAgain);
    OpenWindow();
    QCOMPARE(FileBytes(harness_->SettingsPath() + ".bak"), damaged);
    QCOMPARE(FileBytes(harness_->SettingsPath() + ".bak.2"), damagedAgain);
}

void ConnectionPageTest::defaultHelp_showsItsMessage() {
    OpenWindow();
    QTest::mouseClick(Page()->Image_default_conn_help, Qt::LeftButton);
    QCOMPARE(harness_->messages,
             QStringList{"    This connection name is used for the \"Access point\" mode only"});
}

QTEST_MAIN(ConnectionPageTest)
#include "connection_page_test.moc"
