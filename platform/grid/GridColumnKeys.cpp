/*
 * Turns one model column into a vector of sort keys: case-folded strings for text columns, doubles
 * for number and date columns, with NaN for null or unreadable values. build chooses the kind from
 * the type hint or the first non-null EditRole value, sizes the one vector that kind uses and
 * fills every row through store. update refills a row range in place, clipped to the size build
 * gave. compare orders two rows by their keys, with NaN before any number.
 */
#include "platform/grid/GridColumnKeys.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
// Milliseconds in a day, so a time of day becomes a fraction: noon adds 0.5 to the Julian day.
constexpr double kMsPerDay = 86400000.0;

double dateTimeKey(const QDateTime &dt)
{
    return double(dt.date().toJulianDay()) + dt.time().msecsSinceStartOfDay() / kMsPerDay;
}

// Reads digits [from, from + count) of s; -1 when one is not a digit.
int digits(QStringView s, int from, int count)
{
    // isoKey passes at most four digits, so the value cannot overflow and needs no sign.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (also with "T"), the form the database stores; read by
// hand because a column of them is read whole whenever it is sorted or filtered. NaN when it is not that form.
double isoKey(QStringView s)
{
    // Length and dash positions are checked first, so no later digits call reads past the end of
    // s.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return kNull;
    // A non-digit gives -1 and an invalid QDate; so does an impossible date such as "2026-13-01".
    const QDate date(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    if (!date.isValid())
        return kNull;
    if (s.size() == 10)
        return double(date.toJulianDay());
    // Only length 16 ("YYYY-MM-DD HH:MM") or 19 (with ":SS") pass, with a space or "T" at position
    // 10; "2026-03-01 06:00" gives the day plus 0.25.
    if ((s.size() != 16 && s.size() != 19) || (s[10] != u' ' && s[10] != u'T') || s[13] != u':'
        || (s.size() == 19 && s[16] != u':'))
        return kNull;
    const QTime time(digits(s, 11, 2), digits(s, 14, 2), s.size() == 19 ? digits(s, 17, 2) : 0);
    if (!time.isValid())
        return kNull;
    return double(date.toJulianDay()) + time.msecsSinceStartOfDay() / kMsPerDay;
}
}

GridColumnKeys::Kind GridColumnKeys::kindOfType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        // Bool counts as a number, so true and false sort as 1 and 0.
        return Kind::Number;
    case QMetaType::QDate: case QMetaType::QDateTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

double GridColumnKeys::numberKey(const QVariant &value)
{
    if (value.isNull())
        return kNull;
    bool ok = false;
    double d = value.toDouble(&ok);
    if (!ok && value.typeId() == QMetaType::QString)
        d = QLocale().toDouble(value.toString().trimmed(), &ok);
    return ok ? d : kNull;
}

double GridColumnKeys::dateKey(const QVariant &value)
{
    if (value.isNull())
        return kNull;
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? double(value.toDate().toJulianDay()) : kNull;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? dateTimeKey(value.toDateTime()) : kNull;
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return kNull;
    // The database stores ISO text; people may also type the locale's short date or M/D/YYYY.
    if (const double key = isoKey(s); !std::isnan(key))
        return key;
    // Only the locale's short date and M/d/yyyy are tried here, both without a time; anything else
    // is NaN.
    for (const QString &format : {QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("M/d/yyyy")}) {
        const QDate d = QDate::fromString(s, format);
        if (d.isValid())
            return double(d.toJulianDay());
    }
    return kNull;
}

void GridColumnKeys::build(const QAbstractItemModel &model, int column, int typeHint)
{
    const int rows = model.rowCount();
    if (typeHint != 0) {
        // A hint fixes the kind even when some values are of another type; those that do not read
        // become NaN.
        m_kind = kindOfType(typeHint);
    } else {
        m_kind = Kind::Text;
        // Without a hint, a column whose values are all null stays Text.
        for (int r = 0; r < rows; ++r) {
            const QVariant v = model.index(r, column).data(Qt::EditRole);
            if (!v.isNull()) {
                m_kind = kindOfType(v.typeId());
                break;
            }
        }
    }
    // Both vectors are cleared so size() sees only the one the new kind uses.
    m_text.clear();
    m_number.clear();
    if (m_kind == Kind::Text)
        m_text.resize(size_t(rows));
    else
        m_number.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        store(model, column, r);
}

void GridColumnKeys::update(const QAbstractItemModel &model, int column, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow && r < size(); ++r)
        store(model, column, r);
}

void GridColumnKeys::store(const QAbstractItemModel &model, int column, int row)
{
    const QVariant v = model.index(row, column).data(Qt::EditRole);
    switch (m_kind) {
    // Folding the case makes text comparison ignore case; the comparison itself is by UTF-16 code
    // units.
    case Kind::Text: m_text[size_t(row)] = v.toString().toCaseFolded(); break;
    case Kind::Number: m_number[size_t(row)] = numberKey(v); break;
    case Kind::Date: m_number[size_t(row)] = dateKey(v); break;
    }
}

int GridColumnKeys::compare(int a, int b) const
{
    if (m_kind == Kind::Text)
        return m_text[size_t(a)].compare(m_text[size_t(b)]);
    const double x = m_number[size_t(a)], y = m_number[size_t(b)];
    const bool nx = std::isnan(x), ny = std::isnan(y);
    // Two NaNs compare equal, and a NaN sorts before any number: with only x NaN, int(ny) -
    // int(nx) is -1, so the result is -1.
    if (nx || ny)
        return int(ny) - int(nx) == 0 ? 0 : (nx ? -1 : 1);
    return x < y ? -1 : (x > y ? 1 : 0);
}
