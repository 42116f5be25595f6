// Crash reports: child programs that fail in each way the reporter catches leave one report with the program's
// fields in order; the next start offers the report through the message seam.
#include "app/common/CrashFields.h"
#include "app/common/ProductCodes.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/MessageSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UrlCatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

class CrashReportTest : public QObject
{
    Q_OBJECT
private slots:
    void childLeavesReport_data();
    void childLeavesReport();
    void signalFromAnotherProcess_data();
    void signalFromAnotherProcess();
    void faultWhileWriting();
    void demangle_data();
    void demangle();
    void nextStartOffers_data();
    void nextStartOffers();
};

namespace {

// process is declared after dir, so it is destroyed first. QProcess's destructor ends the child
// before the folder is removed.
struct Child
{
    QTemporaryDir dir;
    // The user data folder handed to crash_child; its reports go to CrashReports inside it.
    QString userFolder() const { return dir.path() + QStringLiteral("/user"); }
    QProcess process;

    // Runs crash_child. The registry stand-in: `installed` names the files holding installation values ("machine",
    // "user", "both", "machine, other version": the machine's file holds only another version's key, the user's file
    // this one's; empty: none). A development environment's launcher is on the machine only when `compiler`.
    void run(const QString &mode, const QString &installed = {}, bool compiler = false)
    {
        QDir().mkpath(userFolder());
        // The machine file lies under the system root given to the child by TARNWICK_SYSTEM_ROOT,
        // and the user file under its XDG_CONFIG_HOME. Each file holds one group named by a
        // version key.
        const QString machineFile = dir.path() + QStringLiteral("/root/etc/xdg/Orvane Software/Tarnwick.ini");
        const QString userFile = dir.path() + QStringLiteral("/config/Orvane Software/Tarnwick.ini");
        if (installed == QLatin1String("machine") || installed == QLatin1String("both"))
            testfiles::writeFile(machineFile,
                                 "[1.0]\r\nInstallDate=2026-01-02\r\nPath=/opt/tarnwick\r\nUserFilesPath=/srv/x\r\n");
        // Only another version's group: the child, whose version key is 1.0, finds nothing for
        // itself here and must take the user file's values.
        if (installed == QLatin1String("machine, other version"))
            testfiles::writeFile(machineFile, "[2.0]\r\nInstallDate=2027-01-01\r\nPath=/opt/other\r\n");
        if (installed == QLatin1String("user") || installed == QLatin1String("both")
            || installed == QLatin1String("machine, other version"))
            testfiles::writeFile(userFile, "[1.0]\r\nInstallDate=2026-03-04\r\nPath=/home/u/tarnwick\r\n");
        // With this launcher under XDG_DATA_DIRS, the report is expected to carry a Compiler line
        // right after userfilespath.
        if (compiler)
            testfiles::writeFile(dir.path() + QStringLiteral("/share/applications/org.qt-project.qtcreator.desktop"),
                                 "[Desktop Entry]\nType=Application\nName=Qt Creator\n");
        // The child inherits this environment with every place it reads installation values or
        // launchers moved into the temporary folder, so the machine's own settings cannot change
        // the report. XDG_DATA_HOME points at a folder that is never created.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWICK_SYSTEM_ROOT"), dir.path() + QStringLiteral("/root"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/home-share"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path() + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        process.setProcessEnvironment(env);
        // CRASH_CHILD holds the path of the crash_child program, which gets the mode and the user
        // data folder as its arguments.
        process.start(qEnvironmentVariable("CRASH_CHILD"), {mode, userFolder()});
    }

    // The reports the next start offers.
    QStringList reports() const
    {
        // Reports not yet offered; keptReports lists the crash-*.txt files, which are no longer
        // offered.
        return crashreport::newReports(userFolder() + QStringLiteral("/CrashReports"));
    }
    // The reports kept without being offered (or already offered).
    QStringList keptReports() const
    {
        const QDir folder(userFolder() + QStringLiteral("/CrashReports"));
        QStringList paths;
        for (const QString &name : folder.entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name))
            paths << folder.filePath(name);
        return paths;
    }
};

