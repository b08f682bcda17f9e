// Reply-to-screen latency of Talso_Fan's main window on loopback: from the moment the simulated
// fan sends a speed reply until Label_Speed_RPM holds the new value, and until the label has
// painted it. Prints figures; passes or fails nothing.
//   fan_screen_latency [samples] [--literal]
// --literal feeds the same window through the first design's three sleeping threads instead of
// its own link (the window's own link then polls a port nobody answers).

#include "fan_bench_support.h"
#include "literal_link.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using talso::bench::Clock;

namespace {

struct Change {
    std::uint16_t value = 0;
    Clock::time_point textSet;
    std::optional<Clock::time_point> painted;
};

// Notes every change of the watched label's text right after the event that made it, and the
// first paint of the label after each change.
class WatchingApp : public QApplication {
public:
    using QApplication::QApplication;

    QLabel* label = nullptr;
    std::vector<Change> changes;

    bool notify(QObject* receiver, QEvent* event) override {
        if (label && receiver == label && event->type() == QEvent::Paint && paintPending_) {
            changes.back().painted = Clock::now();
            paintPending_ = false;
        }
        const bool result = QApplication::notify(receiver, event);
        if (label && label->text() != last_) {
            const auto now = Clock::now();
            last_ = label->text();
            const auto match = number.match(last_);
            if (match.hasMatch()) {
                changes.push_back(
                    {static_cast<std::uint16_t>(match.captured(1).toUInt()), now, std::nullopt});
                paintPending_ = true;
            }
        }
        return result;
    }

private:
    QString last_;
    bool paintPending_ = false;
    const QRegularExpression number{QStringLiteral(": (\\d+)")};
};

void report(const char* what, const std::vector<double>& micros) {
    if (micros.empty()) {
        std::printf("%-28s no samples\n", what);
        return;
    }
    using talso::bench::percentile;
    std::printf("%-28s %5zu samples  median %7.1f us  p90 %7.1f us  p99 %7.1f us  max %7.1f us\n",
                what, micros.size(), percentile(micros, 0.5), percentile(micros, 0.9),
                percentile(micros, 0.99), percentile(micros, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    int samples = 1000;
    bool literal = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--literal") == 0)
            literal = true;
        else
            samples = std::max(1, std::atoi(argv[i]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WatchingApp app(argc, argv);
    QTemporaryDir documents;
    talso::bench::FanOnThread fan;
    // Nobody reads this socket: the window's own link polls it in the literal run.
    QUdpSocket deadEnd;
    deadEnd.bind(QHostAddress::LocalHost, 0);
    const std::uint16_t windowPort = literal ? deadEnd.localPort() : fan.fan->port();
    qputenv("TALSO_FAN_AP_HOST", "127.0.0.1");
    qputenv("TALSO_FAN_BROADCAST_HOST", "127.255.255.255");
    qputenv("TALSO_FAN_PORT", QByteArray::number(windowPort));
    qputenv("TALSO_FAN_DOCUMENTS_DIR", documents.path().toUtf8());

    talso::shell::MainWindow window;
    window.show();
    app.label = window.findChild<QLabel*>(QStringLiteral("Label_Speed_RPM"));
    if (!app.label) {
        std::fprintf(stderr, "no Label_Speed_RPM in the window\n");
        return 1;
    }
    std::unique_ptr<talso::bench::LiteralLink> literalLink;
    if (literal) {
        literalLink = std::make_unique<talso::bench::LiteralLink>(
            &window, fan.fan->port(), [&window](const talso::protocol::Frame& frame) {
                window.link().status().noteReply(window.dispatcher().dispatch(frame));
            });
        literalLink->start();
    }

    QEventLoop loop;
    QTimer check;
    check.callOnTimeout([&] {
        if (fan.fan->hasPeer())
            loop.quit();
    });
    check.start(10ms);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.callOnTimeout(&loop, &QEventLoop::quit);
    giveUp.start(10s);
    loop.exec();
    giveUp.stop();
    check.stop();
    if (!fan.fan->hasPeer()) {
        std::fprintf(stderr, "the window never polled the fan\n");
        return 1;
    }
    QTimer::singleShot(500ms, &loop, &QEventLoop::quit);
    loop.exec();

    constexpr std::uint16_t firstValue = 20000;
    QMetaObject::invokeMethod(fan.fan,
                              [&] { fan.fan->startBurst(samples, 15ms, 25ms, firstValue); });
    QTimer done;
    done.callOnTimeout([&] {
        if (fan.fan->burstDone()) {
            done.stop();
            QTimer::singleShot(300ms, &loop, &QEventLoop::quit);
        }
    });
    done.start(10ms);
    QTimer::singleShot(std::chrono::milliseconds(samples * 40 + 5000), &loop, &QEventLoop::quit);
    loop.exec();
    app.label = nullptr;

    const auto sent = fan.fan->burstSent();
    std::vector<double> toText, toPaint;
    for (const Change& change : app.changes) {
        const auto found = sent.find(change.value);
        if (found == sent.end())
            continue;
        toText.push_back(
            std::chrono::duration<double, std::micro>(change.textSet - found->second).count());
        if (change.painted)
            toPaint.push_back(
                std::chrono::duration<double, std::micro>(*change.painted - found->second).count());
    }
    std::printf("%s design, %zu replies sent, %zu reached the label\n",
                literal ? "literal (sleeping threads)" : "our", sent.size(), toText.size());
    report("reply sent -> label text", toText);
    report("reply sent -> label painted", toPaint);
    return 0;
}
