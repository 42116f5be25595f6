#include "app/data/CheckOutLog.h"

#include "app/common/ProductCodes.h"
#include "platform/db/Field.h"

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

bool CheckOutLog::open(const QString &path)
{
    return connection_.openSqliteFile(path);
}

bool CheckOutLog::isOpen() const
{
    return connection_.isOpen();
}

void CheckOutLog::log_check_in_out(TLogKind kind, qint64 gageId, const QString &serialNumber, const QString &gageUser,
                                   const QString &loginName, const QDateTime &when)
{
    const QString user = kind == lkCheckIn || gageUser.isEmpty() ? loginName : gageUser;
    const QString sql = kind == lkCheckIn
        ? QStringLiteral("INSERT INTO GageCheckOut (GageUser, GageID, CheckInTime, SerialNumber) VALUES (?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO GageCheckOut (GageUser, GageID, CheckOutTime, SerialNumber) VALUES (?, ?, ?, ?)");
    connection_.exec(sql, {user, gageId, Field::dateTimeText(when), serialNumber});
}
