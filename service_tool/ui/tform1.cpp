/*
 * Builds the main window around one Device and turns menu items, shortcuts, tab changes and button
 * clicks into work on it. Two routes lead to the device. Tab changes and the write request only
 * store a value in Kiv_Action, whereas opening a configuration drives the port directly, step by
 * step, on the calling thread. A one-second timer runs the connection state machine and then shows
 * the backend's notices. The pages, the file code and the state machine all work with the same
 * device_, so it is created before them.
 */
#include "ui/tform1.h"

#include "controller/config_file.h"
#include "ui/carbon_style.h"
#include "ui/connection_state_machine.h"
#include "ui/control_mode_page.h"
#include "ui/demo_page.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"
#include "ui/user_dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QUrl>

namespace kiv::ui {

namespace {
// These must follow the order of the addTab calls in the constructor, because the tab index is all
// that the handlers compare.
constexpr int ProgramModeIndex = 0;
constexpr int ControlModeIndex = 1;
constexpr int DemoIndex = 2;
} // namespace

// The installed path is returned only if a file exists there and none exists beside the program.
// With both present, or neither, the result is the path beside the program.
QString helpDocumentPath(HelpDocument document, const QString& programFolder) {
    // Indexed by the enum's value, so the order must stay Pdf, Docx, Html. Html is 2 and gives the
    // .mht name.
    static const char* const names[] = {"Tarvo_Help.pdf", "Tarvo_Help.docx", "Tarvo_Help.mht"};
    const QString name = QString::fromLatin1(names[static_cast<int>(document)]);
    const QString beside = programFolder + QStringLiteral("/Help/") + name;
    // The macro must expand to a string literal, since it is joined to its neighbours at compile
    // time.
    const QString installed =
        programFolder + QStringLiteral("/" KIV_TARVO_INSTALLED_HELP "/") + name;
    // A missing document is the desktop's to report, under the name the tool has always used.
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed;
}

QString helpDocumentPath(HelpDocument document) {
    return helpDocumentPath(document, QCoreApplication::applicationDirPath());
}

// Members are initialised in the order the class declares them, so backend_ is ready when device_
// asks it for its parts. Moving device_ above backend_ in the class would break this.
TForm1::TForm1(std::unique_ptr<BridgeBackend> backend, std::unique_ptr<UserDialogs> dialogs,
               QWidget* parent)
    : QMainWindow(parent), backend_(std::move(backend)), dialogs_(std::move(dialogs)),
      // The pages are bound to the controller's record, so it exists before them.
      device_(std::make_unique<Device>(backend_->usbXpress(), backend_->manufacturing(),
                                       backend_->clock())) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvo Service edition"));
    setFont(windowFont());

    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    // Made without a parent; addTab hands each page to the tab widget, which deletes it along with
    // the window.
    programMode_ = new ProgramModePage;
    controlMode_ = new ControlModePage(device_->controller.Prop, Config_Changed);
    demo_ = new DemoPage(*dialogs_);
    pageControl_->addTab(programMode_, QStringLiteral("Program Mode"));
    pageControl_->addTab(controlMode_, QStringLiteral("Control Mode"));
    pageControl_->addTab(demo_, QStringLiteral("Demo"));
    pageControl_->setFixedSize(1185, 355);
    setCentralWidget(pageControl_);
    buildMenu();
    adjustSize();
    // Taken after the menu is built, so that the fixed size leaves room for the menu bar.
    setFixedSize(sizeHint());
    move(98, 219);

    // Connected after the tabs are added: the first addTab already emits currentChanged(0), which
    // would otherwise store a mode request during construction.
    connect(pageControl_, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(controlMode_, &ControlModePage::Button8Clicked, this, &TForm1::Button8Click);
    connect(controlMode_, &ControlModePage::Button9Clicked, this, &TForm1::Button9Click);
    connect(controlMode_, &ControlModePage::Button10Clicked, this, &TForm1::Button10Click);
    connect(controlMode_, &ControlModePage::Button14Clicked, this, &TForm1::Button14Click);
    // Needs the finished pages, and must exist before the first timer tick or button click, since
    // both dereference it without a check.
    connection_ = std::make_unique<ConnectionStateMachine>(*device_, Config_Changed, Timer1, *this,
                                                           *programMode_, *controlMode_, *dialogs_);
    connect(programMode_->Button1, &QPushButton::clicked, this,
            [this] { connection_->Button1Click(); });
    connect(programMode_->Button2, &QPushButton::clicked, this,
            [this] { connection_->Button2Click(); });
    connect(programMode_->Button3, &QPushButton::clicked, this,
            [this] { connection_->Button3Click(); });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    FormCreate();
    Timer1.start();
}

// Defined here because unique_ptr needs the complete types to delete them. Members go in reverse
// order, connection_ first and backend_ last. The pages are Qt children and go later still, with
// the base class, so their destructors must not touch the device's record.
TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // The window's own shortcuts: a system-wide grab would take Save and Open away from every
    // other program while the tool runs.
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_R)};
    // The position in keys is the identifier that WMHotKey receives, so both tables must be
    // reordered together.
    for (int identifier = 0; identifier < 4; ++identifier) {
        auto* shortcut = new QShortcut(keys[identifier], this);
        shortcut->setObjectName(QStringLiteral("HotKey%1").arg(identifier));
        connect(shortcut, &QShortcut::activated, this,
                [this, identifier] { WMHotKey(identifier); });
    }
    controlMode_->selectFirstPulseCount();
    // Cleared after the pulse count is selected, so whatever that selection did to the flag is
    // dropped and the window starts without pending changes.
    Config_Changed = false;
    device_->controller.ResTime = false;
    demo_->takeFilterTimeAlarm();
}

