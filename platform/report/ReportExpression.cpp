/*
 * Turns the text of report memos into output. split_memo_text cuts a memo into literal text and
 * bracketed expressions, and ReportExpression::parse tells a dataset field from a system variable
 * such as the page number. format_report_value then prints a value by its ValueFormat: number
 * specs or pictures, date pictures translated into Qt's date format, or a pair of names for yes
 * and no; anything it cannot format falls back to plain text.
 */
#include "platform/report/ReportExpression.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

ReportExpression ReportExpression::parse(const QString &text)
{
    ReportExpression e;
    QString t = text.trimmed();
    // Angle brackets around the whole expression are dropped, so "<Orders."Total">" is read as
    // Orders."Total".
    if (t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>')))
        t = t.mid(1, t.size() - 2).trimmed();
    // A dataset name without quotes or brackets, a dot, then the field name in double quotes;
    // spaces around the dot are allowed.
    static const QRegularExpression field(QStringLiteral(R"re(^([^"<>\[\]]+?)\s*\.\s*"([^"]+)"$)re"));
    const auto match = field.match(t);
    if (match.hasMatch()) {
        e.kind = DataField;
        e.dataSet = match.captured(1).trimmed();
        e.field = match.captured(2);
        return e;
    }
    // System variables are matched without case, with or without a trailing "#"; any other text
    // keeps the kind of a default-constructed expression.
    const QString name = t.toLower();
    if (name == QLatin1String("date")) e.kind = Date;
    else if (name == QLatin1String("time")) e.kind = Time;
    else if (name == QLatin1String("now")) e.kind = Now;
    else if (name == QLatin1String("page") || name == QLatin1String("page#")) e.kind = Page;
    else if (name == QLatin1String("totalpages") || name == QLatin1String("totalpages#")) e.kind = TotalPages;
    else if (name == QLatin1String("line") || name == QLatin1String("line#")) e.kind = Line;
    return e;
}

QList<MemoSegment> split_memo_text(const QString &text, const QString &open, const QString &close)
{
    QList<MemoSegment> parts;
    qsizetype at = 0;
    // With open "[" and close "]", "Sum: [Total] EUR" gives the literal "Sum: ", the expression
    // "Total" and the literal " EUR"; an empty text gives no parts.
    while (at < text.size()) {
        const qsizetype start = text.indexOf(open, at);
        // The close marker is searched after the open marker, so one character serving as both is
        // not matched against itself.
        const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + open.size());
        // An opener without a closer, and everything after it, stays literal text.
        if (start < 0 || end < 0) {
            parts.append({false, text.mid(at), {}});
            break;
        }
        if (start > at)
            parts.append({false, text.mid(at, start - at), {}});
        const QString inner = text.mid(start + open.size(), end - start - open.size());
        parts.append({true, inner, ReportExpression::parse(inner)});
        at = end + close.size();
    }
    return parts;
}

