// The service tool's command-line companion.
#include "cli/kiv_cli.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const auto backend = kiv::makeBridgeBackendFromEnvironment();
    return kiv::cli::Run_Kiv_Cli(arguments, *backend, stdout, stderr, isatty(STDERR_FILENO) == 1);
}
