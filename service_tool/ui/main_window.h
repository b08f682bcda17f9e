#pragma once

#include "bridge/bridge_backend.h"
#include "controller/controller_settings.h"
#include "session/device_session.h"

#include <QMainWindow>
#include <memory>

class QPlainTextEdit;
class QTabWidget;

namespace kiv::ui {

class ControlModePage;
class DemoPage;
class ProgramModePage;
class UserDialogs;

// The help documents, one per item of the Help menu: in the Help folder beside the program
// (a build tree, or a copied folder) or else in the data folder of an installed program.
enum class HelpDocument { Pdf, Docx, Html };
QString helpDocumentPath(HelpDocument document, const QString& programFolder);
QString helpDocumentPath(HelpDocument document);

// Form1: the tool's one window with its three pages and the shortcuts. It shows what the
// device session reports and passes the technician's requests on; the device work itself runs
// on the session's thread.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(std::unique_ptr<BridgeBackend> backend, std::unique_ptr<UserDialogs> dialogs,
               DeviceSession::Options options = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    DeviceSession& session() { return *session_; }
    ProgramModePage& programMode() { return *programMode_; }
    ControlModePage& controlMode() { return *controlMode_; }
    DemoPage& demo() { return *demo_; }
    QTabWidget& pageControl() { return *pageControl_; }
    // The record as Control Mode shows it: the last values read, with the technician's edits.
    ControllerSettings& shownRecord() { return shownRecord_; }

    void pageChanged(int index);
    // The four shortcuts: 0 Ctrl+S, 1 Ctrl+O, 2 Ctrl+W, 3 Ctrl+R, acting on the page shown.
    void runShortcut(int identifier);

    void changeDriverMode();   // "Change"
    void chooseFirmwareFile(); // "Firmware File"
    void writeFirmware();      // "Write"
    void openConfiguration();  // "Open Config"
    void saveConfiguration();  // "Save Config"
    void storeConfiguration(); // "Write Config"
    void resetFilterTime();    // "R"

protected:
    // During an update the technician is asked first: the controller would be left half-written.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildMenu();
    void connectSession();
    void openHelp(HelpDocument document);
    QPlainTextEdit* memo(MemoPage page) const;
    QPlainTextEdit* memoInView() const;
    void showProgress(qint64 done, qint64 total, qint64 elapsedMicroseconds);

    std::unique_ptr<UserDialogs> dialogs_;
    ControllerSettings shownRecord_{};
    QTabWidget* pageControl_ = nullptr;
    ProgramModePage* programMode_ = nullptr;
    ControlModePage* controlMode_ = nullptr;
    DemoPage* demo_ = nullptr;
    std::unique_ptr<DeviceSession> session_;
    bool updating_ = false;
};

} // namespace kiv::ui
