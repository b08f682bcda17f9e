#pragma once

#include "bridge/backends.h"
#include "session/device_session.h"
#include "simulator/controller_firmware.h"
#include "simulator/simulated_board.h"
#include "simulator/stm32_bootloader.h"

#include <QSignalSpy>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace kiv::test {

// The simulated board on a manual clock, so that line waits cost nothing.
class SimBoardBackend final : public BridgeBackend {
public:
    explicit SimBoardBackend(sim::BridgeConfig config = sim::BridgeConfig::usbXpress())
        : board(manualClock, std::move(config)) {
        auto boot = std::make_unique<sim::Stm32Bootloader>(board.flash());
        auto program = std::make_unique<sim::ControllerFirmware>(manualClock);
        firmware = program.get();
        board.installBootloader(std::move(boot));
        board.installFirmware(std::move(program));
        const std::uint8_t version[] = {7, 3};
        board.flash().write(0x08003C02, version);
    }
    UsbXpress& usbXpress() override { return board.usbXpress(); }
    Cp210xManufacturing& manufacturing() override { return board.manufacturing(); }
    Clock& clock() override { return manualClock; }
    bool usable() const override { return true; }

    ManualClock manualClock;
    sim::SimulatedBoard board;
    sim::ControllerFirmware* firmware = nullptr;
};

// A session on its own thread that ticks only when asked, with everything it reported.
struct SimSession {
    SimSession() {
        auto owned = std::make_unique<SimBoardBackend>();
        backend = owned.get();
        session = std::make_unique<DeviceSession>(
            std::move(owned), DeviceSession::Options{std::chrono::milliseconds(0)});
        QObject::connect(session.get(), &DeviceSession::memoLine,
                         [this](MemoPage page, const QString& line) {
                             (page == MemoPage::Program ? program : control) << line;
                         });
        QObject::connect(session.get(), &DeviceSession::progress,
                         [this](qint64 done, qint64 total, qint64) {
                             progress.push_back(static_cast<int>(done * 100 / total));
                         });
        QObject::connect(session.get(), &DeviceSession::values,
                         [this](const TKiv_Prop& record) { values.push_back(record); });
    }

    // One step, returning once its reports have arrived.
    bool tick() {
        QSignalSpy finished(session.get(), &DeviceSession::tickFinished);
        session->tick();
        return finished.wait(60000);
    }

    SimBoardBackend* backend = nullptr;
    std::unique_ptr<DeviceSession> session;
    QStringList program;
    QStringList control;
    std::vector<int> progress;
    std::vector<TKiv_Prop> values;
};

} // namespace kiv::test
