#include "app/data/CheckOutOperations.h"

#include "app/data/CheckOutLog.h"
#include "app/data/OneCommit.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The optional columns of gagemaster, looked up once per command.
struct GageColumns
{
    bool user = false, kit = false, uses = false;

    explicit GageColumns(Connection &db)
        : user(!db.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("GageUser")).isEmpty()),
          kit(!db.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("checkedoutkit")).isEmpty()),
          uses(!db.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("UsesSinceCalibration")).isEmpty())
    {
    }
};

struct Gage
{
    bool found = false;
    QString serial, user;
};

const QString kNotPermanent = QStringLiteral(" AND (checkedout IS NULL OR checkedout <> 28)");

Gage read_gage(Connection &db, const GageColumns &columns, const QVariant &id)
{
    QSqlQuery q = db.select(columns.user ? QStringLiteral("SELECT gagesn, GageUser FROM gagemaster WHERE gage_id = ?")
                                         : QStringLiteral("SELECT gagesn FROM gagemaster WHERE gage_id = ?"),
                            {id});
    Gage gage;
    if (!q.next())
        return gage;
    gage.found = true;
    gage.serial = q.value(0).toString();
    gage.user = columns.user ? q.value(1).toString() : QString();
    return gage;
}

// A date and time as the gage database stores it: text on SQLite, a date-time elsewhere.
QVariant stored_time(Connection &db, const QDateTime &when)
{
    return db.isSqlite() ? QVariant(Field::dateTimeText(when)) : QVariant(when);
}

// Stored times have whole seconds on every back end.
QDateTime whole_seconds(const QDateTime &when)
{
    const QTime t = when.time();
    return QDateTime(when.date(), QTime(t.hour(), t.minute(), t.second()));
}

// The statements of one gage, inside its transaction.
void change_gage(Connection &db, const GageColumns &columns, const StatusCommandRun &run, CheckOutLog *log,
                 const QVariant &id, const Gage &gage, const QDateTime &now)
{
    switch (run.command) {
    case TStatusCommand::CheckOut:
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 1, checkedoutdate = ? WHERE gage_id = ?")
                    + kNotPermanent,
                {stored_time(db, now), id});
        if (columns.uses)
            db.exec(QStringLiteral("UPDATE gagemaster SET UsesSinceCalibration = COALESCE(UsesSinceCalibration, 0) + 1"
                                   " WHERE gage_id = ?"),
                    {id});
        if (log)
            log->log_check_in_out(lkCheckOut, id.toLongLong(), gage.serial, gage.user, run.loginName, now);
        break;
    case TStatusCommand::CheckIn: {
        if (log)
            log->log_check_in_out(lkCheckIn, id.toLongLong(), gage.serial, QString(), run.loginName, now);
        QString sets = QStringLiteral("checkedout = 0");
        QVariantList values;
        if (columns.kit)
            sets += QStringLiteral(", checkedoutkit = 0");
        if (columns.user) {
            sets += QStringLiteral(", GageUser = ?");
            values << QString(QLatin1String(""));
        }
        values << id;
        db.exec(QStringLiteral("UPDATE gagemaster SET ") + sets + QStringLiteral(" WHERE gage_id = ?") + kNotPermanent,
                values);
        break;
    }
    case TStatusCommand::OutForCalibration:
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 2 WHERE gage_id = ?"), {id});
        break;
    case TStatusCommand::SetStatus:
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = ? WHERE gage_id = ?") + kNotPermanent,
                {status_for_menu(run.status), id});
        break;
    case TStatusCommand::PermanentMachine:
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = 28 WHERE gage_id = ?"), {id});
        break;
    case TStatusCommand::ScanStatus:
        db.exec(QStringLiteral("UPDATE gagemaster SET checkedout = ? WHERE gage_id = ?"), {run.status, id});
        break;
    }
}

}  // namespace

int status_for_menu(int n)
{
    return n < 0 || n > 10 ? gsOut : n;
}

namespace {

// Tries of a command's transaction that the server undid (a deadlock, a lock wait that timed out).
constexpr int kAttempts = 3;

// On a server: locks the rows of the gages, in the order of their keys, in one statement per some hundred keys.
// Every command takes its locks in that one order, so two of them over the same gages never wait for each other in
// a circle. The SQLite file needs none: the transaction holds the write lock of the whole file from its start.
void lock_gages(Connection &db, const QVariantList &ids)
{
    if (!db.isMySql())
        return;
    QList<qint64> keys;
    keys.reserve(ids.size());
    for (const QVariant &id : ids)
        keys << id.toLongLong();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    constexpr qsizetype kChunk = 500;
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        QVariantList values;
        QStringList marks;
        for (qsizetype i = from; i < qMin(from + kChunk, keys.size()); ++i) {
            values << keys[i];
            marks << QStringLiteral("?");
        }
        QSqlQuery locked = db.select(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gage_id IN (%1)"
                                                    " ORDER BY gage_id FOR UPDATE")
                                         .arg(marks.join(QLatin1Char(','))),
                                     values);
        while (locked.next()) {
        }
    }
}

