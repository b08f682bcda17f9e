#include "cli/console.h"

#include <QByteArray>

namespace kiv::cli {

namespace {
constexpr int BarWidth = 30;

void put(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

QString timeLeftText(std::chrono::microseconds elapsed, std::size_t done, std::size_t total) {
    if (done == 0 || done > total)
        return QString();
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        elapsed * static_cast<long long>(total - done) / static_cast<long long>(done));
    return QStringLiteral("%1:%2 left")
        .arg(left.count() / 60)
        .arg(left.count() % 60, 2, 10, QLatin1Char('0'));
}

Console::Console(std::FILE* out, std::FILE* err, Options options)
    : out_(out), err_(err), options_(options) {}

void Console::memo(const QString& line) {
    if (options_.quiet)
        return;
    endProgress();
    put(options_.json ? err_ : out_, line + QLatin1Char('\n'));
}

void Console::result(const QString& text) {
    put(out_, text + QLatin1Char('\n'));
}

void Console::error(const QString& text) {
    endProgress();
    put(err_, QStringLiteral("kiv_tarvo_cli: ") + text + QLatin1Char('\n'));
}

void Console::progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) {
    if (options_.quiet || total == 0)
        return;
    const int percent = static_cast<int>(done * 100 / total);
    if (options_.errorIsTerminal) {
        const int filled = percent * BarWidth / 100;
        const QString bar =
            QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
        put(err_, QStringLiteral("\r[%1] %2 % %3")
                      .arg(bar)
                      .arg(percent, 3)
                      .arg(timeLeftText(elapsed, done, total), -12));
        barShown_ = true;
        return;
    }
    const int tenth = percent / 10;
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    put(err_, QStringLiteral("Progress: %1 %\n").arg(tenth * 10));
}

void Console::endProgress() {
    if (!barShown_)
        return;
    barShown_ = false;
    put(err_, QStringLiteral("\n"));
}

} // namespace kiv::cli
