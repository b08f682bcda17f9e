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

    QPlainTextEdit* memo = nullptr;            // Memo1
    QCheckBox* autoSwitch = nullptr;           // CheckBox4, "Auto"
    QPushButton* changeButton = nullptr;       // Button1, "Change"
    QPushButton* firmwareFileButton = nullptr; // Button2, "Firmware File"
    QPushButton* writeButton = nullptr;        // Button3, "Write"
    // Beside the dots: how far the firmware writer is, with the time it still needs.
    QProgressBar* firmwareProgress = nullptr;
    QLabel* firmwareProgressLabel = nullptr;
};

} // namespace kiv::ui