// One try of the command in one transaction. `retry` is set, with nothing changed, when the server undid the
// transaction and another try is allowed.
StatusCommandResult run_once(Connection &db, const StatusCommandRun &run, int attempt, bool *retry)
{
    StatusCommandResult result;
    result.attempts = attempt;
    const bool last = attempt >= kAttempts;
    // The message of an error; one the server undid tells how often the command was tried.
    auto message = [attempt](const DbError &error) {
        DbError told = error;
        if (told.isRetryable())
            told.setAttempts(attempt);
        return told.message();
    };
    auto undone = [&](const DbError &error) {
        if (last || !error.isRetryable())
            return false;
        *retry = true;
        return true;
    };
    auto fail = [&result](const QString &error, qint64 id) {
        result.failed = true;
        result.error = error;
        result.failedId = id;
    };
    auto nothing_committed = [&result, &fail](const QString &error) {
        fail(error, 0);
        result.changed = 0;
        result.changedIds.clear();
    };
    // The log is let go of after the transaction has ended (`batch` goes first).
    CheckOutLog log;
    std::optional<GageColumns> columns;
    bool logs = false;
    std::optional<OneCommit> batch;
    const bool logged = !run.logPath.isEmpty()
                        && (run.command == TStatusCommand::CheckOut || run.command == TStatusCommand::CheckIn);
    try {
        // The first statements of the command: a server that cannot be reached, or a connection opened again, ends
        // it here with nothing changed.
        columns.emplace(db);
        try {
            logs = logged && log.open(run.logPath, db);   // no file: no log, and no message
        } catch (const DbError &error) {
            nothing_committed(error.message());   // there but not to be written: waited for already
            return result;
        }
        if (logs)
            result.logName = log.fileName();
        batch.emplace(db, logs && !log.sharesGageCommit() ? &log.connection() : nullptr);
        lock_gages(db, run.gageIds);
    } catch (DbError &error) {
        // The write lock of the log as well as the gages' was waited for: either may be the one another program held.
        if (logs && db.isSqlite() && error.cause() == DbError::Cause::Locked)
            error.setAction(QStringLiteral("Writing the gages and the check-out log %1").arg(log.fileName()));
        // On the SQLite file a write lock that another program held past the busy timeout is waited for once more:
        // nothing was done yet.
        const bool waitAgain = db.isSqlite() && error.cause() == DbError::Cause::Locked && !last;
        if (waitAgain)
            *retry = true;
        else if (!undone(error))
            nothing_committed(message(error));
        return result;   // `batch` rolls back
    }
    for (const QVariant &id : run.gageIds) {
        bool found = false;
        QString serial;
        try {
            batch->gage([&] {
                const Gage gage = read_gage(db, *columns, id);
                found = gage.found;
                if (!found)
                    return;   // gone: skipped without a message
                serial = gage.serial;
                const QDateTime now = whole_seconds(run.now.isValid() ? run.now : QDateTime::currentDateTime());
                change_gage(db, *columns, run, logs ? &log : nullptr, id, gage, now);
            });
        } catch (const DbError &error) {
            if (undone(error))
                return StatusCommandResult();   // `batch` rolls back every gage before it too
            if (batch->lost()) {   // the back end ended the transaction: no gage of it is changed
                nothing_committed(message(error));
                return result;
            }
            fail(message(error), id.toLongLong());
            result.failedSerial = serial;
            result.failedInLog = dynamic_cast<const CheckOutLogError *>(&error) != nullptr;
            break;
        }
        if (!found)
            continue;
        ++result.changed;
        result.changedIds << id;
        if (run.afterGage)
            run.afterGage();
    }
    try {
        result.logError = batch->commit();
    } catch (DbError &error) {
        if (undone(error))
            return StatusCommandResult();
        if (logs && db.isSqlite() && error.cause() == DbError::Cause::Locked)
            error.setAction(QStringLiteral("Saving the gages and the check-out log %1").arg(log.fileName()));
        nothing_committed(message(error));
    }
    return result;
}

}  // namespace

StatusCommandResult run_status_command(Connection &db, const StatusCommandRun &run)
{
    if (run.gageIds.isEmpty())
        return StatusCommandResult();
    for (int attempt = 1;; ++attempt) {
        bool retry = false;
        StatusCommandResult result = run_once(db, run, attempt, &retry);
        if (!retry)
            return result;
    }
}

QString status_failure_text(const StatusCommandResult &result)
{
    if (!result.failed)
        return QString();
    if (!result.failedId)
        return result.error;   // no gage changed
    const QString gage = result.failedSerial.isEmpty()
                             ? QStringLiteral("The gage without a serial number (number %1)").arg(result.failedId)
                             : QStringLiteral("Gage %1").arg(result.failedSerial);
    // After "was not changed:" the data layer's sentence goes on in lower case.
    QString error = result.error;
    if (error.size() > 1 && error.at(0).isUpper() && error.at(1).isLower())
        error = error.left(1).toLower() + error.mid(1);
    if (result.failedInLog)
        return QStringLiteral("%1 was not changed: the check-out log %2 did not take its row: %3")
            .arg(gage, result.logName.isEmpty() ? QStringLiteral("CheckedOut.mdb") : result.logName, error);
    return QStringLiteral("%1 was not changed: %2").arg(gage, error);
}

QString missing_log_rows_text(const StatusCommandResult &result)
{
    if (result.logError.isEmpty())
        return QString();
    // Never "try again": the gages are changed, and running the command again would change and log them twice.
    return QStringLiteral("The gages were changed, but their rows are missing from the check-out log %1, which could "
                          "not save them: %2")
        .arg(result.logName.isEmpty() ? QStringLiteral("CheckedOut.mdb") : result.logName, result.logError);
}

void reload_gages(std::initializer_list<Dataset *> datasets, const QVariantList &gageIds)
{
    for (Dataset *dataset : datasets)
        if (dataset && dataset->isActive())
            dataset->reloadRecords(gageIds);
}
