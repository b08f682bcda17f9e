// Goes through Program Mode and Control Mode as a technician would, on the window's own timers,
// and saves a screenshot after each step; run by hand under Xvfb, not part of ctest.
// Usage: KIV_TARVO_BRIDGE=sim:timed kiv_ui_walkthrough_screenshots OUTDIR FIRMWARE.hex
#include "backends/backends.h"
#include "ui/carbon_style.h"
#include "ui/main_window.h"
#include "ui/program_mode_page.h"
#include "ui/user_dialogs.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <vector>

namespace {
// Answers the firmware dialog with the image given on the command line.
class ScriptedDialogs final : public kiv::ui::UserDialogs {
public:
    explicit ScriptedDialogs(QString firmware) : firmware_(std::move(firmware)) {}
    std::optional<QString> openConfigFile(QWidget*) override { return std::nullopt; }
    std::optional<QString> saveConfigFile(QWidget*) override { return std::nullopt; }
    std::optional<QString> openFirmwareFile(QWidget*) override { return firmware_; }
    void showError(QWidget*, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }

private:
    QString firmware_;
};

struct Step {
    const char* name;
    std::function<bool()> ready;
    std::function<void()> act;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv_Tarvo_SW"));
    kiv::ui::applyCarbonStyle(app);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString firmware = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    kiv::ui::MainWindow form(kiv::makeBridgeBackendFromEnvironment(),
                             std::make_unique<ScriptedDialogs>(firmware));
    form.show();
    auto& program = form.programMode();
    const auto state = [&](kiv::DeviceState wanted) { return form.session().state() == wanted; };
    // The window takes no input while the flash is rewritten.
    const auto updating = [&] { return !form.isEnabled(); };
    const auto always = [] { return true; };

    const std::vector<Step> steps = {
        {"vcp_found", [&] { return state(kiv::KIV_CHECK_VCP_CONN); },
         [&] { program.changeButton->click(); }},
        {"identified", [&] { return state(kiv::KIV_CHECK_USB_CONN); },
         [&] { program.firmwareFileButton->click(); }},
        {"file_chosen", always, [&] { program.writeButton->click(); }},
        {"writing", [&] { return updating() && program.firmwareProgress->value() >= 40; }, [] {}},
        {"written", [&] { return !updating() && state(kiv::KIV_CLOSE); }, [] {}},
        {"new_version", [&] { return state(kiv::KIV_CHECK_USB_CONN); },
         [&] { form.pageControl().setCurrentIndex(1); }},
        {"work_mode", [&] { return state(kiv::KIV_OPEN); }, [&] { form.storeConfiguration(); }},
        {"stored", [&] { return form.session().action() == kiv::KIV_NONE; }, [] {}},
    };
    std::size_t next = 0;
    int waitedTicks = 0;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&] {
        const Step& current = steps[next];
        // A step that is not ready in time is shot as it stands, so the picture shows why.
        if (!current.ready() && ++waitedTicks < 120)
            return;
        waitedTicks = 0;
        form.grab().save(QStringLiteral("%1/%2_%3.png").arg(outDir).arg(next).arg(current.name));
        current.act();
        if (++next == steps.size())
            app.quit();
    });
    step.start(250);
    return app.exec();
}
