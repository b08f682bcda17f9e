/*
 * Runs whole firmware updates through the program window against a simulated board and its
 * bootloader. A test identifies the controller, chooses a HEX file through the fake dialogs,
 * presses "Write" and lets one session tick carry out the update; then it compares the memo lines,
 * the buttons and the bytes left in the simulated flash. The session works on its own thread, so
 * the test that acts in the middle of an update uses a bootloader that blocks until released.
 * Faults and rebuilt files must be in place before the tick starts.
 */
#include "../bootloader/hex_text.h"
#include "sim_window.h"

#include "simulator/stm32_bootloader.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using kiv::sim::BootCommand;
using kiv::sim::BootFault;
using kiv::ui::testing::SimWindow;
using Bytes = std::vector<std::uint8_t>;
namespace hex = kiv::test;

namespace {
// Base address for reading the flash back. Blocks are 256 bytes, so the 640-byte test image is
// written at 0x08000000, 0x08000100 and 0x08000200, the last block holding 128 bytes.
constexpr std::uint32_t FlashStart = 0x08000000;

// The bootloader holds the line at the start of the `holdAt`-th Write Memory command until the
// test lets it go, so the test can act while an update is half done.
class HoldingBootloader final : public kiv::sim::Stm32Bootloader {
public:
    // holdAt counts from 1: with 2, the first block is already in flash when the line stops.
    HoldingBootloader(kiv::sim::FlashImage& flash, int holdAt)
        : Stm32Bootloader(flash), holdAt_(holdAt) {}
    // Runs on the session thread. The byte is passed on only after the wait, so the held command
    // has not reached the simulated bootloader and its block is not yet written.
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        // A Write Memory command is its code and the code's complement.
        if (previous_ == 0x31 && byte == 0xCE && ++writes_ == holdAt_) {
            // The wait gives the mutex up while it sleeps, which lets the test thread call held()
            // and letGo(). The predicate guards against spurious wake-ups and against a release
            // that came before the wait.
            std::unique_lock lock(mutex_);
            held_ = true;
            released_.wait(lock, [this] { return letGo_; });
        }
        previous_ = byte;
        Stm32Bootloader::receive(byte, reply);
    }
    // Called from the test thread while the session thread may be setting the flag, hence the
    // lock.
    bool held() {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // May be called more than once: letGo_ stays true, and a later call only notifies again. The
    // closing test relies on this, as both its body and its guard call it.
    void letGo() {
        std::lock_guard lock(mutex_);
        letGo_ = true;
        released_.notify_all();
    }

private:
    int holdAt_;
    int writes_ = 0;
    std::uint8_t previous_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    bool letGo_ = false;
};
} // namespace
// QTest passes data columns through Qt's metatype system, so these types are declared before the
// first addColumn or QFETCH that uses them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<BootFault>)
Q_DECLARE_METATYPE(std::string)

class FirmwareUpdateWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    const Bytes image = hex::countingBytes(640, 0x20);

    // Each call overwrites the same firmware.hex, so a file already chosen can be changed under
    // its path. A failure ends the run with qFatal, since QVERIFY returns without a value and
    // cannot be used in a function that returns one.
    QString writeImage(const std::string& text) {
        const QString path = dir.filePath(QStringLiteral("firmware.hex"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the image");
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    // Reads from the start of the flash. A length beyond the image also shows what lies behind it.
    Bytes flash(SimWindow& w, std::size_t length) {
        Bytes bytes(length);
        w.sim->board.flash().read(FlashStart, bytes);
        return bytes;
    }
    // Chooses the file, presses "Write" and runs the update's tick. The window takes no input
    // while the flash is rewritten, and takes it again at the end. A file `rebuiltAs` is
    // written anew between the choice and "Write", as a technician's build may do.
    void runUpdate(SimWindow& w, const QString& path, const std::string& rebuiltAs = {}) {
        w.identify();
        w.dialogs->firmwareAnswer = path;
        w.program().firmwareFileButton->click();
        if (!rebuiltAs.empty())
            writeImage(rebuiltAs);
        w.program().writeButton->click();
        // The spy is created after "Write" is pressed and before the tick, so it sees just the
        // update's pair: busy true, then false. If "Write" had been disabled the click would do
        // nothing and this count would fail, so each caller also proves that its file was accepted
        // when chosen.
        QSignalSpy busy(&w.form->session(), &kiv::DeviceSession::busy);
        w.tick();
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
    }

private slots:
    void chosenFileEnablesWriteAndIsShown() {
        SimWindow w;
        w.identify();
        // No answer is set yet, so the fake dialog returns an empty optional, as when the
        // technician cancels. The memo keeps its six lines and "Write" stays off.
        w.program().firmwareFileButton->click();
        QVERIFY(!w.program().writeButton->isEnabled());
        QCOMPARE(w.memo1().size(), 6);
        const QString path = writeImage(hex::flashImageText(image));
        w.dialogs->firmwareAnswer = path;
        w.program().firmwareFileButton->click();
        QVERIFY(w.program().writeButton->isEnabled());
        QCOMPARE(w.memo1().last(), path);
        QCOMPARE(w.dialogs->asked, QStringList({"firmware", "firmware"}));
    }

    void fileIsCheckedWhenItIsChosen_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QString>("error");
        const std::string good = hex::flashImageText(image);
        std::string checksum = good;
        // The third line's checksum, its last two digits.
        std::size_t third = 0;
        for (int line = 0; line < 3; ++line)
            third = checksum.find('\n', third) + 1;
        // Swapping in another valid digit keeps the line readable, so the checksum alone is wrong.
        checksum[third - 2] = checksum[third - 2] == '0' ? '1' : '0';
        QTest::newRow("checksum") << checksum
                                  << QStringLiteral(
                                         "Firmware file error: line 3: checksum mismatch");
        QTest::newRow("not hex") << std::string(":10000000ZZ\n")
                                 << QStringLiteral("Firmware file error: line 1: not a hex digit");
        // Every remaining line is sound; only the end of the file is missing. The test matches the
        // start of the message, so the prefix is enough here.
        QTest::newRow("no end record") << good.substr(0, good.size() - hex::kHexEnd.size())
                                       << QStringLiteral("Firmware file error: ");
    }

    void fileIsCheckedWhenItIsChosen() {
        QFETCH(std::string, text);
        QFETCH(QString, error);
        SimWindow w;
        w.identify();
        // Drops the traffic of the identification, so that whatever is found later was sent after
        // the choice.
        w.sim->board.wireLog().clear();
        w.dialogs->firmwareAnswer = writeImage(text);
        w.program().firmwareFileButton->click();
        const QStringList memo = w.memo1();
        QCOMPARE(memo[memo.size() - 2], *w.dialogs->firmwareAnswer);
        QVERIFY2(memo.last().startsWith(error), qPrintable(memo.last()));
        QVERIFY(!w.program().writeButton->isEnabled());
        // Nothing went to the board, and nothing goes with the next tick.
        w.tick();
        QVERIFY(w.sent().empty());
        QVERIFY(!w.memo1().contains(QStringLiteral("Chip erase OK")));

        // The file mended: "Write" is offered again.
        writeImage(hex::flashImageText(image));
        // The path is the same as before, so the file must be read again at each choice; a
        // remembered verdict would keep "Write" off.
        w.program().firmwareFileButton->click();
        QVERIFY(w.program().writeButton->isEnabled());
    }

    void closingDuringAnUpdateAsksFirst_data() {
        QTest::addColumn<bool>("closeAnyway");
        QTest::newRow("stays") << false;
        QTest::newRow("closes") << true;
    }

    // Held at its second block, the update is half done when the technician closes the window.
    void closingDuringAnUpdateAsksFirst() {
        QFETCH(bool, closeAnyway);
        SimWindow w;
        // The bootloader is handed over to the board, and `boot` keeps a plain pointer to it. That
        // pointer is valid as long as `w` lives.
        auto holding = std::make_unique<HoldingBootloader>(w.sim->board.flash(), 2);
        HoldingBootloader* boot = holding.get();
        w.sim->board.installBootloader(std::move(holding));
        w.form->show();
        w.identify();
        w.dialogs->firmwareAnswer = writeImage(hex::flashImageText(image));
        w.program().firmwareFileButton->click();
        w.program().writeButton->click();
        QSignalSpy finished(&w.form->session(), &kiv::DeviceSession::tickFinished);
        // Starts the step and returns, so the test can go on while the session thread is held. The
        // spy above has to exist first.
        w.form->session().tick();
        // Let go whatever happens, so a failure cannot leave the session thread waiting.
        const std::unique_ptr<HoldingBootloader, void (*)(HoldingBootloader*)> guard(
            boot, [](HoldingBootloader* held) { held->letGo(); });
        // Held, and the window told that the update runs.
        QTRY_VERIFY_WITH_TIMEOUT(boot->held() && !w.form->isEnabled(), 30000);
        // The fake dialog answers at once, so the answer has to be set before close() asks.
        w.dialogs->confirmAnswer = closeAnyway;
        w.form->close();
        QCOMPARE(w.dialogs->questions.size(), 1);
        QVERIFY2(w.dialogs->questions.first().contains(QStringLiteral("half-written")),
                 qPrintable(w.dialogs->questions.first()));
        QCOMPARE(w.dialogs->choices.first(), QStringLiteral("Close anyway"));
        QCOMPARE(w.form->isVisible(), !closeAnyway);
        boot->letGo();
        // Even after "Close anyway" the session ends its step, and the window object outlives the
        // hidden window, so its memo can still be read.
        QVERIFY(finished.wait(60000));
        Bytes expected = image;
        if (closeAnyway) {
            // The second block went through; the third never left.
            std::fill(expected.begin() + 512, expected.end(), 0xFF);
            QVERIFY(w.memo1().contains(QStringLiteral("Write stopped at 0x08000200")));
        } else {
            QVERIFY(w.memo1().contains(QStringLiteral("Update firmware finish")));
        }
        QCOMPARE(flash(w, image.size()), expected);
    }

    void closingWithoutAnUpdateAsksNothing() {
        SimWindow w;
        w.form->show();
        w.identify();
        w.form->close();
        QVERIFY(!w.form->isVisible());
        QVERIFY(w.dialogs->questions.isEmpty());
    }

    void wholeImageIsWrittenVerifiedAndStarted() {
        SimWindow w;
        runUpdate(w, writeImage(hex::flashImageText(image)));
        // Reads 16 bytes past the image: these must be 0xFF, which shows both that the old content
        // was erased and that nothing was written beyond the end.
        QCOMPARE(flash(w, image.size() + 16), [&] {
            Bytes expected = image;
            expected.resize(image.size() + 16, 0xFF);
            return expected;
        }());
        const QStringList memo = w.memo1();
        const auto start = memo.indexOf(QStringLiteral("Chip erase OK"));
        QVERIFY(start > 0);
        QCOMPARE(memo.mid(start, 2), QStringList({"Chip erase OK", "Update firmware"}));
        // The progress dots share one memo line whose length is left open; the verdict follows on
        // the next line.
        QVERIFY(memo[start + 2].startsWith('.'));
        QCOMPARE(memo.mid(start + 3),
                 QStringList({"Verify OK", "Update firmware finish", "Chip disconnect"}));
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QVERIFY(w.form->isEnabled());
        // The controller has been restarted and the connection closed, so nothing can be changed
        // or written until it is identified again.
        for (QPushButton* button :
             {w.program().changeButton, w.program().firmwareFileButton, w.program().writeButton})
            QVERIFY(!button->isEnabled());
        QCOMPARE(w.program().firmwareProgress->value(), 100);
        QVERIFY(w.program().firmwareProgressLabel->text().startsWith(QStringLiteral("100 %")));
        // The restart left the bootloader: the new firmware answers at 8N1.
        QVERIFY(!w.sim->board.bridge().rts());
    }

    void failedUpdatesSayWhyAndRestartTheController_data() {
        // The file as it is when "Write" is pressed; it was whole when it was chosen.
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::optional<BootFault>>("fault");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<bool>("flashUntouched");
        const std::string good = hex::flashImageText(hex::countingBytes(640, 0x20));
        // The first block is accepted and the second, at 0x08000100, refused. The chip is erased
        // by then, so the flash differs from before.
        QTest::newRow("NACK on the second block")
            << good
            << std::optional(BootFault{BootCommand::WriteMemory, BootFault::Kind::Nack, 1, 2})
            << QStringList{"Write error at 0x08000100", "Update firmware error", "Chip disconnect"}
            << false;
        // A refused erase ends the update before any write, so the old firmware is still there.
        QTest::newRow("erase refused")
            << good << std::optional(BootFault{BootCommand::Erase, BootFault::Kind::Nack, 0, 0})
            << QStringList{"Chip erase fail", "Chip disconnect"} << true;
        std::string damaged = good;
        // In a HEX record the colon is one past the newline, then come two digits of length, four
        // of address and two of type. The first data byte is at 10 and 11, so 12 is the first
        // digit of the second one, and G is not a hex digit.
        damaged[damaged.find('\n', 20) + 12] = 'G';
        QTest::newRow("HEX line damaged after the choice")
            << damaged << std::optional<BootFault>()
            << QStringList{"Update firmware error", "Chip disconnect"} << true;
    }

    void failedUpdatesSayWhyAndRestartTheController() {
        QFETCH(std::string, text);
        QFETCH(std::optional<BootFault>, fault);
        QFETCH(QStringList, tail);
        QFETCH(bool, flashUntouched);
        SimWindow w;
        // A copy taken before the update; the data row says whether the flash must still equal it.
        const Bytes before = flash(w, 0x4000);
        if (fault)
            w.sim->bootloader->injectFault(*fault);
        runUpdate(w, writeImage(hex::flashImageText(image)), text);
        // Only the end of the memo is compared, as the lines before it depend on how far the
        // update got.
        QCOMPARE(w.memo1().mid(w.memo1().size() - tail.size()), tail);
        QCOMPARE(flash(w, 0x4000) == before, flashUntouched);
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QVERIFY(w.form->isEnabled());
    }

    void fileDamagedAfterTheChoiceIsNamedBeforeAnythingIsErased() {
        SimWindow w;
        runUpdate(w, writeImage(hex::flashImageText(image)), ":10000000ZZ\n");
        const QStringList memo = w.memo1();
        // The third line from the end: the file error stands above "Update firmware error" and
        // "Chip disconnect".
        QVERIFY2(memo[memo.size() - 3].startsWith(QStringLiteral("Firmware file error: ")),
                 qPrintable(memo.join('|')));
        QVERIFY(!memo.contains(QStringLiteral("Chip erase OK")));
    }

    void updateWhosePortCannotBeFoundSaysSoAndKeepsTheState() {
        SimWindow w;
        w.identify();
        w.dialogs->firmwareAnswer = writeImage(hex::flashImageText(image));
        w.program().firmwareFileButton->click();
        w.program().writeButton->click();
        // Set after identify(), so the failure hits the tick that should find the port for the
        // update, and not the identification.
        w.sim->board.failNextCall(kiv::sim::SeamCall::SI_GetNumDevices);
        w.tick();
        QCOMPARE(w.memo1().last(), QStringLiteral("Error connection"));
        QVERIFY(!w.portOpen());
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);
        QVERIFY(w.form->isEnabled());
    }

    // The image leaves the version bytes erased, so the next identification reads "not
    // programmed"; the verdict above it is what the technician has to see.
    void verdictAndProgressStayThroughTheNextSearches() {
        SimWindow w;
        runUpdate(w, writeImage(hex::flashImageText(image)));
        const QStringList verdict = w.memo1();
        for (int tick = 0; tick < 3; ++tick) {
            w.tick();
            QCOMPARE(w.memo1(), verdict);
            // isVisible() is false for a child of a window that is not shown; isHidden() speaks of
            // the bar alone, so it serves when the form was not opened.
            QVERIFY(w.program().firmwareProgress->isVisible() ||
                    !w.program().firmwareProgress->isHidden());
            QCOMPARE(w.program().firmwareProgress->value(), 100);
        }
        QCOMPARE(w.state(), kiv::KIV_CHECK_USB_CONN);

        // Something else started: the next search speaks afresh.
        w.form->pageControl().setCurrentIndex(1);
        w.form->pageControl().setCurrentIndex(0);
        w.tick();
        w.sim->board.unplug();
        w.tick();
        w.tick();
        QCOMPARE(w.memo1(), QStringList({"Search", "...", "Device not found"}));
        QVERIFY(w.program().firmwareProgress->isHidden());
    }

    void refusedFileVerdictStaysThroughTheNextSearch() {
        SimWindow w;
        // Past the 128 KB of the medium-density chip: only the chip's flash layout refuses it.
        runUpdate(w, writeImage(hex::hexLinearBase(0x0810) + hex::hexData(0, Bytes(16, 0x5A)) +
                                hex::kHexEnd));
        const QStringList verdict = w.memo1();
        QVERIFY(verdict.contains(QStringLiteral("Update firmware error")));
        w.tick();
        w.tick();
        QCOMPARE(w.memo1(), verdict);
    }

    void chipMissingFromTheTableIsNamedAndNothingIsErased() {
        SimWindow w;
        // The new bootloader works on the same flash as the old one, so the comparison at the end
        // still looks at the right memory.
        w.sim->board.installBootloader(std::make_unique<kiv::sim::Stm32Bootloader>(
            w.sim->board.flash(), kiv::sim::BootloaderConfig{.chipId = 0x413}));
        const Bytes before = flash(w, 0x4000);
        runUpdate(w, writeImage(hex::flashImageText(image)));
        const QStringList memo = w.memo1();
        QVERIFY2(memo.contains(QStringLiteral("Unknown chip: ID 0x0413 is not in the chip table")),
                 qPrintable(memo.join('|')));
        // An unknown chip must be reported as such and not as an image that does not fit.
        QVERIFY(!memo.join('|').contains(QStringLiteral("flash layout")));
        QCOMPARE(memo.mid(memo.size() - 2),
                 QStringList({"Update firmware error", "Chip disconnect"}));
        QCOMPARE(flash(w, 0x4000), before);
    }
};

QTEST_MAIN(FirmwareUpdateWindowTest)
#include "firmware_update_window_test.moc"
