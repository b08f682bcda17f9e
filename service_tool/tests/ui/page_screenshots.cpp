// Renders every page of the window into PNG files for a visual check; not part of ctest.
// Usage: kiv_ui_page_screenshots OUTDIR (with KIV_TARVO_BRIDGE=sim for the simulated board).
#include "backends/backends.h"
#include "ui/carbon_style.h"
#include "ui/control_mode_page.h"
#include "ui/demo_page.h"
#include "ui/main_window.h"
#include "ui/user_dialogs.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

// Shows the window and lets one timer drive the whole run: a tick saves the page on show, then
// turns to the next one and prepares it, so a page has 2.5 seconds to settle before its picture is
// taken.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv_Tarvo_SW"));
    kiv::ui::applyCarbonStyle(app);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    kiv::ui::MainWindow form(kiv::makeBridgeBackendFromEnvironment(),
                             std::make_unique<kiv::ui::QtUserDialogs>());
    form.show();

    int page = 0;
    QTimer step;
    // The picture is of the page chosen on the tick before. With three pages the ticks at 2.5, 5
    // and 7.5 seconds save page0.png, page1.png and page2.png.
    QObject::connect(&step, &QTimer::timeout, [&] {
        form.grab().save(QStringLiteral("%1/page%2.png").arg(outDir).arg(page));
        // The count goes up after the save, so the last page is already on disk when this ends the
        // run, and no index past the end reaches the tab widget.
        if (++page == form.pageControl().count()) {
            app.quit();
            return;
        }
        form.pageControl().setCurrentIndex(page);
        if (page == 1) {
            // Readings as a running unit would report them.
            auto& prop = form.shownRecord();
            prop.PWM_IN_0 = 300, prop.PWM_IN_1 = 450, prop.PWM_IN_2 = 650, prop.PWM_IN_3 = 900;
            prop.PWM_OUT_0 = 250, prop.PWM_OUT_1 = 400, prop.PWM_OUT_2 = 600, prop.PWM_OUT_3 = 850;
            prop.PWM_IN_F = 1000, prop.PWM_IN_H = 800, prop.PWM_OUT_H = 800;
            prop.T_O_IN = 1850, prop.T_O_OUT = 1720, prop.V_in = 4109, prop.T_in = 41;
            prop.Time = 4000, prop.L_Time = 64800, prop.B_P_E = 1, prop.T_Off = 5, prop.H_Lvl = 60;
            prop.MAX_IN_RPM = 3300, prop.MAX_OUT_RPM = 3250, prop.MAX_DIFF = 200;
            prop.DISREGARD = 30;
            // Assigning the fields does not repaint anything by itself, so the page is told to
            // show the record.
            form.controlMode().showRecord();
            form.controlMode().addStatusLine(QStringLiteral("Save config to controller OK"));
        }
        if (page == 2) {
            auto& demo = form.demo();
            demo.simulation().pressSpeed2();
            demo.simulation().openBypass();
        }
    });
    step.start(2500);
    return app.exec();
}
