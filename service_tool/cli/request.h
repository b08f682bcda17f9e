#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kiv::cli {

// The command line, parsed.
struct Request {
    QStringList words; // the command and its arguments
    // The same words as the command line gave their bytes: a file name keeps them even when
    // they are no valid UTF-8.
    QList<QByteArray> rawWords;
    bool json = false;
    bool quiet = false;
    bool autoSwitch = false;
    bool help = false;
    bool all = false;
    bool force = false; // a record beyond the page's settings is loaded all the same
    QString device;     // the bridge picked among several; empty for none
    QString reportPath; // empty for no report
    std::int32_t baud = 38400;
};

} // namespace kiv::cli
