#include "app/data/CheckOutLog.h"

#include "app/common/ProductCodes.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"

#include <QFileInfo>

namespace {

// The name the log file has on the gage connection while it is attached.
const QString kSchema = QStringLiteral("checkoutlog");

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

void CheckOutLog::close()
{
    if (!schema_.isEmpty() && gages_) {
        try {
            gages_->detach(schema_);
        } catch (const DbError &) {
            // Still attached (a statement of the command is still open): it goes with the connection.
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
        return false;
    if (log.canonicalFilePath() == QFileInfo(gages.connectionText()).canonicalFilePath()) {
        // The log table is in the gage database itself: no second file to attach.
        gages_ = &gages;
        readOnly_ = gages.isReadOnly();
        return true;
    }
    if (!gages.attachSqliteFile(path_, kSchema, nullptr, &readOnly_)) {
        // A log left attached by a command whose detach failed takes the name: detach it and try once more.
        try {
            gages.detach(kSchema);
        } catch (const DbError &) {
            return false;   // nothing was attached: the file cannot be used
        }
        if (!gages.attachSqliteFile(path_, kSchema, nullptr, &readOnly_))
            return false;
    }
    gages_ = &gages;
    schema_ = kSchema;
    table_ = kSchema + QStringLiteral(".GageCheckOut");
    return true;
}

bool CheckOutLog::isOpen() const
{
    return gages_ ? gages_->isOpen() : own_.isOpen();
}

void CheckOutLog::log_check_in_out(TLogKind kind, qint64 gageId, const QString &serialNumber, const QString &gageUser,
                                   const QString &loginName, const QDateTime &when)
{
    if (readOnly_)
        throw DbError(QStringLiteral("The database file %1 is read-only: changes cannot be saved.").arg(path_));
    const QString user = kind == lkCheckIn || gageUser.isEmpty() ? loginName : gageUser;
    const QString columns = kind == lkCheckIn ? QStringLiteral(" (GageUser, GageID, CheckInTime, SerialNumber)")
                                              : QStringLiteral(" (GageUser, GageID, CheckOutTime, SerialNumber)");
    connection().exec(QStringLiteral("INSERT INTO ") + table_ + columns + QStringLiteral(" VALUES (?, ?, ?, ?)"),
                      {user, gageId, Field::dateTimeText(when), serialNumber});
}
