// The longest stall of Kiv_Tarvo_SW's event loop while a technician's whole round runs on the
// simulated board with line timing: driver switch, identification, firmware update, work mode,
// a change, Write Config, a configuration file loaded. A 2 ms timer on the window's thread
// notes every gap between its timeouts; the figure is the longest one, and the operation that
// was running then.
// Usage: kiv_window_stalls [KB of firmware, default 8]
#include "backends/backends.h"
#include "controller/config_file.h"
#include "ui/control_mode_page.h"
#include "ui/main_window.h"
#include "ui/program_mode_page.h"
#include "ui/user_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Answers the window's file questions with paths fixed at construction, so the round runs without
// a person. Saving is declined, confirmations are refused and errors are swallowed.
class ScriptedDialogs final : public kiv::ui::UserDialogs {
public:
    ScriptedDialogs(QString firmware, QString config)
        : firmware_(std::move(firmware)), config_(std::move(config)) {}
    std::optional<QString> openConfigFile(QWidget*) override { return config_; }
    std::optional<QString> saveConfigFile(QWidget*) override { return std::nullopt; }
    std::optional<QString> openFirmwareFile(QWidget*) override { return firmware_; }
    void showError(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }

private:
    QString firmware_;
    QString config_;
};

// Builds Intel HEX text: one record that sets the upper address half to 0x0800, 16-byte data
// records, then the end record.
std::string hexImage(std::size_t bytes) {
    std::string text = ":020000040800F2\n";
    char line[64];
    for (std::size_t offset = 0; offset < bytes; offset += 16) {
        // The checksum covers the length byte (16), both address bytes and the data. The record
        // type is 0 and adds nothing.
        unsigned sum = 16 + (offset >> 8 & 0xFF) + (offset & 0xFF);
        std::string data;
        for (int i = 0; i < 16; ++i) {
            const unsigned byte = (offset + i) * 7 & 0xFF;
            std::snprintf(line, sizeof line, "%02X", byte);
            data += line;
            sum += byte;
        }
        std::snprintf(line, sizeof line, ":10%04X00", static_cast<unsigned>(offset & 0xFFFF));
        text += line + data;
        // The checksum is the two's complement of the sum's low byte. In the first record the data
        // adds up to 840 and the length makes it 856 = 0x358, so the byte is 0x100 - 0x58 = 0xA8.
        // The outer mask turns 0x100 into 00.
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}

// `start` is called once; `done` is then asked at each later timeout until it returns true.
struct Step {
    const char* name;
    std::function<bool()> done;
    std::function<void()> start;
};

} // namespace

int main(int argc, char* argv[]) {
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kilobytes = argc > 1 ? std::atoi(argv[1]) : 8;

    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("firmware.hex"));
    const QString config = dir.filePath(QStringLiteral("unit.cnf"));
    {
        // The block closes the file at its end, so the whole image is on disk before the window
        // opens it.
        QFile file(firmware);
        const std::string text = hexImage(static_cast<std::size_t>(kilobytes) * 1024);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0)
            return 1;
        kiv::ControllerSettings record;
        record.PWM_IN_0 = 500;
        if (!kiv::saveConfigFile(config, record).ok())
            return 1;
    }

    kiv::ui::MainWindow form(kiv::makeBridgeBackend("sim:timed"),
                             std::make_unique<ScriptedDialogs>(firmware, config));
    form.show();
    auto& program = form.programMode();
    const auto state = [&](kiv::DeviceState wanted) { return form.session().state() == wanted; };
    // Searches the whole memo, so a step must wait for a text that no earlier step has already
    // left there.
    const auto memoHas = [](QPlainTextEdit* memo, const char* text) {
        return memo->toPlainText().contains(QString::fromLatin1(text));
    };
    QPlainTextEdit* memo1 = program.memo;
    QPlainTextEdit* memo2 = form.controlMode().statusMemo();

    // The order matters, as each step starts from the state the one before it reached. The step
    // with an empty `start` only waits for the session to return to KIV_CHECK_USB_CONN.
    const std::vector<Step> steps = {
        {"search and driver switch", [&] { return state(kiv::KIV_CHECK_USB_CONN); },
         [&] { program.autoSwitch->setChecked(true); }},
        {"firmware update", [&] { return memoHas(memo1, "Chip disconnect"); },
         [&] {
             program.autoSwitch->setChecked(false);
             program.firmwareFileButton->click();
             program.writeButton->click();
         }},
        {"identification after the update", [&] { return state(kiv::KIV_CHECK_USB_CONN); }, [] {}},
        {"entering work mode", [&] { return state(kiv::KIV_OPEN); },
         [&] { form.pageControl().setCurrentIndex(1); }},
        {"a change and Write Config",
         [&] { return memoHas(memo2, "Save config to controller OK"); },
         [&] {
             form.controlMode().findChild<QSlider*>(QStringLiteral("TrackBar3"))->setValue(30);
             form.storeConfiguration();
         }},
        {"configuration file load", [&] { return memoHas(memo2, "read config OK"); },
         [&] { form.openConfiguration(); }},
    };

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    std::size_t longestIn = 0;
    std::size_t current = 0;
    bool started = false;
    qint64 stepStart = 0;
    QTimer probe;
    // A coarse timer may shift its timeouts, and that shift would be measured as a stall.
    probe.setTimerType(Qt::PreciseTimer);
    // The probe both measures the gaps and drives the steps, so the work runs on the thread being
    // measured.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Taken before any step code runs, so time spent inside `start` falls into the next gap: a
        // 40 ms call makes the next timeout about 40 ms late.
        const qint64 now = clock.nsecsElapsed();
        if (last != 0 && now - last > longest) {
            longest = now - last;
            // A gap is charged to the step that is current when it ends; a stall right after one
            // step finishes therefore counts for the next.
            longestIn = current;
        }
        last = now;
        if (!started) {
            steps[current].start();
            started = true;
            // Uses the time from before `start` ran, so the printed duration includes whatever
            // `start` blocked for.
            stepStart = now;
            return;
        }
        if (!steps[current].done())
            return;
        std::printf("  %-34s %7.2f s\n", steps[current].name, (now - stepStart) / 1e9);
        started = false;
        if (++current == steps.size())
            app.quit();
    });
    std::printf("Kiv_Tarvo_SW on sim:timed, %d KB image, event loop probed every 2 ms\n",
                kilobytes);
    probe.start(2);
    // Ends a stuck round after ten minutes with status 1, naming the step that never finished.
    QTimer::singleShot(600000, &app, [&] {
        std::printf("  gave up in \"%s\"\n", steps[current].name);
        app.exit(1);
    });
    const int status = app.exec();
    std::printf("Longest stall of the event loop: %.1f ms (during \"%s\"; the probe's own period "
                "is 2 ms)\n",
                longest / 1e6, steps[longestIn < steps.size() ? longestIn : 0].name);
    return status;
}
