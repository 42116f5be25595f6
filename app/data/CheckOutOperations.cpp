#include "app/data/CheckOutOperations.h"

#include "app/data/CheckOutLog.h"
#include "app/data/OneCommit.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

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

StatusCommandResult run_status_command(Connection &db, const StatusCommandRun &run)
{
    StatusCommandResult result;
    if (run.gageIds.isEmpty())
        return result;
    const GageColumns columns(db);
    CheckOutLog log;
    const bool logs = !run.logPath.isEmpty()
                      && (run.command == TStatusCommand::CheckOut || run.command == TStatusCommand::CheckIn)
                      && log.open(run.logPath, db);   // no file: no log, and no message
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
    std::optional<OneCommit> batch;
    try {
        batch.emplace(db, logs && !log.sharesGageCommit() ? &log.connection() : nullptr);
    } catch (const DbError &error) {
        nothing_committed(error.message());
        return result;
    }
    for (const QVariant &id : run.gageIds) {
        bool found = false;
        try {
            batch->gage([&] {
                const Gage gage = read_gage(db, columns, id);
                found = gage.found;
                if (!found)
                    return;   // gone: skipped without a message
                const QDateTime now = whole_seconds(run.now.isValid() ? run.now : QDateTime::currentDateTime());
                change_gage(db, columns, run, logs ? &log : nullptr, id, gage, now);
            });
        } catch (const DbError &error) {
            if (batch->lost()) {   // the back end ended the transaction: no gage of it is changed
                nothing_committed(error.message());
                return result;
            }
            fail(error.message(), id.toLongLong());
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
    } catch (const DbError &error) {
        nothing_committed(error.message());
    }
    return result;
}

void reload_gages(std::initializer_list<Dataset *> datasets, const QVariantList &gageIds)
{
    for (Dataset *dataset : datasets)
        if (dataset && dataset->isActive())
            dataset->reloadRecords(gageIds);
}
