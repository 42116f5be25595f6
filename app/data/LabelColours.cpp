/*
 * Decides a gage label's colour and text from its due date, its frequency and today. A due date
 * not after today gives the silver LabelColorNone style and the not-due text. A frequency meaning
 * never due gives red LabelColor0 and "0". Otherwise the due year's offset from the start year,
 * taken modulo the cycle length, picks one of the year colours. text_colour_on then picks black or
 * white text for the resulting background.
 */
#include "app/data/LabelColours.h"

#include "platform/db/Field.h"

#include <cmath>

namespace LabelColours {

namespace {

double linear(double channel)
{
    // Turns a gamma-encoded channel in 0..1 into linear light, the form the relative luminance
    // weights below apply to.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

bool never_due(const QVariant &frequency)
{
    // Null, blank text or a number equal to 0 all count as never due; a text that is not a number
    // also converts to 0.0 and so counts here too.
    return frequency.isNull() || frequency.toString().trimmed().isEmpty() || frequency.toDouble() == 0.0;
}

bool due_after(const QDate &dueDate, const QDate &today)
{
    return dueDate.isValid() && dueDate > today;
}

}  // namespace

int cycle_length(const QColor &year1, const QColor &year5)
{
    return year1 != year5 ? 5 : 4;
}

int start_year_from_text(QString &text)
{
    if (text.isEmpty())
        text = QStringLiteral("2011");
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < 2011 || year > 2050)
        return 2011;
    return year;
}

Style label_style(const QDate &dueDate, const QVariant &frequency, const QDate &today, int startYear, int cycleLength)
{
    if (!due_after(dueDate, today))
        return LabelColorNone;
    if (never_due(frequency))
        return LabelColor0;
    // Example: start 2011, cycle 4, due 2026 gives k = 15 and 15 % 4 = 3, so LabelColorYear1 + 3,
    // the fourth year colour; due 2010 gives k = -1 and NoStyle.
    int k = dueDate.year() - startYear;
    if (k < 0)
        return NoStyle;
    // A cycle length of 0 or less falls back to 4, so the modulo never divides by zero.
    const int length = cycleLength > 0 ? cycleLength : 4;
    k %= length;
    return static_cast<Style>(LabelColorYear1 + k);
}

QColor text_colour_on(const QColor &background)
{
    if (!background.isValid())
        return QColor(Qt::black);
    const QColor rgb = background.toRgb();
    const double luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    // Contrast with black is (L + 0.05) / 0.05, with white 1.05 / (L + 0.05); they are equal at L = 0.179.
    return (luminance + 0.05) * (luminance + 0.05) >= 1.05 * 0.05 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor style_colour(Style style, const std::array<QColor, 5> &yearColors)
{
    switch (style) {
    case LabelColor0:
        return QColor(Qt::red);
    case LabelColorNone:
        return QColor(0xC0, 0xC0, 0xC0);
    case NoStyle:
        return QColor();
    default:
        return yearColors.at(static_cast<size_t>(style - LabelColorYear1));
    }
}

namespace {

// The label's text: `whenNotDue` when not due after today, "0" for a gage never due again, else the due year.
QString label_text(const QDate &dueDate, const QVariant &frequency, const QDate &today, const QString &whenNotDue)
{
    if (!due_after(dueDate, today))
        return whenNotDue;
    if (never_due(frequency))
        return QStringLiteral("0");
    return QString::number(dueDate.year());
}

}  // namespace

QString grid_label_text(const QDate &dueDate, const QVariant &frequency, const QDate &today)
{
    return label_text(dueDate, frequency, today, QStringLiteral("N/A"));
}

QString page_label_text(const QDate &dueDate, const QVariant &frequency, const QDate &today)
{
    return label_text(dueDate, frequency, today, QStringLiteral("--"));
}

QString serial_label_text(const QString &serial, const QString &item1Value, const QString &item2Value)
{
    QString text = item1Value.isEmpty() ? serial : item1Value;
    if (!item2Value.isEmpty())
        text += QLatin1Char('-') + item2Value;
    return text;
}

QDate due_date_of(const QVariant &value)
{
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return QDate();
    return Field::toDateTime(value).date();
}

}  // namespace LabelColours
