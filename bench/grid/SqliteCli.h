#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Runs statements in the sqlite3 command-line tool on `path` with its timer on; returns each statement's real time
// in milliseconds as text (empty when the tool is missing). The yardstick the grid benchmarks print beside theirs.
inline QStringList sqliteTimes(const QString &path, const QStringList &statements)
{
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    for (const QString &s : statements)
        script += s + u'\n';
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path});
    if (!p.waitForStarted())
        return {};
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QStringList times;
    const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        times << QString::number(it.next().captured(1).toDouble() * 1000.0, 'f', 1);
    return times;
}
