#pragma once

#include <QStringList>

#include <cstdio>

namespace talso::cli {

// What a script can tell apart from the exit status.
enum class Exit : int {
    Ok = 0,
    Usage = 2,          // bad arguments
    NoAnswer = 3,       // no fan answered in time
    UnknownName = 4,    // --name names no fan of the connection list
    NotTaken = 5,       // the fan answered but does not hold the value written
    NetworkError = 6,   // no local UDP socket
    Unreachable = 7,    // nothing could be sent: no route to the fan's network
    ListUnreadable = 8, // --name: the connection list is there but cannot be read
};

// The whole companion program: `arguments` without the program name. Returns the exit status.
int runFanCli(const QStringList& arguments, std::FILE* out, std::FILE* err);

QString fanCliUsage();

} // namespace talso::cli
