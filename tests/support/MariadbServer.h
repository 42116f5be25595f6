#pragma once

// Stopping and starting the test MariaDB server of the mariadb fixture from inside a test, keeping its data folder
// and port: a server that goes away and comes back. The tests that use it hold the fixture's resource lock (every
// test on the shared server does), so no other test sees the server gone.
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace mariadb_server {

// Runs the fixture's `halt` or `resume` for the server whose file DSN is `dsn`; false with its output in `why`.
inline bool run_fixture(const QString &action, const QString &dsn, QString *why)
{
    QProcess fixture;
    fixture.setProcessChannelMode(QProcess::MergedChannels);
    fixture.start(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/mariadb-fixture"),
                  {action, QFileInfo(dsn).absolutePath()});
    const bool ok = fixture.waitForFinished(120000) && fixture.exitStatus() == QProcess::NormalExit
                    && fixture.exitCode() == 0;
    if (!ok && why)
        *why = QString::fromLocal8Bit(fixture.readAll());
    return ok;
}

// Ends the server (its connections break as in a crash or restart of the server machine).
inline bool halt(const QString &dsn, QString *why = nullptr) { return run_fixture(QStringLiteral("halt"), dsn, why); }
// Starts it again on the same data and port, and waits until it answers.
inline bool resume(const QString &dsn, QString *why = nullptr) { return run_fixture(QStringLiteral("resume"), dsn, why); }

}  // namespace mariadb_server
