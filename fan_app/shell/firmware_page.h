#pragma once

#include <QWidget>

class QLabel;

namespace talso::shell {

// Layout_Engineer_Firmware: the fan's firmware version and date.
class FirmwarePage : public QWidget {
    Q_OBJECT
public:
    explicit FirmwarePage(QWidget* parent = nullptr);
    // "--" until the fan reports its firmware.
    void setTexts(const QString& versionCaption, const QString& dateCaption);

    QLabel* labelFirmwareVersion = nullptr;
    QLabel* labelFirmwareDate = nullptr;
};

} // namespace talso::shell
