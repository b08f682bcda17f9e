/*
 * Formats one session's output and picks the stream for it, passing everything on to a shared
 * Terminal. Memo and error lines first close a progress bar still open on its line, so that they
 * start on a fresh one.
 */
#include "cli/console.h"

#include <QStringList>

namespace kiv::cli {

namespace {
constexpr int BarWidth = 30;
} // namespace

// Scales the elapsed time by what is left over what is done: 10 s for 40 of 100 leaves 10 * 60 /
// 40 = 15 s, "0:15 left". The guard keeps out a division by zero and an unsigned difference that
// would wrap.
QString timeLeftText(std::chrono::microseconds elapsed, std::size_t done, std::size_t total) {
    if (done == 0 || done > total)
        return QString();
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        elapsed * static_cast<long long>(total - done) / static_cast<long long>(done));
    return QStringLiteral("%1:%2 left")
        .arg(left.count() / 60)
        .arg(left.count() % 60, 2, 10, QLatin1Char('0'));
}

// The parameter has been moved from by now, so the body must read options_.
Console::Console(Terminal& terminal, Options options)
    : terminal_(terminal), options_(std::move(options)) {
    if (!options_.prefix.isEmpty() && !options_.quiet)
        bar_ = terminal_.addBar(options_.prefix);
}

void Console::lines(std::FILE* stream, const QString& text) {
    if (options_.prefix.isEmpty()) {
        terminal_.line(stream, text + QLatin1Char('\n'));
        return;
    }
    QString prefixed;
    for (const QString& line : text.split(QLatin1Char('\n')))
        prefixed += options_.prefix + QStringLiteral(": ") + line + QLatin1Char('\n');
    terminal_.line(stream, prefixed);
}

void Console::memo(const QString& line) {
    if (options_.quiet)
        return;
    endProgress();
    lines(options_.json ? terminal_.err() : terminal_.out(), line);
}

void Console::result(const QString& text) {
    lines(terminal_.out(), text);
}

void Console::error(const QString& text) {
    endProgress();
    lines(terminal_.err(), QStringLiteral("kiv_tarvo_cli: ") + text);
}

void Console::progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed) {
    if (options_.quiet || total == 0)
        return;
    const int percent = static_cast<int>(done * 100 / total);
    if (terminal_.errorIsTerminal()) {
        // 47 % fills 47 * 30 / 100 = 14 of the 30 places.
        const int filled = percent * BarWidth / 100;
        const QString bar = QStringLiteral("[%1] %2 % %3")
                                .arg(QString(filled, QLatin1Char('#')) +
                                     QString(BarWidth - filled, QLatin1Char('.')))
                                .arg(percent, 3)
                                .arg(timeLeftText(elapsed, done, total), -12);
        if (bar_ >= 0) {
            terminal_.setBar(bar_, bar);
            return;
        }
        // The carriage return redraws the same line; the time is padded to 12 characters so a
        // shorter text covers a longer one.
        terminal_.line(terminal_.err(), QLatin1Char('\r') + bar);
        barShown_ = true;
        return;
    }
    // 40 to 49 % all give 4, so "Progress: 40 %" is printed once.
    const int tenth = percent / 10;
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    lines(terminal_.err(), QStringLiteral("Progress: %1 %").arg(tenth * 10));
}

void Console::endProgress() {
    if (!barShown_)
        return;
    barShown_ = false;
    terminal_.line(terminal_.err(), QStringLiteral("\n"));
}

} // namespace kiv::cli