QString readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

void CrashReportTest::childLeavesReport_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("compiler");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("symbol");   // a function the stack names
    QTest::addColumn<bool>("keepsRunning");
    QTest::addColumn<QString>("installtime");
    QTest::addColumn<QString>("installpath");
    // The machine file supplies install time and path. userfilespath is not taken from its
    // UserFilesPath but from the child's user data folder.
    QTest::newRow("SIGSEGV in a slot") << "segv" << "machine" << false << "reason: signal 11 (SIGSEGV) at address 0x0"
                                       << "crash_child_write_nowhere" << false << "2026-01-02" << "/opt/tarnwick";
    // With nothing installed, installtime and installpath stay empty; with the launcher present,
    // the Compiler line appears.
    QTest::newRow("throw from a slot, not installed")
        << "throw-slot" << "" << true
        << "reason: exception std::runtime_error caught in an event handler; the program went on"
        << "crash_child_throw" << true << "" << "";
    QTest::newRow("uncaught exception") << "uncaught" << "machine" << true
                                        << "reason: uncaught exception std::runtime_error" << "crash_child_throw"
                                        << false << "2026-01-02" << "/opt/tarnwick";
    QTest::newRow("installed for the user only") << "segv" << "user" << false
                                                 << "reason: signal 11 (SIGSEGV) at address 0x0"
                                                 << "crash_child_write_nowhere" << false << "2026-03-04"
                                                 << "/home/u/tarnwick";
    // With both files present, the machine's values win.
    QTest::newRow("machine and user: the machine's") << "segv" << "both" << false
                                                     << "reason: signal 11 (SIGSEGV) at address 0x0"
                                                     << "crash_child_write_nowhere" << false << "2026-01-02"
                                                     << "/opt/tarnwick";
    QTest::newRow("machine's file without this version")
        << "segv" << "machine, other version" << false << "reason: signal 11 (SIGSEGV) at address 0x0"
        << "crash_child_write_nowhere" << false << "2026-03-04" << "/home/u/tarnwick";
    // A function of internal linkage is not among the exported symbols: the reporter finds it in the full table.
    QTest::newRow("fault in a hidden function") << "hidden" << "" << false
                                                << "reason: signal 11 (SIGSEGV) at address 0x0"
                                                << "(anonymous namespace)::crash_child_hidden_fault()" << false << ""
                                                << "";
}

