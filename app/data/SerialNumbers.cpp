/*
 * Finds the next free gage serial number behind a prefix and the next suffix of a serial number.
 * next_serial chooses by digit count: with a fixed width the dialect's statement gives the highest
 * tail, which digits_value checks and zero_padded raises by one; with width 0 every matching
 * serial number is read and its trailing digits counted.
 */
#include "app/data/SerialNumbers.h"

#include "app/data/SqlDialect.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace SerialNumbers {

namespace {

// The field as text, "" for null or a missing row.
QString text_of(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The longest run of decimal digits at the end of the text.
QString trailing_digits(const QString &text)
{
    // Steps back over digits from the end: "GA 0042" stops at the blank and gives "0042"; a serial
    // number ending in a letter gives "".
    int start = int(text.size());
    while (start > 0 && text.at(start - 1) >= u'0' && text.at(start - 1) <= u'9')
        --start;
    return text.mid(start);
}

QString like_pattern(const QString &prefix)
{
    return working_prefix(prefix) + QLatin1Char('%');
}

Next next_fixed_width(Connection &connection, int dialect, const QString &prefix, int digits)
{
    Next next;
    const QVariantList pattern{like_pattern(prefix)};
    const QString maxNum = text_of(connection.scalar(SqlDialect::maxSerialSql(dialect, digits), pattern));
    qint64 highest = 0;
    // An empty maximum (no matching serial number) leaves highest at 0, so the first number is 1.
    // Tails compare as text, so a tail such as "12A4" can be the maximum and turns the result into
    // BadSerial.
    if (!maxNum.isEmpty() && !digits_value(maxNum, &highest)) {
        // Name the gage that holds the first bad tail, so it can be mended.
        next.status = Next::BadSerial;
        // Kept in case the row scan finds no bad tail; badGageId then stays empty.
        next.badTail = maxNum;
        QSqlQuery rows = connection.select(SqlDialect::serialNumbersSql(dialect, digits), pattern);
        while (rows.next()) {
            const QString tail = text_of(rows.value(QStringLiteral("max_num")));
            qint64 ignored = 0;
            if (!tail.isEmpty() && !digits_value(tail, &ignored)) {
                next.badTail = tail;
                next.badGageId = text_of(rows.value(QStringLiteral("gage_id")));
                break;
            }
        }
        return next;
    }
    // Example: prefix "GA~", 4 digits, highest tail "0041" gives "GA 0042".
    next.serial = working_prefix(prefix) + zero_padded(highest + 1, digits);
    return next;
}

Next next_any_width(Connection &connection, const QString &prefix)
{
    QSqlQuery rows = connection.select(QStringLiteral("select gagesn,gage_id from gagemaster where gagesn like ?"),
                                       {like_pattern(prefix)});
    qint64 largest = 0;
    while (rows.next()) {
        qint64 number = 0;
        // Serial numbers without trailing digits, or with too many to count, are passed over.
        // Numbers are not padded: "GA 9" and "GA 17" give "GA 18".
        if (digits_value(trailing_digits(text_of(rows.value(0))), &number) && number > largest)
            largest = number;
    }
    Next next;
    next.serial = working_prefix(prefix) + QString::number(largest + 1);
    return next;
}

}  // namespace

bool digits_value(const QString &text, qint64 *number)
{
    if (text.isEmpty())
        return false;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c.unicode() - u'0';
        // Keeps value*10+digit at most the largest qint64 minus one, so a caller can add 1 without
        // overflow.
        if (value > (std::numeric_limits<qint64>::max() - 1 - digit) / 10)   // leaves room for the "+ 1"
            return false;
        value = value * 10 + digit;
    }
    *number = value;
    return true;
}

QString working_prefix(const QString &prefix)
{
    if (prefix.endsWith(u'~'))
        return prefix.left(prefix.size() - 1) + QLatin1Char(' ');
    return prefix;
}

QString zero_padded(qint64 number, int digits)
{
    // rightJustified only pads: 42 with 4 digits gives "0042", while 12345 stays "12345"; a
    // negative count adds nothing.
    return QString::number(number).rightJustified(qMax(digits, 0), u'0');
}

Next next_serial(Connection &connection, int dialect, const QString &prefix, int digits)
{
    if (digits != 0)
        return next_fixed_width(connection, dialect, prefix, digits);
    return next_any_width(connection, prefix);
}

bool serial_in_use(Connection &connection, const QString &serial)
{
    return connection.scalar(QStringLiteral("select gage_id from gagemaster where gagesn = ?"), {serial}).isValid();
}

Suffix next_suffix(Connection &connection, const QString &serial, int digits)
{
    Suffix next;
    next.greatest = text_of(connection.scalar(
        QStringLiteral("select  Max(suffix) as max_num from gagemaster where gagesn = ?"), {serial}));
    if (next.greatest.isEmpty())
        return next;
    qint64 number = 0;
    // A suffix that holds anything other than digits is reported, with greatest kept for the
    // message.
    if (!digits_value(next.greatest, &number)) {
        next.status = Suffix::BadSuffix;
        return next;
    }
    next.status = Suffix::Ok;
    // Example: greatest "07" with 2 digits gives "08".
    next.suffix = zero_padded(number + 1, digits);
    return next;
}

}  // namespace SerialNumbers
