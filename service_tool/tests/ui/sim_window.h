#pragma once

#include "../sim_board_backend.h"
#include "fake_dialogs.h"
#include "session/device_session.h"
#include "ui/control_mode_page.h"
#include "ui/main_window.h"
#include "ui/program_mode_page.h"
#include "ui/status_memo.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace kiv::ui::testing {

// The whole window on a simulated board. The session ticks only when a test asks, and a tick
// returns once everything it reported has reached the window.
struct SimWindow {
    explicit SimWindow(sim::BridgeConfig config = sim::BridgeConfig::usbXpress(),
                       std::uint8_t major = 3, std::uint8_t minor = 7) {
        auto backend = std::make_unique<test::SimBoardBackend>(std::move(config), major, minor);
        sim = backend.get();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form = std::make_unique<MainWindow>(std::move(backend), std::move(fake),
                                            DeviceSession::Options{std::chrono::milliseconds(0)});
    }

    void tick() {
        QSignalSpy finished(&form->session(), &DeviceSession::tickFinished);
        form->session().tick();
        if (!finished.wait(60000))
            qFatal("the session did not finish its step");
    }
    // Returns once the session has carried out every request made so far and the window has
    // shown what they reported.
    void settle() {
        form->session().run([](Device&) {});
        QCoreApplication::processEvents();
    }
    // Leaves the bridge's off-bus second after a reset behind.
    void waitForReenumeration() { sim->manualClock.advance(std::chrono::milliseconds(1500)); }

    DeviceState state() { return form->session().state(); }
    DeviceAction action() { return form->session().action(); }
    // The port of the bridge is open (work mode holds it between ticks).
    bool portOpen() { return sim->board.bridge().usbXpressOpen(); }
    ProgramModePage& program() { return form->programMode(); }
    ControlModePage& control() { return form->controlMode(); }
    QStringList memo1() { return memoLines(program().memo); }
    QStringList memo2() { return memoLines(control().statusMemo()); }

    // Identified in USBXpress mode, the state after a successful search.
    void identify() {
        tick();
        if (state() != KIV_CHECK_USB_CONN)
            qFatal("the simulated controller was not identified");
    }
    // Work mode entered from the Control Mode page.
    void enterWorkMode() {
        identify();
        form->pageControl().setCurrentIndex(1);
        tick();
        if (state() != KIV_OPEN)
            qFatal("work mode was not entered");
    }
    // The technician moves the inflow S0 bar by one step.
    void editSetting() {
        auto* bar = control().findChild<QSlider*>(QStringLiteral("TrackBar3"));
        bar->setValue(bar->value() == 40 ? 41 : 40);
    }
    // Bytes the host sent since the log was last cleared.
    std::vector<std::uint8_t> sent() { return sim->board.wireLog().sentBytes(); }

    test::SimBoardBackend* sim = nullptr;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<MainWindow> form;
};

// True when `frame` occurs in `bytes`.
inline bool containsFrame(const std::vector<std::uint8_t>& bytes,
                          const std::vector<std::uint8_t>& frame) {
    return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
}

// A write frame of the controller: start, write, parameter, value high and low.
inline std::vector<std::uint8_t> writeFrame(std::uint8_t param, std::uint16_t value) {
    return {0xFF, 0x00, param, static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value & 0xFF)};
}

} // namespace kiv::ui::testing
