#include "platform/system/CrashReporter.h"

#include "platform/ini/SharedFile.h"
#include "platform/system/ProgramSymbols.h"
#include "platform/system/ThrowSite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>

namespace crashreport {

namespace {

// Everything the signal path reads is prepared here, in plain buffers, before any crash.
char g_folder[4096];
char g_fields[8192];
std::atomic<bool> g_writing{false};   // a report is being written: a second fault ends the process at once
alignas(16) char g_altStack[128 * 1024];
const int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int MaxFrames = 64;
const unsigned WriterAlarmSeconds = 10;

// --- async-signal-safe text building: fixed buffers, no allocation, no locale.

struct Line
{
    char text[512];
    size_t size = 0;
    Line &add(const char *s)
    {
        while (*s && size < sizeof text - 1)
            text[size++] = *s++;
        text[size] = 0;
        return *this;
    }
    Line &add(unsigned long value, int width = 1, int base = 10)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        while (n && size < sizeof text - 1)
            text[size++] = digits[--n];
        text[size] = 0;
        return *this;
    }
};

void write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void write_text(int fd, const char *text)
{
    write_all(fd, text, std::strlen(text));
}

// Civil date from days since 1970-01-01 (UTC), without gmtime (not async-signal-safe).
void civil_from_days(long days, long &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<long>(yoe) + era * 400 + (month <= 2);
}

// "YYYYMMDD-HHMMSS" (compact, for the file name) or "YYYY-MM-DD HH:MM:SS UTC".
void add_time(Line &line, time_t now, bool compact)
{
    long year;
    unsigned month, day;
    civil_from_days(static_cast<long>(now / 86400), year, month, day);
    const unsigned long seconds = static_cast<unsigned long>(now % 86400);
    line.add(static_cast<unsigned long>(year), 4).add(compact ? "" : "-").add(month, 2).add(compact ? "" : "-");
    line.add(day, 2).add(compact ? "-" : " ").add(seconds / 3600, 2).add(compact ? "" : ":");
    line.add(seconds / 60 % 60, 2).add(compact ? "" : ":").add(seconds % 60, 2).add(compact ? "" : " UTC");
}

const char *signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Makes the report folder and its parents (mkdir is async-signal-safe): no folder is made before a report needs it.
// One made in the shared user data folder is shared as the files in it are, so every user's reports go there.
void make_folder()
{
    char path[sizeof g_folder];
    char parent[sizeof g_folder];
    std::memcpy(path, g_folder, sizeof path);
    for (char *p = path + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = 0;
        if (::mkdir(path, 0700) == 0) {
            std::memcpy(parent, path, sizeof parent);
            char *last = std::strrchr(parent, '/');
            last[last == parent ? 1 : 0] = 0;
            sharedfile::share_folder_with_parent(path, parent);
        }
        *p = '/';
    }
}

// Opens a new report file, its name in `path`; -1 when the folder cannot be written. A report to be offered at the
// next start is named "new-crash-*", one that is only kept "crash-*" (as an offered one is named once seen).
int open_report(time_t now, Line &path, bool offered)
{
    static std::atomic<unsigned long> count{0};
    path.add(g_folder).add(offered ? "new-crash-" : "crash-");
    add_time(path, now, true);
    path.add("-").add(static_cast<unsigned long>(::getpid())).add("-").add(++count).add(".txt");
    int fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        make_folder();
        fd = ::open(path.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd >= 0)
        sharedfile::share_with_folder(fd, g_folder);
    return fd;
}

// One line per frame, as backtrace_symbols_fd writes them ("module(name+0xoffset)[0xaddress]"), with the
// program's own functions named from its full symbol table: those that are not exported, too. Async-signal-safe.
void write_stack(int fd, void *const *frames, int depth)
{
    for (int i = 0; i < depth; ++i) {
        const char *name = nullptr;
        unsigned long offset = 0;
        if (!programsymbols::find(frames[i], &name, &offset)) {
            ::backtrace_symbols_fd(frames + i, 1, fd);
            continue;
        }
        write_text(fd, programsymbols::executable());
        write_text(fd, "(");
        write_text(fd, name);
        Line rest;
        rest.add("+0x").add(offset, 1, 16).add(")[0x").add(reinterpret_cast<unsigned long>(frames[i]), 1, 16);
        rest.add("]\n");
        write_all(fd, rest.text, rest.size);
    }
}

// The report up to and including the stack: the one given, else the current one. `reason` is one line without its
// end. Async-signal-safe.
void write_report(int fd, const char *reason, time_t now, void *const *stack = nullptr, int depth = 0)
{
    write_text(fd, "Tarnwick crash report\nreason: ");
    write_text(fd, reason);
    Line line;
    line.add("\ntime: ");
    add_time(line, now, false);
    line.add("\npid: ").add(static_cast<unsigned long>(::getpid())).add("\n");
    write_all(fd, line.text, line.size);
    write_text(fd, g_fields);
    if (testing::whileWriting)
        testing::whileWriting();
    write_text(fd, "stack:\n");
    if (depth > 0) {
        write_stack(fd, stack, depth);
        return;
    }
    void *frames[MaxFrames];
    const int count = ::backtrace(frames, MaxFrames);
    write_stack(fd, frames, count);
}

// One whole report in a new file. Async-signal-safe; returns whether the file was made.
bool write_report_file(const char *reason, Line &path, void *const *stack = nullptr, int depth = 0,
                       bool offered = true)
{
    const time_t now = ::time(nullptr);
    const int fd = open_report(now, path, offered);
    if (fd < 0)
        return false;
    write_report(fd, reason, now, stack, depth);
    ::close(fd);
    return true;
}

// Ends the process with `sig` and its default action (a core dump where the system keeps them).
[[noreturn]] void die_with(int sig)
{
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void on_fatal_signal(int sig, siginfo_t *info, void *)
{
    if (g_writing.exchange(true))
        die_with(sig);   // the writer itself faulted, or a report was already written: no second one
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(WriterAlarmSeconds);
    Line reason;
    reason.add("signal ").add(static_cast<unsigned long>(sig)).add(" (").add(signal_name(sig)).add(")");
    // A code of zero or below means the signal was sent (kill, sigqueue, tgkill), not raised by a fault: then
    // si_addr holds no address (the sender's process id shares its place), and who sent it is what matters.
    const bool sent = info && info->si_code <= 0;
    if (sent && info->si_pid != ::getpid())
        reason.add(" sent by process ").add(static_cast<unsigned long>(info->si_pid));
    else if (sent && sig != SIGABRT)
        reason.add(" raised by the program itself");
    else if (!sent && sig != SIGABRT)
        reason.add(" at address 0x").add(reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 1, 16);
    Line path;
    write_report_file(reason.text, path);
    die_with(sig);
}

QByteArray current_exception_type()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QByteArrayLiteral("unknown");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? QByteArray(name.get()) : QByteArray(type->name());
}

void on_terminate()
{
    if (g_writing.exchange(true))
        die_with(SIGABRT);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(WriterAlarmSeconds);
    const QByteArray reason = abi::__cxa_current_exception_type()
                                  ? "uncaught exception " + current_exception_type()
                                  : QByteArrayLiteral("std::terminate without an exception");
    Line path;
    write_report_file(reason.constData(), path);
    die_with(SIGABRT);
}

void copy_into(char *buffer, size_t size, const QByteArray &text)
{
    const size_t n = std::min(size - 1, static_cast<size_t>(text.size()));
    std::memcpy(buffer, text.constData(), n);
    buffer[n] = 0;
}

}  // namespace

