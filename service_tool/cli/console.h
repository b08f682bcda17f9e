#pragma once

#include "cli/terminal.h"

#include <QString>

#include <chrono>
#include <cstddef>

namespace kiv::cli {

// Where one session's text goes. Results on standard output; the window's memo lines on
// standard output too, or on standard error when the results are a JSON document; progress
// and errors on standard error. --quiet drops memo lines and progress. With a prefix (the
// bridge's identifier when several run at once) every line starts with it, and progress on
// a terminal is a bar of its own in the terminal's block.
class Console {
public:
    struct Options {
        bool quiet = false;
        bool json = false;
        QString prefix;
    };

    Console(Terminal& terminal, Options options);

    void memo(const QString& line);
    void result(const QString& text);
    void error(const QString& text);
    // Moved bytes out of all; a bar with time left on a terminal, a line per tenth otherwise.
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed);
    // Ends a bar that is still on its line.
    void endProgress();

    bool json() const { return options_.json; }

private:
    void lines(std::FILE* stream, const QString& text);

    Terminal& terminal_;
    Options options_;
    int bar_ = -1; // the terminal's bar of a prefixed console
    int lastTenth_ = -1;
    bool barShown_ = false;
};

// "1:05 left" for what is still to do at the pace so far; empty before anything was done.
QString timeLeftText(std::chrono::microseconds elapsed, std::size_t done, std::size_t total);

} // namespace kiv::cli
