#pragma once

#include "hex_text.h"
#include "sim_window.h"

#include "controller/config_file.h"

#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStringList>

#include <functional>

namespace kiv::ui::testing {

// The operations a fault can interrupt, each from the state it starts in.
enum class Operation { FirmwareUpdate, EnterWorkMode, ConfigurationWrite, WriteConfig, FileLoad };

inline constexpr std::uint32_t FlashStart = 0x08000000;
inline constexpr int MaxTicksToSettle = 6;

inline const char* name(Operation operation) {
    switch (operation) {
    case Operation::FirmwareUpdate:
        return "firmware update";
    case Operation::EnterWorkMode:
        return "entering work mode";
    case Operation::ConfigurationWrite:
        return "configuration write";
    case Operation::WriteConfig:
        return "Write Config";
    case Operation::FileLoad:
        return "file load";
    }
    return "?";
}

// Two blocks of 256 bytes and one of 64 from the flash start.
inline std::vector<std::uint8_t> firmwareImage() {
    return kiv::test::countingBytes(576, 0x30);
}

inline std::vector<std::uint8_t> flashBytes(SimWindow& w, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    w.sim->board.flash().read(FlashStart, bytes);
    return bytes;
}

// Ticks until `reached` holds; false when it never does.
inline bool tickUntil(SimWindow& w, const std::function<bool()>& reached) {
    for (int tick = 0; tick < MaxTicksToSettle && !reached(); ++tick)
        w.tick();
    return reached();
}

// A window with its files (firmware image, configuration) in a folder of the test's own.
class FaultBench {
public:
    explicit FaultBench(const QString& folder) : folder_(folder) {
        writeFile(QStringLiteral("firmware.hex"),
                  QByteArray::fromStdString(kiv::test::flashImageText(firmwareImage())));
        ControllerSettings prop = w.form->shownRecord();
        prop.PWM_IN_0 = 420;
        const auto bytes = settingsToBytes(prop);
        writeFile(QStringLiteral("unit.cnf"),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // Brings the window to where `operation` starts: identified for the update, in work mode
    // with the first refresh done for the rest. False when the board never got there.
    bool prepare(Operation operation) {
        if (operation == Operation::FirmwareUpdate) {
            w.form->pageControl().setCurrentIndex(0);
            return tickUntil(w, [&] { return w.state() == KIV_CHECK_USB_CONN; });
        }
        if (!tickUntil(w, [&] { return w.state() == KIV_CHECK_USB_CONN; }))
            return false;
        if (operation == Operation::EnterWorkMode)
            return true;
        w.form->pageControl().setCurrentIndex(1);
        if (!tickUntil(w, [&] { return w.state() == KIV_OPEN; }))
            return false;
        w.tick(); // the first refresh after entering
        return w.state() == KIV_OPEN && w.action() == KIV_NONE;
    }

    // Carries the operation out to its end and says whether it succeeded.
    bool run(Operation operation) {
        switch (operation) {
        case Operation::FirmwareUpdate:
            w.dialogs->firmwareAnswer = path(QStringLiteral("firmware.hex"));
            w.program().firmwareFileButton->click();
            w.program().writeButton->click();
            w.tick();
            return w.memo1().contains(QStringLiteral("Update firmware finish"));
        case Operation::EnterWorkMode:
            w.form->pageControl().setCurrentIndex(1);
            w.tick();
            return w.state() == KIV_OPEN;
        case Operation::ConfigurationWrite: {
            auto* slider = w.control().findChild<QSlider*>(QStringLiteral("TrackBar3"));
            slider->setValue(slider->value() == 40 ? 41 : 40);
            w.tick();
            return w.state() == KIV_OPEN && w.portOpen();
        }
        case Operation::WriteConfig:
            w.control().findChild<QPushButton*>(QStringLiteral("Button10"))->click();
            w.tick();
            return w.memo2().contains(QStringLiteral("Save config to controller OK"));
        case Operation::FileLoad:
            w.dialogs->openAnswer = path(QStringLiteral("unit.cnf"));
            w.form->openConfiguration();
            w.settle();
            return w.memo2().contains(QStringLiteral("read config OK"));
        }
        return false;
    }

    QString path(const QString& file) const { return folder_ + '/' + file; }

    SimWindow w;

private:
    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(path(file));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
    }

    QString folder_;
};

// The lines an interrupted operation may leave: at least one of them must be in the memo.
// "Device not found" is the tick's own check finding the board gone before the operation.
inline QStringList failureLines(Operation operation) {
    switch (operation) {
    case Operation::FirmwareUpdate:
        return {"Device not found", "Error connection", "Error CP init", "Chip erase fail",
                "Update firmware error"};
    case Operation::EnterWorkMode:
        return {"Device not found", "Error connection", "Error CP init", "Error reading config"};
    case Operation::ConfigurationWrite:
        return {"Error update ", "Error read config"};
    case Operation::WriteConfig:
        return {"Error save config to controller"};
    case Operation::FileLoad:
        return {"Error connection", "Error CP init", "Error load config from file",
                "Error read config"};
    }
    return {};
}

} // namespace kiv::ui::testing
