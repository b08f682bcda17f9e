#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kiv::ui {

// TabSheet1, "Program Mode": the connection's status lines, the driver mode switch and the
// firmware update buttons. Their clicks become requests to the device session.
class ProgramModePage : public QWidget {
    Q_OBJECT
public:
    explicit ProgramModePage(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckBox4 = nullptr; // "Auto"
    QPushButton* Button1 = nullptr; // "Change"
    QPushButton* Button2 = nullptr; // "Firmware File"
    QPushButton* Button3 = nullptr; // "Write"
    // Beside the dots: how far the firmware writer is, with the time it still needs.
    QProgressBar* ProgressBarFirmware = nullptr;
    QLabel* LabelFirmwareProgress = nullptr;
};

} // namespace kiv::ui
