/*
 * Runs a private mosquitto for the tests and makes the certificates for its TLS variant by calling
 * openssl. The first start picks a port and writes the configuration; later starts reuse both, so
 * a restarted broker is found at the same address. Starting then waits for the broker's own
 * "running" line and a trial connection before it reports success. Log output is gathered from the
 * process in one buffer, which both the start and the log reader add to. Failures come back as
 * false or an empty optional, with a text for the caller to show.
 */
#include "broker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <pwd.h>
#include <unistd.h>

namespace talso::mqtt::test {

namespace {

// Listening on port 0 lets the system choose a free port. The probe closes when the function
// returns, which frees the port for mosquitto to bind. A result of 0 means that none could be had.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A short write counts as failure too, not just a file that does not open. Existing content is
// replaced.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Runs openssl in `dir`, so the relative file names in the arguments land there. Ending within 30
// seconds, without a crash and with status 0 is success; otherwise the command and its error
// output go into `error`.
bool openssl(const QString& dir, const QStringList& arguments, QString& error) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    error = QStringLiteral("openssl %1 failed: %2")
                .arg(arguments.join(QLatin1Char(' ')),
                     QString::fromUtf8(process.readAllStandardError()));
    return false;
}

// A new EC key and a certificate for `subject`; self-signed unless a signing CA is named.
bool certificate(const QString& dir, const QString& name, const QString& subject,
                 const QString& signer, QString& error) {
    // -nodes leaves the key unencrypted, as nobody is there to type a passphrase when mosquitto
    // loads it.
    const QStringList key{QStringLiteral("-newkey"),
                          QStringLiteral("ec"),
                          QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"),
                          QStringLiteral("-nodes"),
                          QStringLiteral("-keyout"),
                          name + QStringLiteral(".key"),
                          QStringLiteral("-subj"),
                          subject};
    // With -x509, openssl writes a self-signed certificate straight away instead of a signing
    // request. Two days of validity are enough, as the files are made for a test run.
    if (signer.isEmpty())
        return openssl(dir,
                       QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
                           QStringList{QStringLiteral("-days"), QStringLiteral("2"),
                                       QStringLiteral("-out"), name + QStringLiteral(".crt")},
                       error);
    return writeFile(dir + QStringLiteral("/san.ext"), "subjectAltName=IP:127.0.0.1\n") &&
           openssl(dir,
                   QStringList{QStringLiteral("req")} + key +
                       QStringList{QStringLiteral("-out"), name + QStringLiteral(".csr")},
                   error) &&
           openssl(dir,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    name + QStringLiteral(".csr"), QStringLiteral("-CA"),
                    signer + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                    signer + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("san.ext"), QStringLiteral("-out"),
                    name + QStringLiteral(".crt")},
                   error);
}

} // namespace

// The CA comes first because its key signs the broker's certificate. The other CA is complete in
// itself but unrelated, so checking the broker against it has to fail.
std::optional<TlsFiles> makeTlsFiles(const QString& dir, QString& error) {
    if (!certificate(dir, QStringLiteral("ca"), QStringLiteral("/CN=Test CA"), {}, error) ||
        !certificate(dir, QStringLiteral("broker"), QStringLiteral("/CN=127.0.0.1"),
                     QStringLiteral("ca"), error) ||
        !certificate(dir, QStringLiteral("other-ca"), QStringLiteral("/CN=Other CA"), {}, error))
        return std::nullopt;
    return TlsFiles{dir + QStringLiteral("/ca.crt"), dir + QStringLiteral("/broker.crt"),
                    dir + QStringLiteral("/broker.key"), dir + QStringLiteral("/other-ca.crt")};
}

