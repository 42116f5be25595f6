#include "platform/grid/DateText.h"

#include <QDateTime>
#include <QLocale>

namespace DateText {

QString show(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QDate read(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    QDate date = QLocale().toDate(t, QLocale::ShortFormat);
    if (!date.isValid())   // a stored date with a time of day shows in the short date and time form
        date = QLocale().toDateTime(t, QLocale::ShortFormat).date();
    // A two-digit year of the short format reads as 19xx; the editors mean this century.
    if (date.isValid() && date.year() < 1950 && !t.contains(QString::number(date.year())))
        date = date.addYears(100);
    if (date.isValid())
        return date;
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "M/d/yyyy", "d.M.yyyy"}) {
        const QDateTime value = QDateTime::fromString(t, QLatin1String(format));
        if (value.isValid())
            return value.date();
        date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return QDate();
}

}  // namespace DateText
