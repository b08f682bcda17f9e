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
    void SetTexts(const QString& versionCaption, const QString& dateCaption);

    QLabel* Label_Firmware_Version = nullptr;
    QLabel* Label_Firmware_Date = nullptr;
};

} // namespace talso::shell