void CrashReportTest::childLeavesReport()
{
    QFETCH(QString, mode);
    QFETCH(QString, installed);
    QFETCH(bool, compiler);
    QFETCH(QString, reason);
    QFETCH(QString, symbol);
    QFETCH(bool, keepsRunning);
    QFETCH(QString, installtime);
    QFETCH(QString, installpath);
    Child child;
    child.run(mode, installed, compiler);
    // 30 s bounds a child that hangs; QVERIFY2 then fails instead of waiting forever.
    QVERIFY2(child.process.waitForFinished(30000), "the child ends by itself");
    // A thrown slot must leave the child running to a normal exit with code 0, with only its own
    // output.
    if (keepsRunning) {
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(child.process.readAllStandardOutput(), QByteArray("still running\n"));
    } else {
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    }

    // A program that went on did not end with an error: its report is kept, and the next start offers nothing.
    const QStringList reports = keepsRunning ? child.keptReports() : child.reports();
    QCOMPARE(reports.size(), 1);
    // The other list must be empty, so each run leaves exactly one report.
    QCOMPARE((keepsRunning ? child.reports() : child.keptReports()), QStringList());
    // As the next start shows it: names made readable.
    const QString text = crashreport::demangleStack(readAll(reports.first()));
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Tarnwick crash report"));
    QCOMPARE(lines.at(1), reason);
    // The program's fields, in their order, right after the time and the process.
    QVERIFY(lines.at(2).startsWith(QStringLiteral("time: ")));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("pid: ")));
    // Month and day without leading zeros, an hour of one or two digits, and two-digit minutes.
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral("^compiletime: ([1-9]\\d?-[1-9]\\d?-\\d{4} \\d{1,2}:\\d\\d)$")).match(lines.at(4));
    QVERIFY2(stamp.hasMatch(), qPrintable(lines.at(4)));
    // The stamp is the time the program was linked (to the minute), not when one of its sources was compiled.
    const QDateTime built = QDateTime::fromString(stamp.captured(1), QStringLiteral("M-d-yyyy H:mm"));
    const QDateTime linked = QFileInfo(qEnvironmentVariable("CRASH_CHILD")).lastModified();
    // The stamp is cut to the minute, so it may lie up to 59 s before the link time but never
    // after it; 120 s allows that cut and some slack.
    QVERIFY2(built.isValid() && built <= linked && built.secsTo(linked) < 120,
             qPrintable(stamp.captured(1) + QStringLiteral(" against ") + linked.toString()));
    QCOMPARE(lines.at(5), QStringLiteral("installtime: ") + installtime);
    QCOMPARE(lines.at(6), QStringLiteral("installpath: ") + installpath);
    // The folder the child set as user data path, with its trailing slash.
    QCOMPARE(lines.at(7), QStringLiteral("userfilespath: ") + child.userFolder() + u'/');
    // The stack header moves down one line when a Compiler line is present.
    int next = 8;
    if (compiler)
        QCOMPARE(lines.at(next++), QStringLiteral("Compiler: Qt Creator"));
    QCOMPARE(lines.at(next), QStringLiteral("stack:"));
    // indexOf gives -1 for a missing symbol, which is never greater than the header's position, so
    // a missing name fails as well.
    QVERIFY2(text.indexOf(symbol) > text.indexOf(QStringLiteral("stack:")), qPrintable(text));
    // The exception's message held a connection string; neither its password value nor its key may
    // appear anywhere in the report.
    QVERIFY2(!text.contains(QStringLiteral("hunter2")) && !text.contains(QStringLiteral("PWD")), qPrintable(text));
    QVERIFY(!QFileInfo::exists(child.userFolder() + QStringLiteral("/early")));   // the start set the folder
}

// kill -SEGV from another process is no fault of the program: the report names the sender instead of an address.
void CrashReportTest::signalFromAnotherProcess_data()
{
    QTest::addColumn<bool>("queued");
    QTest::newRow("kill") << false;
    QTest::newRow("sigqueue") << true;
}

void CrashReportTest::signalFromAnotherProcess()
{
    QFETCH(bool, queued);
    Child child;
    child.run(QStringLiteral("wait"));
    // Waiting for "ready" makes sure the child has installed its handler before the signal
    // arrives.
    QVERIFY(child.process.waitForReadyRead(30000));
    QCOMPARE(child.process.readLine(), QByteArray("ready\n"));
    const pid_t pid = static_cast<pid_t>(child.process.processId());
    // kill and sigqueue give the signal different origin codes (SI_USER and SI_QUEUE); the report
    // must name the sender for both.
    if (queued)
        QCOMPARE(::sigqueue(pid, SIGSEGV, sigval{}), 0);
    else
        QCOMPARE(::kill(pid, SIGSEGV), 0);
    QVERIFY2(child.process.waitForFinished(30000), "the child ends with the signal");
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    const QStringList reports = child.reports();
    QCOMPARE(reports.size(), 1);
    const QStringList lines = readAll(reports.first()).split(u'\n');
    // The sender is this test process, so its own pid must appear in the reason line.
    QCOMPARE(lines.at(1), QStringLiteral("reason: signal 11 (SIGSEGV) sent by process %1").arg(::getpid()));
}

void CrashReportTest::faultWhileWriting()
{
    Child child;
    // In this mode, the reporter's writing hook makes a second null write while the report is
    // being written.
    child.run(QStringLiteral("fault-writing"), QStringLiteral("machine"));
    QVERIFY2(child.process.waitForFinished(30000), "no hang");
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    const QStringList reports = child.reports();
    QCOMPARE(reports.size(), 1);   // the fault inside the writer made no second report
    const QString text = readAll(reports.first());
    QVERIFY(text.contains(QStringLiteral("userfilespath: ")));
    QVERIFY(!text.contains(QStringLiteral("stack:")));   // it stopped where the writer faulted
}

