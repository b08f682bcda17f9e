#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace kiv::cli {

// Where the companion's text goes. Results on standard output; the window's memo lines on
// standard output too, or on standard error when the results are a JSON document; progress
// and errors on standard error. --quiet drops memo lines and progress.
class Console {
public:
    struct Options {
        bool quiet = false;
        bool json = false;
        bool errorIsTerminal = false;
    };

    Console(std::FILE* out, std::FILE* err, Options options);

    void memo(const QString& line);
    void result(const QString& text);
    void error(const QString& text);
    // Moved bytes out of all; a bar with time left on a terminal, a line per tenth otherwise.
    void progress(std::size_t done, std::size_t total, std::chrono::microseconds elapsed);
    // Ends a bar that is still on its line.
    void endProgress();

    bool json() const { return options_.json; }

private:
    std::FILE* out_;
    std::FILE* err_;
    Options options_;
    int lastTenth_ = -1;
    bool barShown_ = false;
};

// "1:05 left" for what is still to do at the pace so far; empty before anything was done.
QString timeLeftText(std::chrono::microseconds elapsed, std::size_t done, std::size_t total);

} // namespace kiv::cli
