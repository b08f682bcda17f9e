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

} // namespace kiv::cli
