#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// Where a test puts what it makes for people to look at (screenshots, rendered pages, a text that differs from its
// golden file): the folder named by $TARNWICK_TEST_OUTPUT when that is set, so the pictures of a run can be opened
// afterwards; else a temporary folder of the test's own, gone when the test ends. Never the build folder or the
// source tree, which `make test` leaves as it found them.
namespace testoutput {

inline QString folder()
{
    static QTemporaryDir own(QDir::tempPath() + QStringLiteral("/tarnwick-test-output-XXXXXX"));
    const QString named = qEnvironmentVariable("TARNWICK_TEST_OUTPUT");
    const QString folder = named.isEmpty() ? own.path() : named;
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

// The path for a file of that name (it may hold folders, which are made).
inline QString path(const QString &name)
{
    const QString file = folder() + name;
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

}  // namespace testoutput
