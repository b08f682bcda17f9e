#pragma once

#include "bridge/backends.h"
#include "session/device.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>

class QTabWidget;

namespace kiv::ui {

class ConnectionStateMachine;
class ControlModePage;
class DemoPage;
class ProgramModePage;
class UserDialogs;

// The help documents, one per item of the Help menu: in the Help folder beside the program
// (a build tree, or a copied folder) or else in the data folder of an installed program.
enum class HelpDocument { Pdf, Docx, Html };
QString helpDocumentPath(HelpDocument document, const QString& programFolder);
QString helpDocumentPath(HelpDocument document);

// Form1: the tool's one window with its three pages, the connection timer and the shortcuts.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(std::unique_ptr<BridgeBackend> backend, std::unique_ptr<UserDialogs> dialogs,
           QWidget* parent = nullptr);
    ~TForm1() override;

    Device& device() { return *device_; }
    bool Config_Changed = false;

    ProgramModePage& programMode() { return *programMode_; }
    ControlModePage& controlMode() { return *controlMode_; }
    DemoPage& demo() { return *demo_; }
    QTabWidget& PageControl1() { return *pageControl_; }
    ConnectionStateMachine& connection() { return *connection_; }

    void Timer1Timer();
    void PageControl1Change(int index);
    // The four shortcuts: 0 Ctrl+S, 1 Ctrl+O, 2 Ctrl+W, 3 Ctrl+R, acting on the page shown.
    void WMHotKey(int identifier);

    void Button8Click();  // "Open Config"
    void Button9Click();  // "Save Config"
    void Button10Click(); // "Write Config"
    void Button14Click(); // "R"

    QTimer Timer1;

private:
    void FormCreate();
    void buildMenu();
    void openHelp(HelpDocument document);

    std::unique_ptr<BridgeBackend> backend_;
    std::unique_ptr<UserDialogs> dialogs_;
    std::unique_ptr<Device> device_;
    QTabWidget* pageControl_ = nullptr;
    ProgramModePage* programMode_ = nullptr;
    ControlModePage* controlMode_ = nullptr;
    DemoPage* demo_ = nullptr;
    std::unique_ptr<ConnectionStateMachine> connection_;
};

} // namespace kiv::ui
