#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kiv::test {

// A board_simulator on a pty, stopped (and its flash written out) on stop() or at the end.
class PtyBoard {
public:
    static constexpr int TimeoutMs = 120000;

    explicit PtyBoard(const QString& flashOut, QStringList arguments = {}) {
        arguments << QStringLiteral("--pty") << QStringLiteral("--flash-out") << flashOut;
        process_.start(QStringLiteral(BOARD_SIMULATOR), arguments);
        if (!process_.waitForStarted(TimeoutMs))
            return;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(TimeoutMs))
                return;
        path_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PtyBoard() { stop(); }
    const QString& path() const { return path_; }
    bool stop() {
        if (process_.state() == QProcess::NotRunning)
            return true;
        process_.terminate();
        return process_.waitForFinished(TimeoutMs) && process_.exitCode() == 0;
    }
    // The board is pulled out: the process ends at once, its pty hangs up.
    void pull() {
        process_.kill();
        process_.waitForFinished(TimeoutMs);
    }

private:
    QProcess process_;
    QString path_;
};

} // namespace kiv::test
