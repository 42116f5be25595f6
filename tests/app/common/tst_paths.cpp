/*
 * Tests SubstitutePathPrefix over four pairs of path prefixes kept in static members, and
 * ShellOpen starting a program with one whole argument. substitute writes all four pairs on every
 * row, because the statics keep the previous row's values. The ShellOpen test runs a small shell
 * script that records its argument count and first argument into a file in its working folder. The
 * test then waits for that file, compares its text and checks that no shell command in the
 * parameter was carried out.
 */
#include "app/common/ShellOpen.h"
#include "app/common/SubstitutePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void substitute_data();
    void substitute();
    void shellOpenRunsProgramWithOneParameter_data();
    void shellOpenRunsProgramWithOneParameter();
    void shellOpenMissingFile();
};

void TestPaths::substitute_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    // Only the first pair is set; the empty ones must never match.
    const QStringList from{"C:\\PICTURES", "", "", ""};
    const QStringList to{"\\\\server\\pics", "", "", ""};
    QTest::newRow("off: unchanged") << false << from << to << "C:\\PICTURES\\a.png" << "C:\\PICTURES\\a.png";
    // Matching ignores letter case, and the rest of the path, blanks included, is kept.
    QTest::newRow("any letter case") << true << from << to << "c:\\pictures\\gage 1.png"
                                     << "\\\\server\\pics\\gage 1.png";
    // From must match at the very start of the path; an earlier character stops the match.
    QTest::newRow("From only after the first character") << true << from << to << "xC:\\PICTURES\\a.png"
                                                         << "xC:\\PICTURES\\a.png";
    QTest::newRow("no pair matches") << true << from << to << "D:\\other\\a.png" << "D:\\other\\a.png";
    QTest::newRow("empty path") << true << from << to << "" << "";
    // Pairs 1, 2 and 3 all match; the lowest index wins, so "C:\" becomes "/one/" and "data\x.png"
    // is left as it was.
    QTest::newRow("lower index wins")
        << true << QStringList{"", "C:\\", "C:\\data", "C:\\data"} << QStringList{"", "/one/", "/two", "/three"}
        << "C:\\data\\x.png" << "/one/data\\x.png";
    // Empty From entries are skipped even when their To is set, and "Q:" does not match "C:".
    QTest::newRow("empty From never matches")
        << true << QStringList{"", "", "", "Q:"} << QStringList{"/never", "/never", "/never", "/q"}
        << "C:\\x.png" << "C:\\x.png";
    QTest::newRow("fourth pair") << true << QStringList{"A:", "B:", "", "/old/root"}
                                 << QStringList{"", "", "", "/srv/new"} << "/old/root/pic.jpg" << "/srv/new/pic.jpg";
}

void TestPaths::substitute()
{
    QFETCH(bool, on);
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    QFETCH(QString, path);
    QFETCH(QString, result);
    SubstitutePath::SubstitutePathsOn = on;
    // All four pairs are rewritten on every row.
    for (int i = 0; i < 4; ++i) {
        SubstitutePath::PathFromPrefixes[i] = from[i];
        SubstitutePath::PathToPrefixes[i] = to[i];
    }
    QCOMPARE(SubstitutePathPrefix(path), result);
}

void TestPaths::shellOpenRunsProgramWithOneParameter_data()
{
    QTest::addColumn<bool>("windowsSeparators");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QByteArray>("received");
    // The parameter string reaches the program as a single argument, so "; touch x" is never run
    // as a command; the missing file x proves it.
    QTest::newRow("shell syntax arrives whole") << false << "a b; touch x" << QByteArray("a b; touch x");
    // Surrounding double quotes are removed, leaving the same single argument.
    QTest::newRow("quoted as the script host passes it") << false << "\"a b; touch x\"" << QByteArray("a b; touch x");
    // A program path with backslashes is still found and run.
    QTest::newRow("stored path with backslashes") << true << "p" << QByteArray("p");
}

void TestPaths::shellOpenRunsProgramWithOneParameter()
{
    QFETCH(bool, windowsSeparators);
    QFETCH(QString, parameters);
    QFETCH(QByteArray, received);
    QTemporaryDir dir;
    const QString script = dir.filePath("record.sh");
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary file and moves it into place, so the file the test
        // waits for is already complete.
        f.write("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > received.tmp\nmv received.tmp received\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = windowsSeparators ? QString(script).replace(u'/', u'\\') : script;

    // A result above 32 means the program was started; 32 or less is a failure, as the
    // missing-file test expects.
    QVERIFY(ShellOpen(file, parameters, dir.path(), 0) > 32);
    const QString out = dir.filePath("received");
    // The script may still be running when ShellOpen returns, so the test polls until the file
    // appears.
    QTRY_VERIFY(QFile::exists(out));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // "1|" means exactly one argument arrived.
    QCOMPARE(f.readAll(), "1|" + received);
    QVERIFY(!QFile::exists(dir.filePath("x")));
}

void TestPaths::shellOpenMissingFile()
{
    QVERIFY(ShellOpen("/nonexistent/tarnwick/tool", "x", QString(), 0) <= 32);
    QVERIFY(ShellOpen("C:\\nonexistent\\tool.exe", "x", QString(), 0) <= 32);
    QVERIFY(ShellOpenDocument("/nonexistent/tarnwick/ReportDesigner.pdf") <= 32);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
