// The command-line runner: output lines on standard output, messages on standard error, --runs, --input and the
// exit status.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// What Run hands back. A default TResult, with status -1 and empty lists, means the program could
// not be written or the runner did not end within the minute, so a check for status 0 or 1 fails.
struct TResult
{
    int status = -1;
    QStringList out;
    QStringList err;
};

// Decodes the bytes as UTF-8 and cuts them at each '\n', dropping only the one empty piece after a
// final newline. So "a\nb\n" gives {"a", "b"} and no bytes give an empty list, while a '\r' stays
// part of its line.
QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class TestEngineRunner : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void compileFailure();
    void hostFunctionsAbsent();
    void missingFile();
    void noFileToRead_data();
    void noFileToRead();

private:
    TResult Run(const QString &program, const QStringList &options, const QByteArray &input = {});
    // One folder for the whole test object; every Run truncates and rewrites the same program.txt
    // in it.
    QTemporaryDir dir;
};

// The program goes into a file, and the runner gets the options first and that file's name last.
// The given input is written to standard input and then closed, and both streams are read only
// after the process ends.
TResult TestEngineRunner::Run(const QString &program, const QStringList &options, const QByteArray &input)
{
    const QString file = dir.filePath(QStringLiteral("program.txt"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(program.toUtf8());
    f.close();
    QProcess process;
    process.setProgram(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick-basic"));
    process.setArguments(options + QStringList{file});
    // LC_ALL=C is appended after every inherited variable.
    process.setEnvironment(QProcess::systemEnvironment() << QStringLiteral("LC_ALL=C"));
    process.start();
    process.write(input);
    // Closing standard input lets a read in the runner meet the end of the input once the given
    // bytes are used up, instead of waiting for more.
    process.closeWriteChannel();
    // A runner still going after 60 seconds yields the default TResult, whose status fails every
    // comparison.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), SplitLines(process.readAllStandardOutput()), SplitLines(process.readAllStandardError())};
}

void TestEngineRunner::run_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    QTest::newRow("prints in order") << "PUSHC 5\nPUSHC 1\nPRINT\nPUSHC$ \"two\"\nPUSHC 1\nPRINT\nEND\n"
                                     << QStringList{"--asm"} << QByteArray() << QStringList{" 5 ", "two"}
                                     << QStringList();
    QTest::newRow("CRLF text") << "PUSHC 5\r\nPUSHC 1\r\nPRINT\r\n" << QStringList{"--asm"} << QByteArray()
                               << QStringList{" 5 "} << QStringList();
    // The runner still exits with status 0 here, since run() checks it for every row: these
    // messages go to standard error but do not end the run with a failure.
    QTest::newRow("messages on stderr") << "FOO\nPOP\n" << QStringList{"--asm"} << QByteArray() << QStringList()
                                        << QStringList{"message: Script Unknown asm instruction",
                                                       "message: Script Stack overflow"};
    // With --runs 3 the string in slot 0 keeps its value from one run to the next, so each run
    // adds one more "x" to it.
    QTest::newRow("runs keep the output") << "PUSH$ 0\nPUSHC$ \"x\"\nADD$\nPOPSTORE$ 0\nPUSH$ 0\nPUSHC 1\nPRINT\n"
                                          << QStringList{"--asm", "--runs", "3"} << QByteArray()
                                          << QStringList{"x", "xx", "xxx"} << QStringList();
    // Only two lines are given for the three reads. The third INPUT$ meets the end of the input,
    // and slot 1 stays empty in the printed line.
    QTest::newRow("input answered then cancelled")
        << "PUSHC$ \"a\"\nINPUT$\nPOPSTORE$ 0\nPUSHC$ \"b\"\nINPUT\nPOPSTORE 0\nPUSHC$ \"c\"\nINPUT$\nPOPSTORE$ 1\n"
           "PUSH$ 0\nPUSHC$ \";\"\nPUSH 0\nPUSHC$ \";\"\nPUSH$ 1\nPUSHC$ \";\"\nPUSHC$ \"|\"\nPUSHC 7\nPRINT\n"
        << QStringList{"--asm", "--input"} << QByteArray("Ann\n2.5\n") << QStringList{"Ann 2.5 |"}
        << QStringList();
    QTest::newRow("input without --input cancels") << "PUSHC$ \"a\"\nINPUT$\nPUSHC$ \"!\"\nADD$\nPUSHC 1\nPRINT\n"
                                                   << QStringList{"--asm"} << QByteArray("Ann\n")
                                                   << QStringList{"!"} << QStringList();
    QTest::newRow("built-ins by identifier") << "PUSHC -2.5\nPUSHC 1\nCALLEX 0\nPUSHC 1\nPRINT\n"
                                             << QStringList{"--asm"} << QByteArray() << QStringList{" 2.5 "}
                                             << QStringList();
    // A BASIC text is read as UTF-8 with any of the three line ends, the last line with or without one.
    QTest::newRow("BASIC, mixed line ends") << QString::fromUtf8("PRINT 1\rPRINT \"\u00e4\u20ac\"\r\nPRINT 3\nPRINT \"e\"")
                                           << QStringList() << QByteArray()
                                           << QStringList{" 1 ", QString::fromUtf8("\u00e4\u20ac"), " 3 ", "e"}
                                           << QStringList();
    QTest::newRow("ERR message") << "ERR \"stop\"\n" << QStringList{"--asm"} << QByteArray() << QStringList()
                                      << QStringList{"message: Script INTERNAL ERROR: stop"};
}

// Every row must exit with 0 and match both streams exactly, line by line and in order.
void TestEngineRunner::run()
{
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    const TResult r = Run(program, options, input);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, err);
}

// Both failures exit with 1. In each of them the compile code is the negated line of the error: 1
// for the open WHILE, 4 for the call on the fourth line.
void TestEngineRunner::compileFailure()
{
    // A block left open fails to compile with -1.
    const TResult r = Run(QStringLiteral("WHILE 1\nPRINT 1\n"), {});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QStringList());
    QVERIFY2(r.err.contains(QStringLiteral("compile: -1")), qPrintable(r.err.join(u'\n')));
    // The line of an error counts every kind of line end, an empty line too.
    const TResult line = Run(QStringLiteral("PRINT 1\rPRINT 2\r\n\nPRINT getfield$(\"x\")\n"), {});
    QCOMPARE(line.status, 1);
    QCOMPARE(line.err, QStringList({"message: ERROR Line 4: Unknown function with such parameters", "compile: -4"}));
}