void CrashReportTest::demangle_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("readable");
    // Lines in the backtrace form module(name+offset)[address]. Only a name that demangles is
    // replaced; the rest of the line stays as it was.
    QTest::newRow("function") << "./tarnwick(_ZN9TMainForm10FormCreateERK11QStringList+0x1c)[0x55d0]"
                              << "./tarnwick(TMainForm::FormCreate(QStringList const&)+0x1c)[0x55d0]";
    QTest::newRow("plain C name kept") << "/lib/libc.so.6(__libc_start_main+0x85)[0x7f]"
                                       << "/lib/libc.so.6(__libc_start_main+0x85)[0x7f]";
    QTest::newRow("not a valid name kept") << "x(_Zzz+0x1)[0x2]" << "x(_Zzz+0x1)[0x2]";
    // Each line is handled on its own, and the final newline stays.
    QTest::newRow("two lines") << "a(_Z1fv+0x1)[0x1]\nb(_Z1gi+0x2)[0x2]\n" << "a(f()+0x1)[0x1]\nb(g(int)+0x2)[0x2]\n";
}

void CrashReportTest::demangle()
{
    QFETCH(QString, raw);
    QFETCH(QString, readable);
    QCOMPARE(crashreport::demangleStack(raw), readable);
}

void CrashReportTest::nextStartOffers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("early");   // the report lies in the fallback folder: written before the user data folder was known
    QTest::newRow("Yes shows it") << 6 << false;
    QTest::newRow("No leaves it") << 7 << false;
    QTest::newRow("written before the folder was known") << 6 << true;
}

void CrashReportTest::nextStartOffers()
{
    QFETCH(int, answer);
    QFETCH(bool, early);
    QTemporaryDir dir;
    // Moves the fallback crash folder into the temporary folder, as the startsWith check below
    // requires.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/home-share")));
    ProductCodes::UserDataPath = dir.path() + QStringLiteral("/user/");
    QVERIFY(QDir().mkpath(ProductCodes::UserDataPath));   // reports go to the user data folder now
    const QString folder = early ? fallback_crash_folder() : ProductCodes::UserDataPath + QStringLiteral("CrashReports/");
    QVERIFY(folder.startsWith(dir.path()));
    // A report waiting to be offered carries the new- prefix; offering it renames it without the
    // prefix.
    const QString report = folder + QStringLiteral("new-crash-20260102-030405-77-1.txt");
    // A raw mangled stack, so the content check below shows that offering demangles the file.
    testfiles::writeFile(report, "Tarnwick crash report\nstack:\n./tarnwick(_Z1fv+0x1)[0x1]\n");
    QList<seam::Question> questions;
    // Every question goes to this answerer, which records it and returns the row's answer.
    seam::setAnswerer([&](const seam::Question &question, QString *) {
        questions << question;
        return answer;
    });
    UrlCatcher catcher;
    // File URLs opened through QDesktopServices go to the catcher, so the test sees whether the
    // report was opened.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    // The true argument runs the start-up check for new reports.
    AddBugReportFields(true);
    const QString seen = folder + QStringLiteral("crash-20260102-030405-77-1.txt");
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().body.contains(QDir::cleanPath(seen)));
    // Only answer 6 opens the renamed report. Any other answer opens nothing, yet the report is
    // renamed and demangled either way.
    QCOMPARE(catcher.urls, answer == 6 ? QList<QUrl>{QUrl::fromLocalFile(seen)} : QList<QUrl>{});
    QVERIFY(!QFileInfo::exists(report));
    QCOMPARE(readAll(seen), QStringLiteral("Tarnwick crash report\nstack:\n./tarnwick(f()+0x1)[0x1]\n"));
    // Offered once: the next start asks nothing.
    AddBugReportFields(true);
    QCOMPARE(questions.size(), 1);

    // The URL handler, the answerer and the environment variable are process-wide, so each row
    // restores them.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    seam::setAnswerer({});
    qunsetenv("XDG_DATA_HOME");
}

QTEST_MAIN(CrashReportTest)
#include "tst_crashreport.moc"
