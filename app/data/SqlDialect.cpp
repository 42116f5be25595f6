/*
 * Builds the statement texts that differ by dialect, taking the Oracle form only for sdOracle and
 * the common form otherwise.
 */
#include "app/data/SqlDialect.h"

#include "app/data/TarnwickTypes.h"

namespace SqlDialect {

QString accessDateLiteral(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString addedColumnType(int dialect, AddedFieldType type)
{
    // Indexed by the AddedFieldType value, so both tables keep the enum's order, with ftInteger
    // first and ftText255 seventh.
    static const char *const common[] = {"INT", "varchar(50)", "MEMO", "DATE", "DECIMAL(18,6)", "YESNO", "varchar(255)"};
    static const char *const oracle[] = {"NUMBER(10,0)", "NVARCHAR2(50)", "NCLOB", "DATE", "FLOAT", "NUMBER(1,0)",
                                         "NVARCHAR2(255)"};
    return QLatin1String((dialect == sdOracle ? oracle : common)[type]);
}

bool offersCompact(int dialect) { return dialect == sdAccess; }

QString maxSerialSql(int dialect, int digits)
{
    // Oracle returns every tail sorted highest first instead of a single maximum, so the first row
    // read holds the highest.
    if (dialect == sdOracle)
        return QStringLiteral("select SUBSTR(gagesn,-%1) as max_num from gagemaster where gagesn like ? "
                              "ORDER BY max_num DESC NULLS LAST").arg(digits);
    return QStringLiteral("select Max(Right(gagesn,%1)) as max_num from gagemaster where gagesn like ?").arg(digits);
}

QString serialNumbersSql(int dialect, int digits)
{
    if (dialect == sdOracle)
        return QStringLiteral("select gage_id,  SUBSTR(gagesn,-%1) as max_num from gagemaster where gagesn like ? "
                              "ORDER BY max_num DESC NULLS LAST").arg(digits);
    return QStringLiteral("select gage_id, right(gagesn,%1) as max_num from gagemaster where gagesn like ?").arg(digits);
}

QString newGageKeySql(int dialect)
{
    return dialect == sdOracle ? QStringLiteral("SELECT GAGEMASTER_FCSEQ.CURRVAL FROM dual") : QString();
}

}  // namespace SqlDialect
