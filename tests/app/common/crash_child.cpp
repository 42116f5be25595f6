// A program that fails on purpose, for tst_crashreport: crash_child <mode> <user data folder>.
// It starts the crash reporter as the program does, with the user data folder given, then:
//   segv            a null pointer write from a slot
//   throw-slot      a slot throws; the program goes on, prints "still running" and exits 0
//   uncaught        an exception thrown outside any handler
//   fault-writing   a null pointer write, and the report writer faults while writing
//   hidden          a null pointer write in a function of internal linkage (not among the exported symbols)
//   wait            prints "ready" and waits (up to 30 s) for a signal from another process
#include "app/common/CrashFields.h"
#include "app/common/ProductCodes.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/GuardedApplication.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>

volatile int *volatile nowhere = nullptr;

// Named functions, so a report's stack can be checked for them (the program exports its symbols).
__attribute__((noinline)) void crash_child_write_nowhere()
{
    *nowhere = 1;
}

namespace {

__attribute__((noinline)) void crash_child_hidden_fault()
{
    *nowhere = 2;
}

}  // namespace

__attribute__((noinline)) void crash_child_throw()
{
    throw std::runtime_error("DSN=gages;UID=admin;PWD=hunter2");   // a message that must never reach a report
}

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    crashreport::install(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/early"));
    GuardedApplication app(argc, argv);
    ProductCodes::UserDataPath = QString::fromLocal8Bit(argv[2]) + u'/';
    ProductCodes::VersionKey = QStringLiteral("1.0");
    AddBugReportFields(false);

    if (mode == "uncaught")
        crash_child_throw();
    if (mode == "fault-writing")
        crashreport::testing::whileWriting = crash_child_write_nowhere;
    if (mode == "wait") {
        std::puts("ready");
        std::fflush(stdout);
        QTimer::singleShot(30000, &app, &QCoreApplication::quit);
        return app.exec();
    }
    QTimer::singleShot(0, &app, [&mode] {
        if (mode == "throw-slot")
            crash_child_throw();
        else if (mode == "hidden")
            crash_child_hidden_fault();
        else
            crash_child_write_nowhere();
    });
    QTimer::singleShot(50, &app, [] {
        std::puts("still running");
        QCoreApplication::quit();
    });
    return app.exec();
}
