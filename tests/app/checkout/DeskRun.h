#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

// One desk of several working on one database at once, as a process of its own: it logs in with the program's
// security manager while the window's first read is still open, then runs the program's check-out and check-in
// commands with the check-out log on (and, when asked, calibration saves of the same gages), each begun while a read
// of the gage table is still open. It writes one line per step to its output file, read back by readDeskOutput.
// Used by the several-desks test and by the benchmark of the same run.
namespace desks {

inline const QString kLoginName = QStringLiteral("clerk");
constexpr int kGages = 20;

QString logPathIn(const QString &dir);
void touch(const QString &path);

// The gages, the user the desks log in as, and the calibration header's columns.
void fillDatabase(Connection &db);
// Everything back to the start: gages in with no uses, no logins counted, no calibrations, no log rows.
void resetDatabase(Connection &db, const QString &logPath);

// The child's work: waits for `go` to exist, logs in, runs `commands` commands; 0 when it could report them all.
int runDesk(const QString &backend, const QString &dir, int desk, const QString &go, const QString &out, int commands,
            bool calibrations);

// What the desks' output files say, added up.
struct Tally
{
    int logins = 0;
    int commands = 0;             // commands and calibration saves run
    int done = 0;                 // of those, done
    int checkOuts = 0;            // gages checked out by commands done
    int calibrations = 0;         // calibration saves done
    QStringList refusals;         // the messages of those refused (each changed nothing)
    QHash<QString, int> logRows;  // "<gage> out" / "<gage> in": the rows the commands done must have logged
    qint64 longestMs = 0;         // the slowest desk's time from the start to its last command
    QString problem;              // why the output breaks the rules ("" when it does not)
};
// Adds one desk's output; false, with `tally->problem`, for a login refused, a command stopped half way, a refusal
// without a message, or log rows missing after the gages were changed.
bool readDeskOutput(const QString &path, Tally *tally);

}  // namespace desks
