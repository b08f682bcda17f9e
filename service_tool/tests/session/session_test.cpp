/*
 * Drives a DeviceSession against a simulated board and checks both what the session reported and
 * what ended up in the board's flash or registers. A test builds a SimSession, runs a first tick
 * to identify the device, then leaves a request or new settings and runs the tick that is to carry
 * them out. Results are read only after that tick has finished, because the work happens on the
 * session's own thread.
 */
#include "hex_text.h"
#include "sim_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace kiv {
namespace {

using test::SimSession;

// Reads the simulated flash directly, past the session, so an update is judged by what was stored.
// The vector is sized first because the read fills exactly the span it is given.
std::vector<std::uint8_t> flashOf(SimSession& s, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    s.backend->board.flash().read(0x08000000, bytes);
    return bytes;
}

class DeviceSessionTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Each call overwrites the same file. A failed write marks the test as failed but still
    // returns the path. The file is closed on return, so the image is complete before the session
    // opens it.
    QString writeImage(const std::vector<std::uint8_t>& data) {
        const QString path = dir.filePath(QStringLiteral("firmware.hex"));
        QFile file(path);
        const std::string text = test::flashImageText(data);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size()))
            ADD_FAILURE() << "cannot write the image";
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DeviceSessionTest, IdentifiesUpdatesAndEntersWorkModeOnItsOwnThread) {
    SimSession s;
    ASSERT_TRUE(s.tick());
    EXPECT_EQ(s.session->state(), KIV_CHECK_USB_CONN);
    // 3.7 comes from the default major and minor that SimBoardBackend writes to flash.
    EXPECT_TRUE(s.program.contains(QStringLiteral("Firmware version: 3.7")));

    const auto image = test::countingBytes(3008, 0x11);
    s.session->setFirmwareFile(writeImage(image));
    s.session->request(KIV_TO_UPDATE_FIRM);
    ASSERT_TRUE(s.tick());
    EXPECT_EQ(flashOf(s, image.size()), image);
    EXPECT_TRUE(std::is_sorted(s.progress.begin(), s.progress.end()));
    ASSERT_FALSE(s.progress.empty());
    EXPECT_EQ(s.progress.back(), 100);
    // Taken before the next tick, which could add lines and move these three away from the end.
    const QStringList tail = s.program.mid(s.program.size() - 3);
    EXPECT_EQ(tail, QStringList({"Verify OK", "Update firmware finish", "Chip disconnect"}));
    EXPECT_EQ(s.session->state(), KIV_CLOSE);

    ASSERT_TRUE(s.tick());
    s.session->request(KIV_TO_WORK_MODE);
    ASSERT_TRUE(s.tick());
    EXPECT_EQ(s.session->state(), KIV_OPEN);
    ASSERT_FALSE(s.values.empty());
    EXPECT_EQ(s.values.back().FirmW, s.backend->firmware->value(255));
}

TEST_F(DeviceSessionTest, SettingsFromTheWindowAreWrittenWithTheNextPoll) {
    SimSession s;
    ASSERT_TRUE(s.tick());
    s.session->request(KIV_TO_WORK_MODE);
    ASSERT_TRUE(s.tick());
    ASSERT_FALSE(s.values.empty());
    // Starting from the last reported record leaves PWM_IN_2 as the only changed setting.
    ControllerSettings settings = s.values.back();
    settings.PWM_IN_2 = 640;
    s.session->setSettings(settings);
    ASSERT_TRUE(s.tick());
    EXPECT_EQ(s.backend->firmware->value(18), 640);
    EXPECT_EQ(s.values.back().PWM_IN_2, 640);
}

// One session per bridge, each with a board of its own, side by side in one process.
TEST_F(DeviceSessionTest, TwoSessionsRunAtOnceWithoutSharingAnything) {
    SimSession first;
    SimSession second;
    // The minor number comes first, so {1, 4} reads as version 4.1 and tells this board from the
    // first one's 3.7.
    second.backend->board.flash().write(0x08003C02, std::vector<std::uint8_t>{1, 4});
    const auto image = test::countingBytes(1504, 0x21);
    first.session->setFirmwareFile(writeImage(image));
    QSignalSpy firstDone(first.session.get(), &DeviceSession::tickFinished);
    QSignalSpy secondDone(second.session.get(), &DeviceSession::tickFinished);
    // The sessions are ticked directly because SimSession::tick would wait for one to finish
    // before the other could start.
    first.session->tick();
    second.session->tick();
    first.session->request(KIV_TO_UPDATE_FIRM);
    first.session->tick();
    second.session->request(KIV_TO_WORK_MODE);
    second.session->tick();
    // Each session owes two finished ticks. A wait ends at the next signal of one spy, so both
    // counts are checked again each time round.
    while (firstDone.size() < 2 || secondDone.size() < 2)
        ASSERT_TRUE((firstDone.size() < 2 ? firstDone : secondDone).wait(60000));

    EXPECT_EQ(flashOf(first, image.size()), image);
    EXPECT_TRUE(first.program.contains(QStringLiteral("Update firmware finish")));
    EXPECT_EQ(second.session->state(), KIV_OPEN);
    EXPECT_TRUE(second.program.contains(QStringLiteral("Firmware version: 4.1")));
    EXPECT_FALSE(second.program.contains(QStringLiteral("Update firmware finish")));
}

TEST_F(DeviceSessionTest, JobsRunOnTheSessionThreadWithTheDevice) {
    SimSession s;
    Qt::HANDLE jobThread = nullptr;
    bool found = false;
    // The job writes to locals by reference, and they are read straight after run, so the test
    // relies on run returning only when the job is done.
    s.session->run([&](Device& device) {
        jobThread = QThread::currentThreadId();
        found = device.port.selectBridge();
    });
    EXPECT_TRUE(found);
    EXPECT_NE(jobThread, QThread::currentThreadId());
}

} // namespace
} // namespace kiv

int main(int argc, char** argv) {
    // The application object must exist before the tests, since QSignalSpy::wait runs an event
    // loop.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