Broker::Broker(QString dir, std::optional<Credentials> credentials, std::optional<TlsFiles> tls)
    : dir_(std::move(dir)), credentials_(std::move(credentials)), tls_(std::move(tls)) {
    // mosquitto is told to log to stderr, while `readAll` reads standard output by default.
    // Merging the two brings the log to where `start` and `log` look for it.
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

Broker::~Broker() {
    stop();
}

// Writes mosquitto.conf and, with credentials, the password file it refers to. `port_` must be set
// before, as it goes into the listener line. TLS and a password are independent of each other and
// can be combined.
bool Broker::writeFiles(QString& error) {
    // Started as root, mosquitto becomes the user "mosquitto" unless told to stay who started
    // it, and could then not read the files of this test's folder.
    const passwd* self = getpwuid(geteuid());
    QByteArray config = QStringLiteral("listener %1 127.0.0.1\n"
                                       "persistence false\n"
                                       "log_dest stderr\n"
                                       "user %2\n")
                            .arg(port_)
                            .arg(QString::fromLocal8Bit(self ? self->pw_name : "root"))
                            .toUtf8();
    if (tls_)
        config += "cafile " + tls_->caFile.toUtf8() + "\ncertfile " + tls_->certFile.toUtf8() +
                  "\nkeyfile " + tls_->keyFile.toUtf8() + "\n";
    if (credentials_) {
        // mosquitto_passwd hashes a plain "user:password" file in place, so the password
        // never appears on a command line.
        const QString passwords = dir_ + QStringLiteral("/passwords");
        if (!writeFile(
                passwords,
                (credentials_->user + QLatin1Char(':') + credentials_->password + '\n').toUtf8())) {
            error = QStringLiteral("cannot write the password file");
            return false;
        }
        QProcess hash;
        hash.start(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-U"), passwords});
        if (!hash.waitForFinished(30000) || hash.exitCode() != 0) {
            error = QStringLiteral("mosquitto_passwd failed: ") +
                    QString::fromUtf8(hash.readAllStandardError());
            return false;
        }
        config += "allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n";
    } else {
        // Said outright because mosquitto 2 refuses anonymous clients on a configured listener
        // unless this is set.
        config += "allow_anonymous true\n";
    }
    if (!writeFile(dir_ + QStringLiteral("/mosquitto.conf"), config)) {
        error = QStringLiteral("cannot write the broker's configuration");
        return false;
    }
    return true;
}

bool Broker::start(QString& error) {
    // Port 0 marks a broker that has not been started before. On a restart this block is skipped,
    // so clients holding the old address can reconnect.
    if (port_ == 0) {
        port_ = freeLoopbackPort();
        if (port_ == 0 || !writeFiles(error)) {
            // Keeps the more exact message from `writeFiles` if there is one.
            error = error.isEmpty() ? QStringLiteral("no free port") : error;
            return false;
        }
    }
    process_.start(QStringLiteral("mosquitto"),
                   {QStringLiteral("-c"), dir_ + QStringLiteral("/mosquitto.conf")});
    if (!process_.waitForStarted(10000)) {
        error = QStringLiteral("mosquitto did not start: ") + process_.errorString();
        return false;
    }
    // The broker says "running" once its listener is open.
    log_.clear();
    QDeadlineTimer deadline(20000);
    // Output can arrive in pieces, so it is added up until the word shows. The loop also ends when
    // the time is up or the process has exited, for example over a bad configuration, so a broken
    // start does not wait the full 20 seconds.
    while (!log_.contains(" running") && !deadline.hasExpired() &&
           process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(int(deadline.remainingTime()));
        log_ += process_.readAll();
    }
    // A real connection confirms what the log says. The socket closes on return, and the broker
    // may log that short visit later, among the lines of a test.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port_);
    if (log_.contains(" running") && probe.waitForConnected(5000))
        return true;
    // The broker's own output goes into the message, since it usually names the cause.
    error = QStringLiteral("mosquitto took no connection: ") + QString::fromUtf8(log_);
    return false;
}

QString Broker::log() {
    // Takes over what the process has written since the last read and keeps it, so each call
    // returns the whole log of the current run and positions taken from an earlier call stay
    // usable.
    log_ += process_.readAll();
    return QString::fromUtf8(log_);
}

void Broker::stop() {
    // Makes a second call harmless, such as the destructor's after a test has already stopped the
    // broker.
    if (process_.state() == QProcess::NotRunning)
        return;
    // Asks politely first, so mosquitto can close its connections, and kills it after 10 seconds
    // without an exit. Waiting for the end matters for a restart: the port has to be free again
    // before the next start binds it.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

} // namespace talso::mqtt::test
