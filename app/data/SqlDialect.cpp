#include "app/data/SqlDialect.h"

#include "app/data/TarnwickTypes.h"

namespace SqlDialect {

namespace {

QString quoted(const QString &text)
{
    QString inner = text;
    inner.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The locale's date separator: the first character of its short date format that is neither a letter nor a blank
// ("/" when there is none, as in formats that spell the month).
QChar dateSeparator(const QLocale &locale)
{
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace())
            return c;
    return QLatin1Char('/');
}

}  // namespace

QString accessDateLiteral(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString isoSlashDate(const QDate &date, const QLocale &locale)
{
    const QChar sep = dateSeparator(locale);
    return date.toString(QStringLiteral("yyyy")) + sep + date.toString(QStringLiteral("MM")) + sep
        + date.toString(QStringLiteral("dd"));
}

QString overdueFilter(bool odbc, int dialect, const QDate &horizon, const QLocale &locale)
{
    const QString tail = QStringLiteral(") and (active <>0) and (frequency > 0)");
    if (!odbc)
        return QStringLiteral("(duedate < #") + accessDateLiteral(horizon)
            + QStringLiteral("#) and (active = true) and (frequency > 0)");
    if (dialect == sdMySql || dialect == sdSqlServer)
        return QStringLiteral("(duedate < ") + quoted(isoSlashDate(horizon, locale)) + tail;
    if (dialect == sdOracle)
        return QStringLiteral("(duedate < TO_DATE(") + quoted(isoSlashDate(horizon, locale))
            + QStringLiteral(",'yyyy-mm-dd')") + tail;
    return QStringLiteral("(duedate < #") + locale.toString(horizon, QLocale::ShortFormat) + QLatin1Char('#') + tail;
}

QString addedColumnType(int dialect, AddedFieldType type)
{
    static const char *const common[] = {"INT", "varchar(50)", "MEMO", "DATE", "DECIMAL(18,6)", "YESNO", "varchar(255)"};
    static const char *const oracle[] = {"NUMBER(10,0)", "NVARCHAR2(50)", "NCLOB", "DATE", "FLOAT", "NUMBER(1,0)",
                                         "NVARCHAR2(255)"};
    return QLatin1String((dialect == sdOracle ? oracle : common)[type]);
}

bool offersCompact(int dialect) { return dialect == sdAccess; }

QString maxSerialSql(int dialect, int digits)
{
    if (dialect == sdOracle)
        return QStringLiteral("select SUBSTR(gagesn,-%1) as max_num from gagemaster where gagesn like ? "
                              "ORDER BY max_num DESC").arg(digits);
    return QStringLiteral("select Max(Right(gagesn,%1)) as max_num from gagemaster where gagesn like ?").arg(digits);
}

QString serialNumbersSql(int dialect, int digits)
{
    if (dialect == sdOracle)
        return QStringLiteral("select gage_id,  SUBSTR(gagesn,-%1) as max_num from gagemaster where gagesn like ? "
                              "ORDER BY max_num DESC").arg(digits);
    return QStringLiteral("select gage_id, right(gagesn,%1) as max_num from gagemaster where gagesn like ?").arg(digits);
}

QString newGageKeySql(int dialect)
{
    return dialect == sdOracle ? QStringLiteral("SELECT GAGEMASTER_FCSEQ.CURRVAL FROM dual") : QString();
}

}  // namespace SqlDialect