namespace {

QString groupThousands(QString digits, QChar separator)
{
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    // Separators are inserted from the right every three digits: "-1234567" with "," becomes
    // "-1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return negative ? QLatin1Char('-') + digits : digits;
}

// `decimals` digits after the separator, of which trailing zeros beyond `required` are left out.
QString fixed(double value, int decimals, bool thousands, const ValueFormat &f, int required = -1)
{
    QString text = QString::number(value, 'f', decimals);
    QString whole = text, fraction;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        whole = text.left(dot);
        fraction = text.mid(dot + 1);
    }
    // fixed(2.5, 4, ...) with required 2 gives "2.5000", trimmed to "2.50"; a required of -1 keeps
    // every digit.
    while (required >= 0 && fraction.size() > required && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (thousands)
        whole = groupThousands(whole, f.thousandSeparator);
    return fraction.isEmpty() ? whole : whole + f.decimalSeparator + fraction;
}

// "%2.2f", "%d", "%.0n", "%g", "%e" with text around them; or a picture such as "#,##0.00".
QString formatNumber(double value, const ValueFormat &f)
{
    static const QRegularExpression spec(QStringLiteral(R"re(%(-?)(\d*)(?:\.(\d+))?([dfngemx]))re"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The first spec found is used and the text around it is kept: "%2.2f kg" for 3.14159 gives
    // "3.14 kg". The width is matched but not used.
    const auto m = spec.match(f.format);
    if (m.hasMatch()) {
        const QChar type = m.captured(4).at(0).toLower();
        const int precision = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
        QString body;
        switch (type.unicode()) {
        // The precision pads whole numbers with zeros: "%.3d" for 7 gives "007".
        case 'd': body = QString::number(qint64(std::llround(value))).rightJustified(std::max(precision, 0), QLatin1Char('0')); break;
        case 'x': body = QString::number(qint64(std::llround(value)), 16).toUpper(); break;
        case 'f': case 'm': body = fixed(value, precision < 0 ? 2 : precision, false, f); break;
        case 'n': body = fixed(value, precision < 0 ? 2 : precision, true, f); break;
        case 'e': body = QString::number(value, 'E', precision < 0 ? 15 : precision); break;
        default: body = QString::number(value, 'g', precision < 0 ? 15 : precision); break;
        }
        QString result = f.format;
        return result.replace(m.capturedStart(), m.capturedLength(), body);
    }
    // A picture: after the point, "0" is a digit always shown and "#" one shown unless it is a trailing zero;
    // every digit up to the last "0" is shown ("0.00##": two to four decimals).
    const qsizetype dot = f.format.indexOf(QLatin1Char('.'));
    int decimals = 0, required = 0;
    // Decimals are counted from the first "0" or "#" after the point; with no point there are
    // none, so "#,##0" prints whole numbers with separators.
    for (qsizetype i = dot < 0 ? f.format.size() : dot + 1; i < f.format.size(); ++i) {
        const QChar c = f.format.at(i);
        if (c != QLatin1Char('0') && c != QLatin1Char('#'))
            break;
        ++decimals;
        if (c == QLatin1Char('0'))
            required = decimals;
    }
    // A comma anywhere in the picture turns on thousands grouping.
    return fixed(value, decimals, f.format.contains(QLatin1Char(',')), f, required);
}

QString plainText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight is shown as a date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm"));
    // Fifteen significant digits avoid the binary noise of 0.1 + 0.2 showing in the text.
    case QMetaType::Double: case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QDateTime asDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    // Text is tried in these three forms in turn; anything else gives an invalid date-time.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

}  // namespace

bool report_value_is_true(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Number text counts as true when it is not zero ("0.0" is false); other text only when it is
    // "true" or "yes", without case; empty text is false.
    return ok ? number != 0 : (text == QLatin1String("true") || text == QLatin1String("yes"));
}

QString report_date_format(const QString &format)
{
    QString out;
    bool afterHour = false;
    auto literal = [&out](const QString &text) { out += QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
    // Letters are taken in runs of the same letter without case, so "DD" and "dd" are one run of
    // two.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text becomes a Qt literal with apostrophes doubled; an unclosed quote runs to
            // the end of the format.
            const qsizetype end = format.indexOf(format.at(i), i + 1);
            literal(format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1));
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (format.mid(i, 5).toLower() == QLatin1String("am/pm")) {
            out += QLatin1String("AP");
            i += 5;
            continue;
        }
        switch (c.unicode()) {
        case 'y': out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"); break;
        // "ddddd" is the user's short date format, "dddddd" the long one (as the system's settings give them).
        case 'd':
            out += run == 5 ? QLocale().dateFormat(QLocale::ShortFormat)
                   : run > 5 ? QLocale().dateFormat(QLocale::LongFormat)
                             : QString(run, QLatin1Char('d'));
            break;
        // "m" means minutes only right after an hour ("hh:mm" gives "HH:mm"), otherwise month:
        // "dd.mm.yyyy" gives "dd.MM.yyyy". "n" always means minutes.
        case 'm': out += afterHour && run <= 2 ? QString(run, QLatin1Char('m')) : QString(std::min<qsizetype>(run, 4), QLatin1Char('M')); break;
        case 'n': out += QString(std::min<qsizetype>(run, 2), QLatin1Char('m')); break;
        case 'h': out += QString(std::min<qsizetype>(run, 2), QLatin1Char('H')); break;
        case 's': out += QString(std::min<qsizetype>(run, 2), QLatin1Char('s')); break;
        case 'z': out += QStringLiteral("zzz"); break;
        default:
            // Letters with no meaning are quoted so Qt prints them as they are; other characters
            // are copied.
            if (c.isLetter())
                literal(format.mid(i, run));
            else
                out += format.mid(i, run);
        }
        // Only letters change afterHour, so the ":" in "hh:mm" keeps the minutes reading.
        if (c.isLetter())
            afterHour = c == QLatin1Char('h');
        i += run;
    }
    return out;
}

QString format_report_value(const QVariant &value, const ValueFormat &format)
{
    // No value prints nothing, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    switch (format.kind) {
    case ValueFormat::Numeric: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // An empty format or a value that is not a number is printed as plain text.
        return ok && !format.format.isEmpty() ? formatNumber(number, format) : plainText(value);
    }
    case ValueFormat::DateTime: {
        const QDateTime dt = asDateTime(value);
        return dt.isValid() && !format.format.isEmpty() ? dt.toString(report_date_format(format.format)) : plainText(value);
    }
    case ValueFormat::Boolean: {
        const QStringList names = format.format.split(QLatin1Char(','));
        // The format holds the names for false and true, in that order: "No,Yes" prints "Yes" for
        // a true value; any other number of names prints plain text.
        return names.size() == 2 ? names.at(report_value_is_true(value) ? 1 : 0) : plainText(value);
    }
    case ValueFormat::Text: break;
    }
    return plainText(value);
}
