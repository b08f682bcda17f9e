/*
 * Joins the three pages, the dialogs and the DeviceSession that works with the controller. Clicks,
 * shortcuts and page changes become session calls or requests, and the session answers through the
 * signals wired in connectSession, which update the pages. shownRecord_ ties them together: the
 * session's values replace it, the Control Mode page edits it, and saving writes it to a file. The
 * pages have to exist before the session is connected, and the session is destroyed before them.
 */
#include "ui/main_window.h"

#include "bootloader/intel_hex.h"
#include "controller/config_file.h"
#include "controller/config_limits.h"
#include "ui/carbon_style.h"
#include "ui/control_mode_page.h"
#include "ui/demo_page.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"
#include "ui/user_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QUrl>

#include <chrono>

namespace kiv::ui {

namespace {
// These follow the order of the addTab calls in the constructor; moving a tab means changing them
// too.
constexpr int ProgramModeIndex = 0;
constexpr int ControlModeIndex = 1;
constexpr int DemoIndex = 2;

// Projects the average speed so far onto the rest: 25 s for 2000 of 7000 gives 25 * 5000 / 2000 =
// 62.5, cut to 62 and shown as "1:02 left". The early return keeps a zero count out of the
// division and a count beyond the total from giving negative time.
QString timeLeftText(std::chrono::microseconds elapsed, qint64 done, qint64 total) {
    if (done <= 0 || done > total)
        return QString();
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(elapsed * (total - done) / done);
    return QStringLiteral("%1:%2 left")
        .arg(left.count() / 60)
        .arg(left.count() % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QString helpDocumentPath(HelpDocument document, const QString& programFolder) {
    // Linux desktops have no handler for the .mht the Windows tool opens; the same manual as
    // plain HTML opens in any browser.
#ifdef Q_OS_WIN
    const char* const html = "Tarvo_Help.mht";
#else
    const char* const html = "Tarvo_Help.html";
#endif
    // Indexed by the enum's value, so the order here must match HelpDocument.
    const char* const names[] = {"Tarvo_Help.pdf", "Tarvo_Help.docx", html};
    const QString name = QString::fromLatin1(names[static_cast<int>(document)]);
    const QString beside = programFolder + QStringLiteral("/Help/") + name;
    const QString installed =
        programFolder + QStringLiteral("/" KIV_TARVO_INSTALLED_HELP "/") + name;
    // The copy beside the program wins. The installed one is used only when it exists and the
    // other does not; with neither, the path beside the program is returned, and openHelp names it
    // in its message.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

QString helpDocumentPath(HelpDocument document) {
    return helpDocumentPath(document, QCoreApplication::applicationDirPath());
}

MainWindow::MainWindow(std::unique_ptr<BridgeBackend> backend, std::unique_ptr<UserDialogs> dialogs,
                       DeviceSession::Options options, QWidget* parent)
    : QMainWindow(parent), dialogs_(std::move(dialogs)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo Service edition"));
    setFont(windowFont());

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    programMode_ = new ProgramModePage;
    // The page works on the window's own record, which is why settingsEdited carries no data and
    // showRecord takes none.
    controlMode_ = new ControlModePage(shownRecord_);
    demo_ = new DemoPage(*dialogs_);
    // The tab widget takes ownership of the pages, which were created without a parent.
    pageControl_->addTab(programMode_, QStringLiteral("Program Mode"));
    pageControl_->addTab(controlMode_, QStringLiteral("Control Mode"));
    pageControl_->addTab(demo_, QStringLiteral("Demo"));
    pageControl_->setFixedSize(1185, 355);
    setCentralWidget(pageControl_);
    buildMenu();
    adjustSize();
    setFixedSize(sizeHint());
    move(98, 219);

    // Connected after the tabs are added, because adding the first tab already changes the current
    // index. pageChanged would then use session_, which does not exist yet.
    connect(pageControl_, &QTabWidget::currentChanged, this, &MainWindow::pageChanged);
    connect(controlMode_, &ControlModePage::openConfigurationClicked, this,
            &MainWindow::openConfiguration);
    connect(controlMode_, &ControlModePage::saveConfigurationClicked, this,
            &MainWindow::saveConfiguration);
    connect(controlMode_, &ControlModePage::storeConfigurationClicked, this,
            &MainWindow::storeConfiguration);
    connect(controlMode_, &ControlModePage::resetFilterTimeClicked, this,
            &MainWindow::resetFilterTime);
    // The handlers look up session_ when they fire, not when they are connected, so wiring them
    // before the session is created is fine as long as nothing fires in between.
    connect(controlMode_, &ControlModePage::settingsEdited, this,
            [this] { session_->setSettings(shownRecord_); });
    connect(programMode_->changeButton, &QPushButton::clicked, this, &MainWindow::changeDriverMode);
    connect(programMode_->firmwareFileButton, &QPushButton::clicked, this,
            &MainWindow::chooseFirmwareFile);
    connect(programMode_->writeButton, &QPushButton::clicked, this, &MainWindow::writeFirmware);
    connect(programMode_->autoSwitch, &QCheckBox::toggled, this,
            [this](bool on) { session_->setAutoSwitch(on); });

    session_ = std::make_unique<DeviceSession>(std::move(backend), options);
    connectSession();
    // Comes last so that a page signal raised while the pages are set up finds a session to go to.
    buildWindow();
}

MainWindow::~MainWindow() {
    // The session's last reports may not reach pages that are already gone.
    session_.reset();
}

// The window is the context object of the handlers, so they run on its thread and are dropped with
// it. This matters because they touch widgets.
void MainWindow::connectSession() {
    DeviceSession& s = *session_;
    connect(&s, &DeviceSession::memoLine, this,
            [this](MemoPage page, const QString& line) { addLine(memo(page), line); });
    connect(&s, &DeviceSession::memoAppended, this,
            [this](MemoPage page, const QString& text) { appendToLastLine(memo(page), text); });
    connect(&s, &DeviceSession::memoCleared, this, [this](MemoPage page) { memo(page)->clear(); });
    connect(&s, &DeviceSession::buttonEnabled, this, [this](ProgramButton button, bool enabled) {
        // Indexed by ProgramButton, so the order must match that enum.
        QPushButton* const buttons[] = {programMode_->changeButton,
                                        programMode_->firmwareFileButton,
                                        programMode_->writeButton};
        buttons[static_cast<int>(button)]->setEnabled(enabled);
    });
    connect(&s, &DeviceSession::progress, this, &MainWindow::showProgress);
    connect(&s, &DeviceSession::progressShown, this, [this](bool shown) {
        programMode_->firmwareProgress->setVisible(shown);
        programMode_->firmwareProgressLabel->setVisible(shown);
    });
    connect(&s, &DeviceSession::values, this, [this](const ControllerSettings& record) {
        // Stored before showRecord, which reads the shared record rather than an argument.
        shownRecord_ = record;
        controlMode_->showRecord();
    });
    connect(&s, &DeviceSession::controllerOnline, controlMode_, &ControlModePage::showOnline);
    // No input while the flash is rewritten.
    connect(&s, &DeviceSession::busy, this, [this](bool on) {
        // Disabling the window stops input to its widgets but does not decide what closing does;
        // closeEvent reads updating_ for that.
        updating_ = on;
        setEnabled(!on);
    });
}

QPlainTextEdit* MainWindow::memo(MemoPage page) const {
    return page == MemoPage::Control ? controlMode_->statusMemo() : programMode_->memo;
}

QPlainTextEdit* MainWindow::memoInView() const {
    // The Demo page has no memo of its own here, so its messages go to the Program Mode memo.
    return memo(pageControl_->currentIndex() == ControlModeIndex ? MemoPage::Control
                                                                 : MemoPage::Program);
}

// Shows the percentage, the time left and the dots. A dot is added when done is the first count of
// a new tenth: with a total of 40, done 4 gives 40 / 40 = 1 where 3 gives 30 / 40 = 0, while 5
// stays at 1 and adds none.
void MainWindow::showProgress(qint64 done, qint64 total, qint64 elapsedMicroseconds) {
    // An empty total counts as complete, which also avoids dividing by zero. Multiplying first
    // keeps the fraction: 1500 of 4000 gives 150000 / 4000 = 37.
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    programMode_->firmwareProgress->setValue(percent);
    const QString left = timeLeftText(std::chrono::microseconds(elapsedMicroseconds), done, total);
    programMode_->firmwareProgressLabel->setText(
        left.isEmpty() ? QStringLiteral("%1 %").arg(percent)
                       : QStringLiteral("%1 %\n%2").arg(percent).arg(left));
    // A dot per tenth written, as the memo's progress line.
    if (done > 0 && done * 10 / total != (done - 1) * 10 / total)
        appendToLastLine(programMode_->memo, QStringLiteral("."));
}

void MainWindow::buildWindow() {
    // The window's own shortcuts: a system-wide grab would take Save and Open away from every
    // other program while the tool runs.
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_R)};
    // The position in keys is the identifier that runShortcut takes, so 0 to 3 mean Ctrl+S,
    // Ctrl+O, Ctrl+W and Ctrl+R. It is captured by value because the loop variable is gone when a
    // key is pressed.
    for (int identifier = 0; identifier < 4; ++identifier) {
        auto* shortcut = new QShortcut(keys[identifier], this);
        shortcut->setObjectName(QStringLiteral("HotKey%1").arg(identifier));
        connect(shortcut, &QShortcut::activated, this,
                [this, identifier] { runShortcut(identifier); });
    }
    controlMode_->selectFirstPulseCount();
    demo_->takeFilterTimeAlarm();
}

void MainWindow::buildMenu() {
    auto* menu = menuBar()->addMenu(QStringLiteral("Help"));
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    menu->setObjectName(QStringLiteral("Help1"));
    const struct {
        const char* name;
        const char* text;
        HelpDocument document;
    } items[] = {{"pdf1", ".pdf", HelpDocument::Pdf},
                 {"docx1", ".docx", HelpDocument::Docx},
                 {"html1", ".html", HelpDocument::Html}};
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        // Captures a copy of the document value, since the items array ends with this method while
        // the menu lives on.
        connect(action, &QAction::triggered, this,
                [this, document = item.document] { openHelp(document); });
    }
}

void MainWindow::openHelp(HelpDocument document) {
    const QString path = helpDocumentPath(document);
    // The path is tested first because it may name a file that is in neither folder. A missing
    // file and a desktop that refuses to open it give the same message.
    if (!QFileInfo(path).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        addLine(memoInView(), QStringLiteral("The help document %1 could not be opened").arg(path));
}

// Changing the page also asks the session to change the controller's mode. The Demo page makes no
// request, so the mode stays as it was, and the session is told that the Program Mode memo is in
// view.
void MainWindow::pageChanged(int index) {
    controlMode_->clearStatus();
    session_->setVisiblePage(index == ControlModeIndex ? MemoPage::Control : MemoPage::Program);
    if (index == ControlModeIndex)
        session_->request(KIV_TO_WORK_MODE);
    else if (index == ProgramModeIndex)
        session_->request(KIV_TO_FIRM_MODE);
}

void MainWindow::runShortcut(int identifier) {
    const int page = pageControl_->currentIndex();
    if (page == ControlModeIndex) {
        // The order follows the keys in buildWindow: save, open, store, reset. The Demo page
        // answers only to the first two, and the Program Mode page to none.
        void (MainWindow::*const handlers[])() = {
            &MainWindow::saveConfiguration, &MainWindow::openConfiguration,
            &MainWindow::storeConfiguration, &MainWindow::resetFilterTime};
        if (identifier >= 0 && identifier < 4)
            (this->*handlers[identifier])();
    } else if (page == DemoIndex) {
        if (identifier == 0)
            demo_->saveDemoSettings();
        else if (identifier == 1)
            demo_->loadDemoSettings();
    }
}

void MainWindow::changeDriverMode() {
    // Disabled before the request so that a second click cannot queue another switch. In this
    // window only the session's buttonEnabled signal enables these two again.
    programMode_->changeButton->setEnabled(false);
    programMode_->firmwareFileButton->setEnabled(false);
    session_->request(KIV_TO_SWITCH_DRIVER);
}

void MainWindow::chooseFirmwareFile() {
    const auto path = dialogs_->openFirmwareFile(this);
    // A cancelled dialog changes nothing: the file chosen earlier and the state of the write
    // button both stay.
    if (!path || path->isEmpty())
        return;
    addLine(programMode_->memo, *path);
    // Checked now, as the companion does: a damaged file is named before the board is touched.
    const HexReadResult hex = readIntelHexFile(path->toLocal8Bit().toStdString());
    // Set for both outcomes, so a bad file also takes back the permission that an earlier good one
    // gave. Only a file that passed the check reaches the session.
    programMode_->writeButton->setEnabled(hex.ok());
    if (!hex.ok()) {
        addLine(programMode_->memo, QStringLiteral("Firmware file error: %1")
                                        .arg(QString::fromStdString(describeHexError(hex.error))));
        return;
    }
    session_->setFirmwareFile(*path);
}

void MainWindow::writeFirmware() {
    session_->request(KIV_TO_UPDATE_FIRM);
}

// Stores the settings through the session, whereas saveConfiguration writes them to a file on the
// computer.
void MainWindow::storeConfiguration() {
    session_->request(KIV_TO_SAVE_PARAM);
}

void MainWindow::resetFilterTime() {
    session_->resetFilterTime();
}

// Writes the record as the page shows it, without asking the controller. The status is cleared
// only after a path was chosen, so cancelling keeps the old lines.
void MainWindow::saveConfiguration() {
    const auto path = dialogs_->saveConfigFile(this);
    if (!path)
        return;
    controlMode_->clearStatus();
    if (const auto result = saveConfigFile(*path, shownRecord_); !result.ok()) {
        dialogs_->showError(this, QStringLiteral("%1: %2").arg(*path, result.error));
        return;
    }
    controlMode_->addStatusLine(QStringLiteral("Save current config to file OK"));
}

void MainWindow::openConfiguration() {
    controlMode_->clearStatus();
    const auto path = dialogs_->openConfigFile(this);
    if (!path)
        return;
    // The whole file is read before anything goes to the controller.
    ControllerSettings record{};
    // Read into a local record, so a file that fails to load leaves shownRecord_ and the page as
    // they were.
    if (const auto result = loadConfigFile(*path, record); !result.ok()) {
        dialogs_->showError(this, result.error);
        return;
    }
    // 132 bytes of anything read as a record: one the page could not have set is named first.
    if (const auto beyond = firstSettingOutOfRange(record);
        beyond && !dialogs_->confirm(this,
                                     QStringLiteral("%1: %2 is %3, the Control Mode page sets "
                                                    "%4 to %5.")
                                         .arg(*path, QString::fromLatin1(fieldName(beyond->field)))
                                         .arg(beyond->value)
                                         .arg(beyond->low)
                                         .arg(beyond->high),
                                     QStringLiteral("Load anyway")))
        return;
    // Reached with settings in range or after the technician chose to load them anyway.
    // shownRecord_ is not set here; it follows when the session reports its values.
    session_->loadConfiguration(record);
}

// Without a running update the window closes at once. During one the technician has to confirm: a
// refusal ignores the event and the update goes on, while consent stops the session's work before
// the close is accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (updating_) {
        if (!dialogs_->confirm(this,
                               QStringLiteral("A firmware update is running. Closing now leaves "
                                              "the controller half-written: it will not start "
                                              "until it is updated again."),
                               QStringLiteral("Close anyway"))) {
            event->ignore();
            return;
        }
        // The blocks not yet written stay so; the window does not wait for them.
        session_->stopWork();
    }
    event->accept();
}

} // namespace kiv::ui
