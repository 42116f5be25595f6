#pragma once

#include <QDate>
#include <QString>

// Statement texts that differ by SQL dialect (0 Access, 2 MySQL, 3 SQL Server, 4 Oracle; any other value acts as 0)
// or by connection kind. They are built from values of our own (dates, digit counts, dialect keywords), so their
// exact text is fixed; anything typed by a user is bound instead.
namespace SqlDialect {

enum AddedFieldType { ftInteger = 0, ftText50, ftMemo, ftDate, ftDecimal, ftBoolean, ftText255 };

// M/D/YYYY without leading zeros, whatever the locale (the overdue filter and the Access date literals).
QString accessDateLiteral(const QDate &date);
// Column type of an added field.
QString addedColumnType(int dialect, AddedFieldType type);
// Whether compacting is offered after cleaning (dialect 0 only).
bool offersCompact(int dialect);
// The highest serial number: the like-pattern is the one bound value. On Oracle a serial number shorter than the
// digit count has no tail (null) and sorts last, so it never hides the highest number.
QString maxSerialSql(int dialect, int digits);
// The gages whose serial numbers match the bound like-pattern, with their number part as max_num.
QString serialNumbersSql(int dialect, int digits);
// Oracle reads the key of a new gage from the sequence; "" for the other dialects (read from gage_id).
QString newGageKeySql(int dialect);

}  // namespace SqlDialect
