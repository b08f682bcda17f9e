/*
 * Checks what the bridge refuses and how it says so. The first test runs it to its end once per
 * case with a password or CA file it cannot use, and compares the exit code and the message on
 * stderr. The second keeps one bridge running, sends it commands whose text tries to start a new
 * log line, waits for the answer on the error topic and then examines the log line by line.
 */
#include "bridge_fixture.h"

#include <QFile>

namespace talso::mqtt::test {

namespace {

// The broker talks TLS, so the test has a key and certificates at hand.
class BridgeFilesTest : public BridgeTest {
protected:
    bool overTls() const override { return true; }

    // The file is closed when out goes out of scope, so its content is on disk before the caller
    // hands the path to the bridge.
    QString file(const char* name, const QByteArray& content) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        return path;
    }
};

// In cases with exit code 3 the path must be the last argument, since the test looks for that
// argument in the message.
struct FileCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* says;
};

// param becomes the end of the command topic, after "set/", and value becomes the payload.
struct ForgeryCase {
    const char* name;
    QString param;
    QByteArray value;
};

} // namespace

// Code 2 is expected for options that do not fit together, and code 3 for a file that cannot be
// used.
TEST_F(BridgeFilesTest, APasswordOrCaFileItCannotUseEndsItBeforeItConnects) {
    const QString user = QStringLiteral("--username");
    const QString fans = QStringLiteral("fans");
    const QString password = QStringLiteral("--password-file");
    const QString ca = QStringLiteral("--cafile");
    const QString good = file("password", "s3cret\n");
    // One byte more than 4 KiB: 4 * 1024 + 1 = 4097.
    const QString large = file("large-password", QByteArray(4097, 'x'));
    const QString notes = file("notes.txt", "the broker's CA: ask Bob\n");
    const QString empty = file("empty.crt", {});
    // Reading this device never reaches an end, so the bridge must stop at its size limit. If it
    // read on, the run would not end before the wait times out.
    const QString endless = QStringLiteral("/dev/zero");
    const std::vector<FileCase> cases{
        {"PasswordWithoutUser", {password, good}, 2, "--username"},
        {"PasswordFileTooLarge", {user, fans, password, large}, 3, "larger than 4 KiB"},
        {"PasswordFileEndless", {user, fans, password, endless}, 3, "larger than 4 KiB"},
        {"CaFileIsTheKey", {ca, tls->keyFile}, 3, "holds no certificate"},
        {"CaFileIsText", {ca, notes}, 3, "holds no certificate"},
        {"CaFileEmpty", {ca, empty}, 3, "holds no certificate"},
        {"CaFileEndless", {ca, endless}, 3, "larger than"},
        {"CaFileMissing", {ca, dir.path() + QStringLiteral("/no-such.crt")}, 3, "cannot read"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, err] = runBridgeToEnd(c.arguments);
        EXPECT_EQ(code, c.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
        // The file is named, so the administrator knows which one to mend.
        if (c.exitCode == 3) {
            EXPECT_TRUE(err.contains(c.arguments.last())) << err.toStdString();
        }
        EXPECT_FALSE(err.contains(QStringLiteral("s3cret")));
    }
}

TEST_F(BridgeTest, TextFromACommandCannotForgeALineOfTheLog) {
    startBridge();
    ASSERT_TRUE(await(topic(KitchenId, QStringLiteral("state"))));
    // Starts with the bridge's own prefix on purpose. If a line break got through, the forged line
    // would pass the prefix check below, and only the comparison with this text would catch it.
    const QString forged = QStringLiteral("talso_fan_mqtt: fan %1 is offline").arg(KitchenId);
    const QByteArray forgedBytes = forged.toUtf8();
    const std::vector<ForgeryCase> cases{
        {"NewlineInTheValue", QStringLiteral("power"), "on\n" + forgedBytes},
        {"CarriageReturnInTheValue", QStringLiteral("power"), "on\r\n" + forgedBytes},
        {"LineSeparatorInTheValue", QStringLiteral("power"), "on\u2028" + forgedBytes},
        // The broker takes no control characters in a topic, but a line separator.
        {"LineSeparatorInTheParameter", QStringLiteral("power\u2028") + forged, "on"},
    };
    const QString errorTopic = topic(KitchenId, QStringLiteral("error"));
    for (const ForgeryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the error of the previous case; otherwise await would return that one at once.
        home.clear();
        home.publish(topic(KitchenId, QStringLiteral("set/") + c.param), c.value);
        ASSERT_TRUE(await(errorTopic));
    }
    // Each answer is logged before it is published.
    auto answered = [&] { return bridgeLog().count(QStringLiteral(" not written: ")); };
    // The log comes through a pipe and the answers through the broker, so the last answer can be
    // here before its log line. All four lines must be in before they are examined.
    ASSERT_TRUE(waitUntil([&] { return answered() == qsizetype(cases.size()); }))
        << bridgeLog().toStdString();
    // Splits at newlines only, so a carriage return or line separator that was let through stays
    // inside its line and is found by the last check in the loop.
    const QStringList lines = bridgeLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("talso_fan_mqtt: "))) << line.toStdString();
        EXPECT_FALSE(line.startsWith(forged)) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x2028)) || line.contains(QLatin1Char('\r')))
            << line.toStdString();
    }
    // The line break must appear as a backslash and an n, with the rest of the value behind it on
    // the same line. This shows that the text was escaped and not simply cut off.
    EXPECT_TRUE(bridgeLog().contains(QStringLiteral("on\\n") + forged))
        << bridgeLog().toStdString();
}

} // namespace talso::mqtt::test
