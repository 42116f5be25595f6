/*
 * Rewrites Access (Jet) SQL text so SQLite can run it, and installs the Jet functions that the
 * rewritten text calls. rewrite scans the text once from left to right: quoted runs are copied
 * unchanged, #date# literals become quoted ISO text, true and false become -1 and 0, and calls to
 * Left and Right are renamed JetLeft and JetRight. registerFunctions installs those Jet-named
 * scalar functions on one connection. Rewritten text that calls JetLeft, Mid, Nz and the rest only
 * runs on a handle where registerFunctions has already been called.
 */
#include "platform/db/AccessSql.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace AccessSql {

namespace {

// #M/D/YYYY[ H:MM[:SS] [AM|PM]]#; Access reads a literal month first whatever the locale.
QString dateLiteral(const QString &inside, bool *ok)
{
    // Month, day, a year of two to four digits, and an optional time with optional seconds and
    // AM/PM. A missing time reads as midnight.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(inside);
    *ok = false;
    if (!m.hasMatch())
        return QString();
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 30: 29 becomes 2029 and 99 becomes 1999.
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(7).toUpper();
    // 12-hour clock: "1:05 PM" becomes 13:05 and "12:30 AM" becomes 00:30. A time with no AM/PM is
    // taken as 24-hour.
    if (half == QLatin1String("PM") && hour < 12)
        hour += 12;
    if (half == QLatin1String("AM") && hour == 12)
        hour = 0;
    const QDateTime value(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
                          QTime(hour, m.captured(5).toInt(), m.captured(6).toInt()));
    // An impossible date such as 2/30 fails here, and the caller then copies the # as plain text.
    if (!value.isValid())
        return QString();
    *ok = true;
    // Quoted in the same yyyy-MM-dd HH:mm:ss form that dateArg and Now use, so date text compares
    // in order as strings.
    return QLatin1Char('\'') + value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

// End of a quoted run starting at `i` (the opening character), past the closing one; doubled quotes stay inside.
qsizetype skipQuoted(const QString &sql, qsizetype i)
{
    const QChar open = sql.at(i);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype j = i + 1;
    while (j < sql.size()) {
        if (sql.at(j) == close) {
            // A doubled quote such as 'it''s' stays inside the run. Brackets do not double, so a
            // "]" always ends a bracketed name.
            if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unclosed quote runs to the end of the text, so rewrite copies the rest unchanged.
    return j;
}

// Digits count as word characters, so numbers are copied whole as words, and true or false inside
// a longer name is left alone.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// `word` is the name `name` called as a function: the next character after blanks is "(".
bool isCallOf(const QString &sql, qsizetype end, QStringView word, const char *name)
{
    if (word.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
        return false;
    while (end < sql.size() && sql.at(end).isSpace())
        ++end;
    // Blanks may stand between the name and the parenthesis, so "Left (x, 2)" counts as a call
    // while "LEFT JOIN" does not.
    return end < sql.size() && sql.at(end) == QLatin1Char('(');
}

}  // namespace

QString rewrite(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        // Strings and quoted names are copied unchanged, so a # or the word true inside them is
        // never rewritten.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const qsizetype end = skipQuoted(sql, i);
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
            bool ok = false;
            // indexOf returns -1 when there is no closing #, and a found one is always at least 1,
            // so the test close > 0 tells the two apart.
            const QString literal = close > 0 ? dateLiteral(sql.mid(i + 1, close - i - 1), &ok) : QString();
            if (ok) {
                out += literal;
                i = close + 1;
            } else {
                // When the text is not a date, only this # is copied and the scan goes on just
                // after it, so a later # can still open a literal.
                out += c;
                ++i;
            }
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && isWordChar(sql.at(end)))
                ++end;
            const QStringView word = QStringView(sql).mid(i, end - i);
            // Word comparisons ignore case, so TRUE, True and true all become -1.
            if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                out += QLatin1String("-1");
            else if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                out += QLatin1Char('0');
            else if (isCallOf(sql, end, word, "Left") || isCallOf(sql, end, word, "Right"))
                out += QLatin1String("Jet") + word.toString();   // LEFT and RIGHT are join keywords to SQLite
            else
                out += word;
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

namespace {

QString textArg(sqlite3_value *v)
{
    // Text is fetched before its byte count, as SQLite expects, and the byte count is halved to
    // give UTF-16 units. A null pointer gives an empty string.
    const auto *text = reinterpret_cast<const char16_t *>(sqlite3_value_text16(v));
    return text ? QString::fromUtf16(text, sqlite3_value_bytes16(v) / 2) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, because the QString is destroyed on return.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// The functions share one shape: null in, null out (as Jet does), except IIf and Nz.
#define NULL_IN_NULL_OUT      \
    if (anyNull(argc, argv)) { \
        sqlite3_result_null(ctx); \
        return;               \
    }

void fnLeft(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    resultText(ctx, textArg(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    resultText(ctx, textArg(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    const QString s = textArg(argv[0]);
    // Jet counts from 1. A start below 1 is treated as 1, so Mid('abcdef', 2, 3) gives "bcd", and
    // a negative length gives an empty string.
    const int start = qMax(1, sqlite3_value_int(argv[1])) - 1;
    resultText(ctx, argc > 2 ? s.mid(start, qMax(0, sqlite3_value_int(argv[2]))) : s.mid(start));
}

void fnLen(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    sqlite3_result_int(ctx, int(textArg(argv[0]).size()));
}

void fnInStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    // InStr([start,] text, part): 1-based, 0 when not found, without regard to case (Access compares text so).
    const int start = argc == 3 ? qMax(1, sqlite3_value_int(argv[0])) : 1;
    const QString text = textArg(argv[argc == 3 ? 1 : 0]);
    const QString part = textArg(argv[argc == 3 ? 2 : 1]);
    sqlite3_result_int(ctx, int(text.indexOf(part, start - 1, Qt::CaseInsensitive) + 1));
}

void fnUCase(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    resultText(ctx, textArg(argv[0]).toUpper());
}

void fnLCase(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    resultText(ctx, textArg(argv[0]).toLower());
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Local time, as text. Registered as not deterministic so SQLite calls it again rather than
    // reusing one value.
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QDate dateArg(sqlite3_value *v)
{
    const QString s = textArg(v).trimmed();
    // Only the first ten characters are read, matching the form the date literals and Now write.
    // Any other text gives an invalid date, and the date functions then return null.
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

template <int Part>
void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    const QDate date = dateArg(argv[0]);
    if (!date.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    // Part 0 gives the year, 1 the month and 2 the day, chosen at compile time for each registered
    // function.
    sqlite3_result_int(ctx, Part == 0 ? date.year() : Part == 1 ? date.month() : date.day());
}

void fnIIf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Not null-in-null-out: a null or zero condition picks the third argument. Text that does not
    // read as a number converts to 0.0 and also counts as false.
    const bool condition = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    sqlite3_result_value(ctx, argv[condition ? 1 : 2]);
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Null is replaced by the second argument, or by 0 when only one is given.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

void fnVal(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    // Val reads the leading number and ignores the rest ("12ab" is 12, "ab" is 0).
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(textArg(argv[0]));
    sqlite3_result_double(ctx, m.hasMatch() ? m.captured(1).toDouble() : 0.0);
}

void fnCStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    resultText(ctx, textArg(argv[0]));
}

void fnCLng(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    sqlite3_result_int64(ctx, sqlite3_int64(std::nearbyint(sqlite3_value_double(argv[0]))));   // halves to even
}

void fnCDbl(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    NULL_IN_NULL_OUT
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

struct Function
{
    const char *name;
    int argc;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

// Mid, InStr and Nz appear twice with different argument counts, and SQLite picks the entry by the
// number of arguments in the call. The JetLeft and JetRight names match what rewrite writes for
// Left and Right.
const Function functions[] = {
    {"JetLeft", 2, fnLeft, true}, {"JetRight", 2, fnRight, true},   {"Mid", 2, fnMid, true},
    {"Mid", 3, fnMid, true},      {"Len", 1, fnLen, true},       {"InStr", 2, fnInStr, true},
    {"InStr", 3, fnInStr, true},  {"UCase", 1, fnUCase, true},   {"LCase", 1, fnLCase, true},
    {"Now", 0, fnNow, false},     {"Year", 1, fnDatePart<0>, true}, {"Month", 1, fnDatePart<1>, true},
    {"Day", 1, fnDatePart<2>, true}, {"IIf", 3, fnIIf, true},    {"Nz", 1, fnNz, true},
    {"Nz", 2, fnNz, true},        {"Val", 1, fnVal, true},       {"CStr", 1, fnCStr, true},
    {"CInt", 1, fnCLng, true},    {"CLng", 1, fnCLng, true},     {"CDbl", 1, fnCDbl, true},
};

}  // namespace

bool registerFunctions(sqlite3 *handle)
{
    bool ok = true;
    for (const Function &f : functions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The call comes before && ok, so every remaining function is still registered after a
        // failure. The result is false if any registration failed.
        ok = sqlite3_create_function(handle, f.name, f.argc, flags, nullptr, f.fn, nullptr, nullptr) == SQLITE_OK
            && ok;
    }
    return ok;
}

}  // namespace AccessSql
