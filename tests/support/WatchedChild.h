#pragma once

// Runs a piece of a test in a child process under a watchdog, for reads that may hang or fill memory: a read that
// waits on a named pipe or never ends fails its case instead of blocking the test. The child's data is capped, so
// an endless read ends in a failed allocation (the child dies by a signal, and the case fails as crashed).
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

// What the child reports back: one text per line of its findings, in order.
using ChildWork = std::function<QStringList()>;

// Runs `work` in a child and hands back what it returned. A child that has not ended within `seconds` is killed
// and the case fails as hung; one that ends by a signal or an exit code fails as crashed.
inline bool runWatched(const ChildWork &work, QStringList *said, QString *failure, int seconds = 30)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *failure = QStringLiteral("no pipe");
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const rlim_t cap = rlim_t(1) << 30;   // far more than any of these reads needs
        const struct rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_DATA, &limit);
        const QByteArray out = work().join(QChar(0x1e)).toUtf8();
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray got;
    QElapsedTimer watch;
    watch.start();
    bool ended = false;
    while (!ended && watch.elapsed() < seconds * 1000) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
            else
                ended = true;   // the child closed its end: it has finished or died
        }
    }
    ::close(fds[0]);
    int status = 0;
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        *failure = QStringLiteral("the read did not return within %1 s").arg(seconds);
        return false;
    }
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *failure = WIFSIGNALED(status) ? QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status))
                                       : QStringLiteral("the child ended with %1").arg(WEXITSTATUS(status));
        return false;
    }
    *said = got.isEmpty() ? QStringList() : QString::fromUtf8(got).split(QChar(0x1e));
    return true;
}

}  // namespace testfiles
