/*
 * Overrides QApplication::notify so that any exception escaping event delivery is caught here,
 * passed to the crash reporter, echoed to standard error and announced through exceptionCaught.
 */
#include "platform/system/GuardedApplication.h"

#include "platform/system/CrashReporter.h"

#include <cstdio>

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString report = crashreport::reportCaughtException("an event handler");
        std::fprintf(stderr, "Tarnwick: an error was stopped in an event handler; report: %s\n",
                     report.isEmpty() ? "(none written)" : qPrintable(report));
        emit exceptionCaught(report);
        // Returning false makes the event count as not handled, and the event loop continues.
        return false;
    }
}
