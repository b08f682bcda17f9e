#include "../bootloader/hex_text.h"
#include "sim_window.h"

#include "simulator/stm32_bootloader.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using kiv::sim::BootCommand;
using kiv::sim::BootFault;
using kiv::ui::testing::SimWindow;
using Bytes = std::vector<std::uint8_t>;
namespace hex = kiv::test;

namespace {
constexpr std::uint32_t FlashStart = 0x08000000;

// 40 records of 16 bytes from the flash start: blocks of 256, 256 and 128 bytes.
std::string imageText(const Bytes& data) {
    std::string text = hex::hexLinearBase(0x0800);
    for (std::size_t offset = 0; offset < data.size(); offset += 16)
        text += hex::hexData(static_cast<std::uint16_t>(offset),
                             Bytes(data.begin() + offset, data.begin() + offset + 16));
    return text + hex::kHexEnd;
}
} // namespace
Q_DECLARE_METATYPE(std::optional<BootFault>)
Q_DECLARE_METATYPE(std::string)

class FirmwareUpdateWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    const Bytes image = hex::countingBytes(640, 0x20);

    QString writeImage(const std::string& text) {
        const QString path = dir.filePath(QStringLiteral("firmware.hex"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the image");
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    Bytes flash(SimWindow& w, std::size_t length) {
        Bytes bytes(length);
        w.sim->board.flash().read(FlashStart, bytes);
        return bytes;
    }
    // Chooses the file, presses "Write" and runs the update's tick. The window takes no input
    // while the flash is rewritten, and takes it again at the end.
    void runUpdate(SimWindow& w, const QString& path) {
        w.identify();
        w.dialogs->firmwareAnswer = path;
        w.program().firmwareFileButton->click();
        w.program().writeButton->click();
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
        w.program().firmwareFileButton->click();
        QVERIFY(!w.program().writeButton->isEnabled());
        QCOMPARE(w.memo1().size(), 6);
        w.dialogs->firmwareAnswer = QStringLiteral("/images/unit.hex");
        w.program().firmwareFileButton->click();
        QVERIFY(w.program().writeButton->isEnabled());
        QCOMPARE(w.memo1().last(), QStringLiteral("/images/unit.hex"));
        QCOMPARE(w.dialogs->asked, QStringList({"firmware", "firmware"}));
    }

    void wholeImageIsWrittenVerifiedAndStarted() {
        SimWindow w;
        runUpdate(w, writeImage(imageText(image)));
        QCOMPARE(flash(w, image.size() + 16), [&] {
            Bytes expected = image;
            expected.resize(image.size() + 16, 0xFF);
            return expected;
        }());
        const QStringList memo = w.memo1();
        const auto start = memo.indexOf(QStringLiteral("Chip erase OK"));
        QVERIFY(start > 0);
        QCOMPARE(memo.mid(start, 2), QStringList({"Chip erase OK", "Update firmware"}));
        QVERIFY(memo[start + 2].startsWith('.'));
        QCOMPARE(memo.mid(start + 3),
                 QStringList({"Verify OK", "Update firmware finish", "Chip disconnect"}));
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QVERIFY(w.form->isEnabled());
        for (QPushButton* button :
             {w.program().changeButton, w.program().firmwareFileButton, w.program().writeButton})
            QVERIFY(!button->isEnabled());
        QCOMPARE(w.program().firmwareProgress->value(), 100);
        QVERIFY(w.program().firmwareProgressLabel->text().startsWith(QStringLiteral("100 %")));
        // The restart left the bootloader: the new firmware answers at 8N1.
        QVERIFY(!w.sim->board.bridge().rts());
    }

    void failedUpdatesSayWhyAndRestartTheController_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::optional<BootFault>>("fault");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<bool>("flashUntouched");
        const std::string good = imageText(hex::countingBytes(640, 0x20));
        QTest::newRow("NACK on the second block")
            << good
            << std::optional(BootFault{BootCommand::WriteMemory, BootFault::Kind::Nack, 1, 2})
            << QStringList{"Write error at 0x08000100", "Update firmware error", "Chip disconnect"}
            << false;
        QTest::newRow("erase refused")
            << good << std::optional(BootFault{BootCommand::Erase, BootFault::Kind::Nack, 0, 0})
            << QStringList{"Chip erase fail", "Chip disconnect"} << true;
        std::string damaged = good;
        damaged[damaged.find('\n', 20) + 12] = 'G';
        QTest::newRow("damaged HEX line")
            << damaged << std::optional<BootFault>()
            << QStringList{"Update firmware error", "Chip disconnect"} << true;
    }

    void failedUpdatesSayWhyAndRestartTheController() {
        QFETCH(std::string, text);
        QFETCH(std::optional<BootFault>, fault);
        QFETCH(QStringList, tail);
        QFETCH(bool, flashUntouched);
        SimWindow w;
        const Bytes before = flash(w, 0x4000);
        if (fault)
            w.sim->bootloader->injectFault(*fault);
        runUpdate(w, writeImage(text));
        QCOMPARE(w.memo1().mid(w.memo1().size() - tail.size()), tail);
        QCOMPARE(flash(w, 0x4000) == before, flashUntouched);
        QCOMPARE(w.state(), kiv::KIV_CLOSE);
        QVERIFY(w.form->isEnabled());
    }

    void damagedFileIsNamedBeforeAnythingIsErased() {
        SimWindow w;
        runUpdate(w, writeImage(":10000000ZZ\n"));
        const QStringList memo = w.memo1();
        QVERIFY2(memo[memo.size() - 3].startsWith(QStringLiteral("Firmware file error: ")),
                 qPrintable(memo.join('|')));
        QVERIFY(!memo.contains(QStringLiteral("Chip erase OK")));
    }

    void updateWhosePortCannotBeFoundSaysSoAndKeepsTheState() {
        SimWindow w;
        w.identify();
        w.dialogs->firmwareAnswer = writeImage(imageText(image));
        w.program().firmwareFileButton->click();
        w.program().writeButton->click();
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
        runUpdate(w, writeImage(imageText(image)));
        const QStringList verdict = w.memo1();
        for (int tick = 0; tick < 3; ++tick) {
            w.tick();
            QCOMPARE(w.memo1(), verdict);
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
        runUpdate(w, writeImage(":10000000ZZ\n"));
        const QStringList verdict = w.memo1();
        QVERIFY(verdict.contains(QStringLiteral("Update firmware error")));
        w.tick();
        w.tick();
        QCOMPARE(w.memo1(), verdict);
    }

    void chipMissingFromTheTableIsNamedAndNothingIsErased() {
        SimWindow w;
        w.sim->board.installBootloader(std::make_unique<kiv::sim::Stm32Bootloader>(
            w.sim->board.flash(), kiv::sim::BootloaderConfig{.chipId = 0x413}));
        const Bytes before = flash(w, 0x4000);
        runUpdate(w, writeImage(imageText(image)));
        const QStringList memo = w.memo1();
        QVERIFY2(memo.contains(QStringLiteral("Unknown chip: ID 0x0413 is not in the chip table")),
                 qPrintable(memo.join('|')));
        QVERIFY(!memo.join('|').contains(QStringLiteral("flash layout")));
        QCOMPARE(memo.mid(memo.size() - 2),
                 QStringList({"Update firmware error", "Chip disconnect"}));
        QCOMPARE(flash(w, 0x4000), before);
    }
};

QTEST_MAIN(FirmwareUpdateWindowTest)
#include "firmware_update_window_test.moc"
