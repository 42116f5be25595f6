#include "app/data/CheckOutLog.h"

#include "app/common/ProductCodes.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

namespace {

// The name the log file has on the gage connection while it is attached.
const QString kSchema = QStringLiteral("checkoutlog");

// As long as the connection waits for a lock (its busy time-out).
constexpr int kBusyWaitMs = 5000;

}  // namespace

QString check_out_log_path(const QString &accessDatabaseFile)
{
    // The path as the settings hold it: no path substitution, so the log stays beside the file the settings name.
    QString path = accessDatabaseFile;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qsizetype end = path.lastIndexOf(QLatin1Char('/'));
    if (end < 0 && path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        end = 1;   // "C:gages.mdb": the drive is the folder part
    const QString folder = end >= 0 ? path.left(end + 1) : ProductCodes::UserDataPath;
    return folder + QStringLiteral("CheckedOut.mdb");
}

CheckOutLog::~CheckOutLog()
{
    close();
}

// The guard's end: the log is let go of once the command's transaction has ended. Letting go cannot fail for a
// read of ours (the connection ends its open reads first); should it fail all the same, the name stays taken and the
// next command lets go of it first or is refused with a message (open), never run without its log rows.
void CheckOutLog::close()
{
    if (!schema_.isEmpty() && gages_) {
        try {
            gages_->detach(schema_);
        } catch (const DbError &error) {
            qWarning("The check-out log could not be let go of: %s", qPrintable(error.message()));
        }
    }
    schema_.clear();
    gages_ = nullptr;
    table_ = QStringLiteral("GageCheckOut");
    own_.close();
}

bool CheckOutLog::open(const QString &path)
{
    close();
    path_ = Connection::findFileWithoutCase(path);
    if (!own_.openSqliteFile(path_))
        return false;
    readOnly_ = own_.isReadOnly();
    try {
        refuse_if_read_only();
    } catch (const DbError &) {
        close();
        throw;
    }
    return true;
}

bool CheckOutLog::open(const QString &path, Connection &gages)
{
    if (!gages.isOpen() || gages.kind() != Connection::SqliteFile)
        return open(path);
    close();
    path_ = Connection::findFileWithoutCase(path);
    const QFileInfo log(path_);
    if (!log.isFile())
        return false;   // no log: the command runs without one, and says nothing
    if (log.canonicalFilePath() == QFileInfo(gages.connectionText()).canonicalFilePath()) {
        // The log table is in the gage database itself: no second file to attach.
        gages_ = &gages;
        readOnly_ = gages.isReadOnly();
        refuse_if_read_only();
        return true;
    }
    let_go_of_earlier(gages);
    try {
        if (!gages.attachSqliteFile(path_, kSchema, nullptr, &readOnly_))
            return false;   // not a database, or no tables in it: no log, and no message
    } catch (const DbError &error) {
        throw DbError(DbError::Cause::Locked,
                      QStringLiteral("The check-out log %1 is in use by another program. Nothing was changed: try "
                                     "again in a moment.").arg(fileName()),
                      error.driverText());
    }
    gages_ = &gages;
    schema_ = kSchema;
    table_ = kSchema + QStringLiteral(".GageCheckOut");
    try {
        refuse_if_read_only();
        keep_rollback_journal(gages);
    } catch (const DbError &) {
        close();
        throw;
    }
    return true;
}

// A log an earlier command could not let go of still holds the name on the connection.
void CheckOutLog::let_go_of_earlier(Connection &gages)
{
    QSqlQuery names = gages.select(QStringLiteral("PRAGMA database_list"));
    bool attached = false;
    while (names.next())
        attached = attached || names.value(1).toString().compare(kSchema, Qt::CaseInsensitive) == 0;
    if (!attached)
        return;
    try {
        gages.detach(kSchema);
    } catch (const DbError &error) {
        throw DbError(error.cause(),
                      QStringLiteral("The check-out log %1 is still in use by an earlier command. Nothing was "
                                     "changed.").arg(fileName()),
                      error.driverText());
    }
}

// A log that may only be read would lose every row: the command is refused before it changes anything.
void CheckOutLog::refuse_if_read_only() const
{
    if (readOnly_)
        throw DbError(DbError::Cause::ReadOnly,
                      QStringLiteral("The check-out log %1 may only be read, so its rows could not be saved. Nothing "
                                     "was changed.").arg(path_),
                      QString());
}

// In write-ahead mode each attached file commits on its own, so a crash could keep a gage's change without its log
// row or the other way round. The mode is kept in the file, set by some other tool: it is switched back, which SQLite
// allows only while no other connection has the file open; that is waited for as long as a lock would be.
void CheckOutLog::keep_rollback_journal(Connection &gages)
{
    const QString pragma = QStringLiteral("PRAGMA %1.journal_mode").arg(kSchema);
    if (gages.scalar(pragma).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    QDeadlineTimer wait(kBusyWaitMs);
    for (;;) {
        QString mode;
        try {
            mode = gages.scalar(pragma + QStringLiteral(" = DELETE")).toString();
        } catch (const DbError &) {
            // Held by another program: waited for below.
        }
        if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0)
            return;
        if (wait.hasExpired())
            break;
        QThread::msleep(50);
    }
    throw DbError(DbError::Cause::Locked,
                  QStringLiteral("The check-out log %1 is set to write-ahead logging (WAL), so its rows could be saved "
                                 "apart from the gages; it could not be set back to the rollback journal while another "
                                 "program has it open. Nothing was changed: close that program and try again.")
                      .arg(fileName()),
                  QString());
}

QString CheckOutLog::fileName() const
{
    return QFileInfo(path_).fileName();
}

bool CheckOutLog::isOpen() const
{
    return gages_ ? gages_->isOpen() : own_.isOpen();
}

void CheckOutLog::log_check_in_out(TLogKind kind, qint64 gageId, const QString &serialNumber, const QString &gageUser,
                                   const QString &loginName, const QDateTime &when)
{
    if (readOnly_)
        throw CheckOutLogError(
            QStringLiteral("The database file %1 is read-only: changes cannot be saved.").arg(path_));
    const QString user = kind == lkCheckIn || gageUser.isEmpty() ? loginName : gageUser;
    const QString columns = kind == lkCheckIn ? QStringLiteral(" (GageUser, GageID, CheckInTime, SerialNumber)")
                                              : QStringLiteral(" (GageUser, GageID, CheckOutTime, SerialNumber)");
    try {
        connection().exec(QStringLiteral("INSERT INTO ") + table_ + columns + QStringLiteral(" VALUES (?, ?, ?, ?)"),
                          {user, gageId, Field::dateTimeText(when), serialNumber});
    } catch (const DbError &error) {
        // "no such table: checkoutlog.GageCheckOut": the name the file is attached under means nothing to the user.
        QString text = error.message();
        if (!schema_.isEmpty())
            text.replace(schema_ + QLatin1Char('.'), QString(), Qt::CaseInsensitive);
        throw CheckOutLogError(error.cause(), text, QString());
    }
}
