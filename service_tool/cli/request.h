#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kiv::cli {

// The command line, parsed.
struct Request {
    QStringList words; // the command and its arguments
    bool json = false;
    bool quiet = false;
    bool autoSwitch = false;
    bool help = false;
    bool all = false;
    QString device;     // the bridge picked among several; empty for none
    QString reportPath; // empty for no report
    std::int32_t baud = 38400;
};

} // namespace kiv::cli
