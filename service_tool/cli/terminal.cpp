/*
 * Prints whole lines for sessions that share two streams and, on a terminal, keeps a block of
 * progress bars below them. line and setBar take the mutex, erase the block, and draw it again
 * after the change; eraseBars and drawBars lock nothing and rely on the caller holding the mutex.
 * drawn_ ties them together: it must equal the number of bar lines on the screen.
 */
#include "cli/terminal.h"

#include <QByteArray>

#include <algorithm>

namespace kiv::cli {

void put(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

Terminal::Terminal(std::FILE* out, std::FILE* err, bool errorIsTerminal, bool outputIsTerminal)
    : out_(out), err_(err), errorIsTerminal_(errorIsTerminal), outputIsTerminal_(outputIsTerminal) {
}

void Terminal::eraseBars() {
    // Terminals commonly treat a count of 0 in the cursor-up escape as 1, which would wipe a
    // finished line.
    if (drawn_ == 0)
        return;
    // Up to the block's first line and clear everything below.
    put(err_, QStringLiteral("\x1b[%1A\r\x1b[J").arg(drawn_));
    drawn_ = 0;
}

void Terminal::drawBars() {
    if (!errorIsTerminal_ || bars_.isEmpty())
        return;
    qsizetype width = 0;
    for (const QString& label : labels_)
        width = std::max(width, label.size());
    QString block;
    drawn_ = 0;
    for (qsizetype i = 0; i < bars_.size(); ++i) {
        if (bars_[i].isEmpty())
            continue; // its session has not started moving bytes yet
        block += labels_[i].leftJustified(width) + QLatin1Char(' ') + bars_[i] + QLatin1Char('\n');
        ++drawn_;
    }
    put(err_, block);
}

void Terminal::line(std::FILE* stream, const QString& text) {
    const std::lock_guard lock(mutex_);
    // A line on a stream that does not reach the terminal leaves the bars where they are.
    const bool onScreen = stream == err_ || outputIsTerminal_;
    if (onScreen)
        eraseBars();
    put(stream, text);
    if (onScreen)
        drawBars();
}

void Terminal::keepBars() {
    const std::lock_guard lock(mutex_);
    labels_.clear();
    bars_.clear();
    // With 0 here the next erase removes nothing, so the old bars stay; indices from earlier
    // addBar calls are void.
    drawn_ = 0;
}

int Terminal::addBar(const QString& label) {
    const std::lock_guard lock(mutex_);
    labels_ << label;
    bars_ << QString();
    return static_cast<int>(labels_.size() - 1);
}

void Terminal::setBar(int bar, const QString& text) {
    const std::lock_guard lock(mutex_);
    if (bar < 0 || bar >= bars_.size() || !errorIsTerminal_)
        return;
    bars_[bar] = text;
    eraseBars();
    drawBars();
}

} // namespace kiv::cli
