#include "app/data/ScanLookup.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>

bool gage_exists_where(Connection &db, const QString &code, const QString &condition)
{
    // The server narrows the rows; the serial is compared here once more, because some servers ignore blanks at
    // the end of a text when they compare.
    QSqlQuery query = db.select(
        QStringLiteral("select gagesn from gagemaster where UPPER(gagesn)=UPPER(?) and ") + condition, {code});
    while (query.next())
        if (query.value(0).toString().compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