void TForm1::buildMenu() {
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
        // The document is captured by value because the items array is gone by the time the action
        // is triggered.
        connect(action, &QAction::triggered, this,
                [this, document = item.document] { openHelp(document); });
    }
}

void TForm1::openHelp(HelpDocument document) {
    // A missing document is the desktop's to report.
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpDocumentPath(document)));
}

// The state machine steps first, so a notice raised during its step is shown in the same tick.
// With the Demo page open, notices go to the Program Mode memo.
void TForm1::Timer1Timer() {
    connection_->Timer1Timer();
    // Why a device that is there could not be used (permissions), on the page in view.
    QPlainTextEdit* memo = pageControl_->currentIndex() == ControlModeIndex ? controlMode_->Memo2()
                                                                            : programMode_->Memo1;
    for (const std::string& line : backend_->takeNotices())
        addLine(memo, QString::fromStdString(line));
}

// Only leaves a request; no device call is made here. Moving to the Demo page clears the status
// but keeps the Kiv_Action already stored.
void TForm1::PageControl1Change(int index) {
    controlMode_->clearStatus();
    if (index == ControlModeIndex)
        device_->Kiv_Action = KIV_TO_WORK_MODE;
    else if (index == ProgramModeIndex)
        device_->Kiv_Action = KIV_TO_FIRM_MODE;
}

// On Control Mode the table maps 0 to Save and 1 to Open, hence Button9 before Button8. The range
// check guards the table access. The Demo page answers only 0 and 1, and Program Mode ignores all
// four.
void TForm1::WMHotKey(int identifier) {
    const int page = pageControl_->currentIndex();
    if (page == ControlModeIndex) {
        void (TForm1::*const handlers[])() = {&TForm1::Button9Click, &TForm1::Button8Click,
                                              &TForm1::Button10Click, &TForm1::Button14Click};
        if (identifier >= 0 && identifier < 4)
            (this->*handlers[identifier])();
    } else if (page == DemoIndex) {
        if (identifier == 0)
            demo_->Button13Click();
        else if (identifier == 1)
            demo_->Button12Click();
    }
}

// Kiv_Action holds a single value, so a tab change to another mode before the request is picked up
// replaces it.
void TForm1::Button10Click() {
    device_->Kiv_Action = KIV_TO_SAVE_PARAM;
}

void TForm1::Button14Click() {
    device_->controller.ResTime = true;
    Config_Changed = true;
}

// Writes the record held in memory without asking the device, so it works with no connection.
// Cancelling leaves the earlier status lines in place.
void TForm1::Button9Click() {
    const auto path = dialogs_->saveConfigFile(this);
    if (!path)
        return;
    controlMode_->clearStatus();
    if (const auto result = Save_Config_File(*path, device_->controller.Prop); !result.ok()) {
        dialogs_->showError(this, result.Error);
        return;
    }
    controlMode_->addStatusLine(QStringLiteral("Save current config to file OK"));
}

void TForm1::Button8Click() {
    controlMode_->clearStatus();
    const auto path = dialogs_->openConfigFile(this);
    if (!path)
        return;
    // The port state is read only after the dialog closes, because the timer keeps ticking while a
    // modal Qt dialog is open and may have changed it.
    TKiv_Tarvo& controller = device_->controller;
    TCP21xx& port = device_->port;
    // The load opens a port of its own; one left open by work mode would refuse it.
    if (port.CP_State == CP_OPEN || port.CP_State == CP_ENABLED)
        port.Release();
    if (!port.CP_Connect()) {
        controlMode_->addStatusLine(QStringLiteral("Error connection"));
        port.CP_State = CP_CLOSE;
        return;
    }
    // Stays CP_BUSY until an outcome is known, even while the error box below lets timer events
    // through. Success ends in CP_ENABLED, a failed step in CP_CLOSE.
    port.CP_State = CP_BUSY;
    if (!ok(port.Init_CP(FRAMING_8N1))) {
        controlMode_->addStatusLine(QStringLiteral("Error CP init"));
        port.CP_State = CP_CLOSE;
        return;
    }
    // The record is only replaced once the whole file has been read.
    if (const auto result = Load_Config_File(*path, controller.Prop); !result.ok()) {
        dialogs_->showError(this, result.Error);
        port.CP_State = CP_CLOSE;
        return;
    }
    // The record already holds the file's values here and keeps them if this call fails.
    if (!ok(controller.SetConfigIO())) {
        controlMode_->addStatusLine(QStringLiteral("Error load config from file"));
        port.CP_State = CP_CLOSE;
        return;
    }
    controlMode_->addStatusLine(QStringLiteral("Load config from file OK"));
    // The page is refreshed only after this read succeeds. If it fails, the "OK" line above stays,
    // so the memo shows which half went wrong.
    if (ok(controller.GetConfigIO())) {
        controlMode_->addStatusLine(QStringLiteral("read config OK"));
        controlMode_->Update_Visual_State();
        port.CP_State = CP_ENABLED;
    } else {
        controlMode_->addStatusLine(QStringLiteral("Error read config"));
        port.CP_State = CP_CLOSE;
    }
}

} // namespace kiv::ui
