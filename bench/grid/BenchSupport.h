#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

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

// Milliseconds one call of `work` takes.
inline double millis(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Median of `repeats` runs; `prepare` runs untimed before each.
inline double median(const std::function<void()> &work, const std::function<void()> &prepare = [] {}, int repeats = 5)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        times.push_back(millis(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
