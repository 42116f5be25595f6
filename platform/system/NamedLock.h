#pragma once

#include <QString>

// A lock other instances can see, named like the Windows mutex it stands for: a shared flock on
// $XDG_RUNTIME_DIR/<name> (or /tmp/<name>-<uid>). It never refuses: a second instance simply holds it too.
// The descriptor stays open until the process ends, which releases the lock.
namespace namedlock {

QString lockPath(const QString &name);
// True when the lock file could be opened and locked; the caller is free to ignore the result.
bool acquire(const QString &name);

}  // namespace namedlock
