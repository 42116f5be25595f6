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

class CrashReportTest : public QObject
{
    Q_OBJECT
private slots:
    void childLeavesReport_data();
    void childLeavesReport();
    void faultWhileWriting();
    void demangle_data();
    void demangle();
    void nextStartOffers_data();
    void nextStartOffers();
};

namespace {

struct Child
{
    QTemporaryDir dir;
    QString userFolder() const { return dir.path() + QStringLiteral("/user"); }
    QProcess process;

    // Runs crash_child; the registry stand-in holds installation values only when `installed`, and a development
    // environment's launcher is on the machine only when `compiler`.
    void run(const QString &mode, bool installed, bool compiler)
    {
        QDir().mkpath(userFolder());
        if (installed)
            testfiles::writeFile(dir.path() + QStringLiteral("/root/etc/xdg/Orvane Software/Tarnwick.ini"),
                                 "[1.0]\r\nInstallDate=2026-01-02\r\nPath=/opt/tarnwick\r\nUserFilesPath=/srv/x\r\n");
        if (compiler)
            testfiles::writeFile(dir.path() + QStringLiteral("/share/applications/org.qt-project.qtcreator.desktop"),
                                 "[Desktop Entry]\nType=Application\nName=Qt Creator\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWICK_SYSTEM_ROOT"), dir.path() + QStringLiteral("/root"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/home-share"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path() + QStringLiteral("/share"));
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("CRASH_CHILD"), {mode, userFolder()});
    }

    QStringList reports() const
    {
        return crashreport::newReports(userFolder() + QStringLiteral("/CrashReports"));
    }
};

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

void CrashReportTest::childLeavesReport_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("compiler");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("symbol");   // a function the stack names
    QTest::addColumn<bool>("keepsRunning");
    QTest::newRow("SIGSEGV in a slot") << "segv" << true << false << "reason: signal 11 (SIGSEGV) at address 0x0"
                                       << "crash_child_write_nowhere" << false;
    QTest::newRow("throw from a slot, not installed")
        << "throw-slot" << false << true
        << "reason: exception std::runtime_error caught in an event handler; the program went on"
        << "crash_child_throw" << true;
    QTest::newRow("uncaught exception") << "uncaught" << true << true << "reason: uncaught exception std::runtime_error"
                                        << "crash_child_throw" << false;
}

void CrashReportTest::childLeavesReport()
{
    QFETCH(QString, mode);
    QFETCH(bool, installed);
    QFETCH(bool, compiler);
    QFETCH(QString, reason);
    QFETCH(QString, symbol);
    QFETCH(bool, keepsRunning);
    Child child;
    child.run(mode, installed, compiler);
    QVERIFY2(child.process.waitForFinished(30000), "the child ends by itself");
    if (keepsRunning) {
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(child.process.readAllStandardOutput(), QByteArray("still running\n"));
    } else {
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    }

    const QStringList reports = child.reports();
    QCOMPARE(reports.size(), 1);
    const QString text = readAll(reports.first());
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Tarnwick crash report"));
    QCOMPARE(lines.at(1), reason);
    // The program's fields, in their order, right after the time and the process.
    QVERIFY(lines.at(2).startsWith(QStringLiteral("time: ")));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("pid: ")));
    QVERIFY2(QRegularExpression(QStringLiteral("^compiletime: [1-9]\\d?-[1-9]\\d?-\\d{4} \\d{1,2}:\\d\\d$"))
                 .match(lines.at(4)).hasMatch(), qPrintable(lines.at(4)));
    QCOMPARE(lines.at(5), installed ? QStringLiteral("installtime: 2026-01-02") : QStringLiteral("installtime: "));
    QCOMPARE(lines.at(6), installed ? QStringLiteral("installpath: /opt/tarnwick") : QStringLiteral("installpath: "));
    QCOMPARE(lines.at(7), QStringLiteral("userfilespath: ") + child.userFolder() + u'/');
    int next = 8;
    if (compiler)
        QCOMPARE(lines.at(next++), QStringLiteral("Compiler: Qt Creator"));
    QCOMPARE(lines.at(next), QStringLiteral("stack:"));
    QVERIFY2(text.indexOf(symbol) > text.indexOf(QStringLiteral("stack:")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("hunter2")) && !text.contains(QStringLiteral("PWD")), qPrintable(text));
    QVERIFY(!QFileInfo::exists(child.userFolder() + QStringLiteral("/early")));   // the start set the folder
}

void CrashReportTest::faultWhileWriting()
{
    Child child;
    child.run(QStringLiteral("fault-writing"), true, false);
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
    QTest::newRow("function") << "./tarnwick(_ZN9TMainForm10FormCreateERK11QStringList+0x1c)[0x55d0]"
                              << "./tarnwick(TMainForm::FormCreate(QStringList const&)+0x1c)[0x55d0]";
    QTest::newRow("plain C name kept") << "/lib/libc.so.6(__libc_start_main+0x85)[0x7f]"
                                       << "/lib/libc.so.6(__libc_start_main+0x85)[0x7f]";
    QTest::newRow("not a valid name kept") << "x(_Zzz+0x1)[0x2]" << "x(_Zzz+0x1)[0x2]";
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
    QTest::newRow("Yes shows it") << 6;
    QTest::newRow("No leaves it") << 7;
}

void CrashReportTest::nextStartOffers()
{
    QFETCH(int, answer);
    QTemporaryDir dir;
    ProductCodes::UserDataPath = dir.path() + u'/';
    const QString report = dir.path() + QStringLiteral("/CrashReports/new-crash-20260102-030405-77-1.txt");
    testfiles::writeFile(report, "Tarnwick crash report\nstack:\n./tarnwick(_Z1fv+0x1)[0x1]\n");
    QList<seam::Question> questions;
    seam::setAnswerer([&](const seam::Question &question, QString *) {
        questions << question;
        return answer;
    });
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    AddBugReportFields(true);
    const QString seen = dir.path() + QStringLiteral("/CrashReports/crash-20260102-030405-77-1.txt");
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().body.contains(seen));
    QCOMPARE(catcher.urls, answer == 6 ? QList<QUrl>{QUrl::fromLocalFile(seen)} : QList<QUrl>{});
    QVERIFY(!QFileInfo::exists(report));
    QCOMPARE(readAll(seen), QStringLiteral("Tarnwick crash report\nstack:\n./tarnwick(f()+0x1)[0x1]\n"));
    // Offered once: the next start asks nothing.
    AddBugReportFields(true);
    QCOMPARE(questions.size(), 1);

    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    seam::setAnswerer({});
}

QTEST_MAIN(CrashReportTest)
#include "tst_crashreport.moc"
