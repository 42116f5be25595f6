#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The crash reporter: errors nothing else caught leave a report file behind, and the next start can offer it.
//
// - Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught on an alternate stack, so a stack overflow
//   is reported too. Their handler only does what is async-signal-safe: open, write, backtrace_symbols_fd, close.
//   Everything it writes besides the stack (the folder, the program's fields) is prepared beforehand.
// - An uncaught exception reaches std::terminate, whose handler reports the exception's type and the stack where it
//   was thrown (the runtime has not unwound it).
// - Exceptions from event handlers are caught before they cross Qt's event loop (GuardedApplication::notify) and
//   reported with reportCaughtException, with the stack recorded when it was thrown; the program goes on. Such a
//   report is kept but not offered at the next start: the program did not end.
// After the report the process ends with the original signal (or abort), so the exit status and any core dump stay
// what they were. A fault while a report is being written ends the process at once with no second report, and an
// alarm ends a writer that hangs.
//
// A signal another process sent (kill, sigqueue) is reported with the sender's process id, a fault with its address.
// A report holds the reason (signal or exception type, never an exception's message, which may carry connection
// strings or settings values), the time, the process id, the program's fields in their order, and the stack.
// The stack names the program's own functions also where they are not exported (its full symbol table is read when
// the handlers are installed). Names are mangled when written from a signal; demangleStack makes them readable later.
namespace crashreport {

using Fields = QList<QPair<QString, QString>>;   // name, value; written as "name: value", in this order

// Installs the handlers (once per process). Reports go to `folder` until setFolder is called.
void install(const QString &folder);
// The folder for reports; it (and its parents) are made only when the first report is written.
void setFolder(const QString &folder);
QString folder();
// The program's own fields of every later report.
void setFields(const Fields &fields);

// From inside a catch block: writes a report for the exception being handled, with the stack where it was thrown
// (ThrowSite) and `where` as the reason's context. Returns the report's path (empty when none could be written);
// it is named as a report already seen ("crash-*.txt"), so newReports does not list it.
QString reportCaughtException(const char *where);

// Reports not yet offered to the user are named "new-crash-*.txt" in a folder; marking one seen drops the "new-".
QStringList newReports(const QString &folder);
QString markSeen(const QString &path);   // the new path, or `path` when it could not be renamed

// "prog(_ZN3Foo3barEv+0x1c) [0x...]" → "prog(Foo::bar()+0x1c) [0x...]" for every line of a report.
QString demangleStack(const QString &text);

namespace testing {
// Called by the signal writer after the fields, before the stack: lets a test make the writer itself fault.
inline void (*whileWriting)() = nullptr;
}

}  // namespace crashreport
