// The fan remote's command-line companion.
#include "cli/fan_cli.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    // The application object has to exist before arguments() is called and before any socket is
    // used.
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return talso::cli::runFanCli(arguments, stdout, stderr);
}
