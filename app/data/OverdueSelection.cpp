#include "app/data/OverdueSelection.h"

#include "app/data/SqlDialect.h"
#include "app/data/TarnwickTypes.h"

QDate overdue_horizon_for(int choice, const QDate &today)
{
    switch (choice) {
    case ohOneWeek:
        return today.addDays(7);
    case ohOneMonth:
        return today.addMonths(1);   // QDate clamps 31 January to the last day of February
    default:
        return today.addDays(1);
    }
}

int overdue_radio_for(int choice)
{
    if (choice == 0)
        return ohOneDay;
    return (choice >= ohOneDay && choice <= ohOneMonth) ? choice : 0;
}

QString date_to_iso_slash(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString sql_quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

namespace {

QString date_condition(bool odbc, int dialect, const QDate &horizon)
{
    if (odbc && (dialect == sdSqlServer || dialect == sdMySql))
        return QStringLiteral("(duedate < %1) and (active <>0)").arg(sql_quoted(date_to_iso_slash(horizon)));
    if (odbc && dialect == sdOracle)
        return QStringLiteral("(duedate < TO_DATE(%1,'yyyy-mm-dd')) and (active <>0)")
            .arg(sql_quoted(date_to_iso_slash(horizon)));
    // Every other ODBC driver reads Access literals, so the date is written month first like on an Access file.
    // "active = true" would read -1 only: a register written by a script or another tool may hold 1, and the grids
    // show such a gage as active, so every connection asks for "not 0".
    const QString literal = QLatin1Char('#') + SqlDialect::accessDateLiteral(horizon) + QLatin1Char('#');
    return QStringLiteral("(duedate < %1) and (active <>0)").arg(literal);
}

}  // namespace

QString overdue_filter(bool odbc, int dialect, const QDate &horizon, bool byUses)
{
    const QString filter = date_condition(odbc, dialect, horizon) + QStringLiteral(" and (frequency > 0)");
    if (!byUses)
        return filter;
    return QLatin1Char('(') + filter + QStringLiteral(") or (UsesSinceCalibration > MaxUses)");
}

QString overdue_query_text(bool odbc, int dialect, const QDate &horizon, bool byUses)
{
    return QStringLiteral("select * from gagemaster where ") + overdue_filter(odbc, dialect, horizon, byUses);
}

QString overdue_statement(bool odbc, int dialect, const QDate &horizon, bool byUses)
{
    if (odbc)
        return overdue_query_text(odbc, dialect, horizon, byUses);
    // "and" binds before "or": the statement's own conditions stay as they are, this one is added beside them.
    return overdue_query_text(odbc, dialect, horizon, byUses)
           + QStringLiteral(" or ((duedate is not null) and (trim(duedate) <> '') and (julianday(duedate) is null)"
                            " and (active <>0) and (frequency > 0))");
}
