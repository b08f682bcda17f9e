#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace kiv::cli {

// The companion's two streams, shared by the consoles of sessions that run at once: each
// line is written whole and alone. On a terminal it keeps one progress bar per bridge in a
// block below the lines, redrawn whenever a line or a bar changes.
class Terminal {
public:
    Terminal(std::FILE* out, std::FILE* err, bool errorIsTerminal, bool outputIsTerminal);

    void line(std::FILE* stream, const QString& text);
    // A bar of its own; the block appears with the first bar drawn.
    int addBar(const QString& label);
    void setBar(int bar, const QString& text);
    // Leaves the bars on the screen as they are; lines from now on go below them.
    void keepBars();

    std::FILE* out() const { return out_; }
    std::FILE* err() const { return err_; }
    bool errorIsTerminal() const { return errorIsTerminal_; }

private:
    void eraseBars();
    void drawBars();

    std::mutex mutex_;
    std::FILE* out_;
    std::FILE* err_;
    bool errorIsTerminal_;
    bool outputIsTerminal_;
    QStringList labels_;
    QStringList bars_;
    int drawn_ = 0; // bar lines now on the screen
};

// Writes `text` whole and flushes.
void put(std::FILE* stream, const QString& text);

} // namespace kiv::cli
