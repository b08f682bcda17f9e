#pragma once

#include "bridge/backends.h"

#include <QStringList>

#include <cstdio>

namespace kiv::cli {

// The whole companion program over `backend`: `arguments` without the program name. Returns
// the exit status.
int Run_Kiv_Cli(const QStringList& arguments, BridgeBackend& backend, std::FILE* out,
                std::FILE* err, bool errorIsTerminal);

QString Kiv_Cli_Usage();

} // namespace kiv::cli
