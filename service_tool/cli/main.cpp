// The service tool's command-line companion.
#include "cli/kiv_cli.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A report past the file-size limit must fail its write, not kill the station mid-batch.
    std::signal(SIGXFSZ, SIG_IGN);
    // The arguments as bytes: a file name that is no valid UTF-8 must keep them.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return kiv::cli::runKivCli(arguments, stdout, stderr, isatty(STDERR_FILENO) == 1,
                               isatty(STDOUT_FILENO) == 1);
}
