#pragma once

namespace kiv::cli {

// What a script can tell apart from the exit status.
enum class Exit : int {
    Ok = 0,
    Usage = 2,          // bad arguments
    NoDevice = 3,       // no bridge, several bridges, an unknown bridge, or one in VCP mode
    NotController = 4,  // the device behind the bridge does not answer as the controller
    BadFile = 5,        // a firmware or configuration file that cannot be read or used
    WriteFailed = 6,    // erase, write, verify, store or read-back failed
    ConnectionLost = 7, // the bridge left the bus during the work
};

inline int code(Exit exit) {
    return static_cast<int>(exit);
}

// What a run of several controllers ends with: the worst of their outcomes. A unit whose
// flash may be half written (a write failure, then a lost connection) outweighs one that
// was refused before anything was changed.
inline int severity(Exit exit) {
    switch (exit) {
    case Exit::Ok:
        return 0;
    case Exit::NoDevice:
        return 1;
    case Exit::NotController:
        return 2;
    case Exit::BadFile:
        return 3;
    case Exit::Usage:
        return 4;
    case Exit::ConnectionLost:
        return 5;
    case Exit::WriteFailed:
        return 6;
    }
    return 6;
}

// The verdict word of the unit report.
inline const char* verdictName(Exit exit) {
    switch (exit) {
    case Exit::Ok:
        return "ok";
    case Exit::Usage:
        return "bad arguments";
    case Exit::NoDevice:
        return "no device";
    case Exit::NotController:
        return "not the controller";
    case Exit::BadFile:
        return "bad file";
    case Exit::WriteFailed:
        return "write or verify failure";
    case Exit::ConnectionLost:
        return "lost connection";
    }
    return "unknown";
}

} // namespace kiv::cli
