#pragma once

#include <QByteArray>
#include <QList>

#include <cstdio>

namespace kiv::cli {

// The whole companion program over the bridges KIV_TARVO_BRIDGE names: `arguments` without
// the program name. Returns the exit status.
int runKivCli(const QList<QByteArray>& arguments, std::FILE* out, std::FILE* err,
              bool errorIsTerminal, bool outputIsTerminal);

QString cliUsage();

} // namespace kiv::cli