// The runner has the engine alone: a script that calls a function of the application does not compile, while the
// same program without it runs.
void TestEngineRunner::hostFunctionsAbsent()
{
    const TResult host = Run(QStringLiteral("PRINT \"a\"\nPRINT getfield$(\"gagesn\")\n"), {});
    QCOMPARE(host.status, 1);
    QCOMPARE(host.out, QStringList());
    QCOMPARE(host.err, QStringList({"message: ERROR Line 2: Unknown function with such parameters", "compile: -2"}));
    // Same first line, but with a built-in: both lines print, and len gives 6 for the six
    // characters.
    const TResult plain = Run(QStringLiteral("PRINT \"a\"\nPRINT len(\"gagesn\")\n"), {});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.out, QStringList({"a", " 6 "}));
}

// Only a non-zero exit is required here; neither the message nor the exact code is checked.
void TestEngineRunner::missingFile()
{
    QProcess process;
    process.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick-basic"),
                  {QStringLiteral("--asm"), dir.filePath(QStringLiteral("none.asm"))});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY(process.exitCode() != 0);
}

// A program name that is no file to read is refused at once: a named pipe would wait for a writer, a device never
// ends (the runner's memory is capped, so an endless read ends rather than filling the machine).
void TestEngineRunner::noFileToRead_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

// Each form is made under the name program.asm in a fresh folder. Every form must end normally
// with code 2 and a message on standard error beginning "cannot read".
void TestEngineRunner::noFileToRead()
{
    QFETCH(QString, form);
    QTemporaryDir here;
    const QString name = here.filePath(QStringLiteral("program.asm"));
    if (form == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (form == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else
        QVERIFY(QDir().mkpath(name));
    QProcess process;
    // Runs in the child before the runner starts, capping its data segment at 1 << 30 bytes, that
    // is 1 GiB, in both the soft and the hard limit.
    process.setChildProcessModifier([] {
        const rlim_t cap = rlim_t(1) << 30;
        const struct rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_DATA, &limit);
    });
    process.start(QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick-basic"), {QStringLiteral("--asm"), name});
    const bool ended = process.waitForFinished(60000);   // the watchdog
    // A runner still going is killed before the failure is reported, so it does not outlive the
    // test.
    if (!ended)
        process.kill();
    QVERIFY2(ended, "the runner did not return");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().startsWith("cannot read"));
}

QTEST_GUILESS_MAIN(TestEngineRunner)
#include "tst_engine_runner.moc"
