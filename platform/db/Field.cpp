/*
 * Each Field handle forwards its name, type, size, read-only state and current value to its
 * Dataset at its own index, and the typed accessors are built on value() and setValue(). The
 * static conversions read booleans, dates and times from numbers, date values or text, trying
 * fixed formats before the system locale's. displayText turns a value of a given type into the
 * text shown to the user.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"

#include <QLocale>

// Every accessor asks the dataset again at index_, so a Field keeps no value of its own and always
// sees whichever record is current.
QString Field::name() const { return dataset_->fieldName(index_); }
Field::Type Field::type() const { return dataset_->fieldType(index_); }
bool Field::isReadOnly() const { return dataset_->isFieldReadOnly(index_); }
int Field::size() const { return dataset_->fieldSize(index_); }
QVariant Field::value() const { return dataset_->currentValue(index_); }
void Field::setValue(const QVariant &value) { dataset_->setCurrentValue(index_, value); }
bool Field::isNull() const { return value().isNull(); }
void Field::clear() { setValue(QVariant()); }

QString Field::asString() const { return displayText(type(), value()); }
void Field::setAsString(const QString &text) { setValue(text); }
qint64 Field::asInteger() const { return value().toLongLong(); }
void Field::setAsInteger(qint64 value) { setValue(value); }
double Field::asFloat() const { return value().toDouble(); }
void Field::setAsFloat(double value) { setValue(value); }
bool Field::asBoolean() const { return toBoolean(value()); }
// True is written as -1, not 1; toBoolean reads any non-zero number back as true, so both
// round-trip.
void Field::setAsBoolean(bool value) { setValue(value ? -1 : 0); }
QDateTime Field::asDateTime() const { return toDateTime(value()); }
void Field::setAsDateTime(const QDateTime &value) { setValue(value); }

bool Field::toBoolean(const QVariant &value)
{
    if (value.isNull())
        return false;
    // Text is checked first: "true" or "yes" in any case are true, otherwise the text must parse
    // to a non-zero number, so "no" or "abc" parse to 0.0 and read false.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
        return text.toDouble() != 0.0;
    }
    // A non-text value is true when it is a non-zero number or QVariant converts it to true, so
    // 0.5 gives true.
    return value.toDouble() != 0.0 || value.toBool();
}

QDateTime Field::toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    // Only text goes on to parsing; any other type, an integer for one, gives an invalid
    // date-time.
    case QMetaType::QString:
        break;
    default:
        return QDateTime();
    }
    const QString text = value.toString().trimmed();
    // The fixed formats come before the locale, so text written by dateTimeText reads back the
    // same under any locale; a date alone matches the second format and gives midnight.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                               "yyyy-MM-dd HH:mm"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    // Only then the system locale's short date-time format, and failing that its short date at
    // midnight; an invalid date-time comes back when nothing matches.
    const QLocale locale;
    QDateTime parsed = locale.toDateTime(text, locale.dateTimeFormat(QLocale::ShortFormat));
    if (!parsed.isValid())
        parsed = locale.toDate(text, QLocale::ShortFormat).startOfDay();
    return parsed;
}

QTime Field::toTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    case QMetaType::QString:
        break;
    default:
        return QTime();
    }
    const QString text = value.toString().trimmed();
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime parsed = QTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return parsed;
    }
    const QLocale locale;
    for (const QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QTime parsed = locale.toTime(text, format);
        if (parsed.isValid())
            return parsed;
    }
    // A stored date-time text ("1899-12-30 10:30:00", as some databases keep times) gives its time.
    const QDateTime dateTime = toDateTime(value);
    // The length check keeps a plain 10-character date, which toDateTime reads as midnight, from
    // giving a time of 00:00; only text longer than a date counts.
    return dateTime.isValid() && text.size() > 10 ? dateTime.time() : QTime();
}

QString Field::dateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Field::displayText(Type type, const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Group separators are left out, so 12345.5 shows without a thousands mark.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (type) {
    case Date: {
        const QDateTime dt = toDateTime(value);
        // A value that cannot be read as a date shows its raw text, so nothing stored is hidden.
        return dt.isValid() ? locale.toString(dt.date(), QLocale::ShortFormat) : value.toString();
    }
    case Time: {
        const QTime time = toTime(value);
        return time.isValid() ? locale.toString(time, QLocale::ShortFormat) : value.toString();
    }
    case DateTime: {
        const QDateTime dt = toDateTime(value);
        if (!dt.isValid())
            return value.toString();
        return dt.time() == QTime(0, 0) ? locale.toString(dt.date(), QLocale::ShortFormat)
                                        : locale.toString(dt, QLocale::ShortFormat);
    }
    case Boolean:
        return toBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    case Float:
        // Up to 15 significant digits, so 0.1 shows as 0.1 rather than the long tail of its binary
        // value.
        return locale.toString(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}
