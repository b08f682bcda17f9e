/*
 * Helpers for tests that start the command line companion as a separate process and judge it by
 * exit code and output. The bridge is picked through an environment variable, and the image
 * builders produce the input files the companion is given.
 */
#pragma once

#include "controller/controller_settings.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kiv::test {

// An exitCode of -1 stands for a process that crashed or was killed, so it matches no code a test
// expects.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The companion over the back ends `bridge` names; `launcher` (a program and its arguments)
// starts it when given, e.g. to limit its resources.
inline CliRun runCli(const QString& bridge, const QStringList& arguments,
                     const QStringList& launcher = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KIV_TARVO_BRIDGE"), bridge);
    process.setProcessEnvironment(environment);
    // With a launcher the companion's path becomes an argument: {"nice", "-n", "5"} runs nice with
    // -n, 5, the path and then `arguments`.
    if (launcher.isEmpty())
        process.start(QStringLiteral(KIV_TARVO_CLI_PATH), arguments);
    else
        process.start(launcher.front(), launcher.mid(1)
                                            << QStringLiteral(KIV_TARVO_CLI_PATH) << arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// One Intel HEX line without its line end: length, address high and low, type, data, checksum.
// hexRecord(0, {0x08, 0x10}, 4) sums 02+00+00+04+08+10 to 0x1E and ends in its negative, E2,
// giving ":020000040810E2".
inline QString hexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data,
                         int type = 0) {
    std::vector<std::uint8_t> bytes{
        static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
        static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t sum = 0;
    QString line = QStringLiteral(":");
    for (std::uint8_t b : bytes) {
        line += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        sum += b;
    }
    return line + QStringLiteral("%1")
                      .arg(static_cast<std::uint8_t>(-sum), 2, 16, QLatin1Char('0'))
                      .toUpper();
}

// An image of `size` bytes from address 0 (placed at the flash start), 16 bytes a record.
inline QByteArray hexImage(int size) {
    QString text;
    // Records are whole, so a size of 20 yields 32 bytes. No extended address record is written,
    // so `size` must stay within 64 KiB or the 16-bit addresses start over.
    for (int address = 0; address < size; address += 16) {
        std::vector<std::uint8_t> data(16);
        for (int i = 0; i < 16; ++i)
            data[i] = static_cast<std::uint8_t>((address + i) * 7 + 3);
        text += hexRecord(static_cast<std::uint16_t>(address), data) + QLatin1Char('\n');
    }
    return (text + QStringLiteral(":00000001FF\n")).toLatin1();
}

// A configuration record file of `size` bytes (cut short or padded with zeros).
inline QByteArray configImage(std::size_t size) {
    kiv::ControllerSettings prop;
    prop.PWM_IN_0 = 555;
    prop.PWM_OUT_3 = 777;
    prop.T_Off = 12;
    prop.H_Lvl = 65;
    const auto bytes = kiv::settingsToBytes(prop);
    // The constructor copies the bytes, so the image outlives `bytes`; fields not set above keep
    // their defaults.
    QByteArray image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    image.resize(static_cast<qsizetype>(size), '\0');
    return image;
}

} // namespace kiv::test
