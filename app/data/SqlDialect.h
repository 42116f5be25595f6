#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Statement texts that differ by SQL dialect (0 Access, 2 MySQL, 3 SQL Server, 4 Oracle; any other value acts as 0)
// or by connection kind. They are built from values of our own (dates, digit counts, dialect keywords), so their
// exact text is fixed; anything typed by a user is bound instead.
namespace SqlDialect {

enum AddedFieldType { ftInteger = 0, ftText50, ftMemo, ftDate, ftDecimal, ftBoolean, ftText255 };

// The overdue filter (without "select * from gagemaster where "). `odbc` is the connection kind the settings page
// shows. Access: (duedate < #M/D/YYYY#) and (active = true) and (frequency > 0); ODBC dialects 2 and 3 the quoted
// YYYY/MM/DD date (with the locale's date separator), 4 in TO_DATE(…,'yyyy-mm-dd'), any other the locale's short
// date between # signs; ODBC tests active with <>0.
QString overdueFilter(bool odbc, int dialect, const QDate &horizon, const QLocale &locale = QLocale());
// M/D/YYYY without leading zeros.
QString accessDateLiteral(const QDate &date);
// YYYY/MM/DD with the locale's date separator in place of "/".
QString isoSlashDate(const QDate &date, const QLocale &locale = QLocale());
// Column type of an added field.
QString addedColumnType(int dialect, AddedFieldType type);
// Whether compacting is offered after cleaning (dialect 0 only).
bool offersCompact(int dialect);
// The highest serial number: the like-pattern is the one bound value.
QString maxSerialSql(int dialect, int digits);
// The gages whose serial numbers match the bound like-pattern, with their number part as max_num.
QString serialNumbersSql(int dialect, int digits);
// Oracle reads the key of a new gage from the sequence; "" for the other dialects (read from gage_id).
QString newGageKeySql(int dialect);

}  // namespace SqlDialect