void install(const QString &reportFolder)
{
    static bool installed = false;
    setFolder(reportFolder);
    if (installed)
        return;
    installed = true;
    void *warm[1];
    ::backtrace(warm, 1);   // loads the unwinder now: its first use may allocate, which a signal handler must not
    programsymbols::load();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : FatalSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(on_terminate);
}

void setFolder(const QString &reportFolder)
{
    copy_into(g_folder, sizeof g_folder, QFile::encodeName(QDir::cleanPath(reportFolder) + u'/'));
}

QString folder()
{
    return QFile::decodeName(g_folder);
}

void setFields(const Fields &fields)
{
    QByteArray text;
    for (const auto &[name, value] : fields) {
        QString flat = value;
        flat.replace(u'\n', u' ').replace(u'\r', u' ');
        text += name.toUtf8() + ": " + flat.toUtf8() + '\n';
    }
    copy_into(g_fields, sizeof g_fields, text);
}

QString reportCaughtException(const char *where)
{
    if (g_writing.exchange(true))
        return {};
    const QByteArray reason = "exception " + current_exception_type() + " caught in " + where + "; the program went on";
    // Where it was thrown: by now the handler's stack is unwound down to the catching frame.
    void *frames[MaxFrames];
    const int depth = last_throw_site(frames, MaxFrames);
    Line path;
    // The program went on: the next start has no crash to offer, the report stays for whoever looks into it.
    const bool written = write_report_file(reason.constData(), path, frames, depth, false);
    g_writing = false;
    return written ? QFile::decodeName(path.text) : QString();
}

QStringList newReports(const QString &reportFolder)
{
    const QDir dir(reportFolder);
    QStringList paths;
    for (const QString &name : dir.entryList({QStringLiteral("new-crash-*.txt")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QString markSeen(const QString &path)
{
    const QFileInfo info(path);
    const QString seen = info.dir().filePath(info.fileName().mid(4));   // without "new-"
    return QFile::rename(path, seen) ? seen : path;
}

QString demangleStack(const QString &text)
{
    static const QRegularExpression mangled(QStringLiteral("\\((_Z[^+)]+)"));
    QString out;
    qsizetype last = 0;
    for (auto it = mangled.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(m.captured(1).toLatin1().constData(), nullptr, nullptr, &status), &std::free);
        out += text.mid(last, m.capturedStart(1) - last);
        out += status == 0 && name ? QString::fromUtf8(name.get()) : m.captured(1);
        last = m.capturedEnd(1);
    }
    return out + text.mid(last);
}

}  // namespace crashreport
