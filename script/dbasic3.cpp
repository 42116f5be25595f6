/*
 * Implements the helpers that the tokenizers, the compiler and the machine share: a routine table
 * that turns function pointers into stable integer ids, case-insensitive key lookup in function
 * lists, number parsing and printing that do not depend on the locale, saturating conversions,
 * line handling for CR-separated text, and Latin-1 file input and output with directory listing.
 * Routine ids come from one function-local table: RoutineId appends to it and RoutineById reads
 * from it. TextToNumber passes its text through ReadPlainNumber to ScanStandardNumber.
 * FormatGeneral tries the heap-free TWholeText path first and only then formats through scientific
 * to_chars output.
 */
#include "script/dbasic3.h"

#include "script/sharedfile.h"
#include "script/textfile.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

// ---- Argument slots and routines --------------------------------------------------------------------------------

void ResetArgSlots()
{
    // Every part of every slot is cleared, because a call writes only the part that matches each
    // argument's kind.
    for (TArgSlot &slot : ArgSlots) {
        slot.n = 0;
        slot.s.clear();
        slot.p = 0;
    }
}

namespace {

std::vector<TRoutine> &RoutineTable()
{
    // As a function-local static, the table is built on first use, so RoutineId works whatever the
    // order of static initialisation.
    static std::vector<TRoutine> table;
    return table;
}

// Searches linearly and returns the index of the first entry that `match` accepts. Otherwise it
// fills a default TRoutine, appends it, and returns the new last index. Nothing here removes
// entries, so an id keeps its meaning for the life of the process.
template <typename Match, typename Fill>
qint32 FindOrAdd(Match match, Fill fill)
{
    std::vector<TRoutine> &table = RoutineTable();
    for (size_t k = 0; k < table.size(); ++k)
        if (match(table[k]))
            return qint32(k);
    TRoutine r;
    fill(r);
    // push_back may reallocate, so a pointer from RoutineById stays valid only until a new routine
    // is registered.
    table.push_back(r);
    return qint32(table.size() - 1);
}

}  // namespace

qint32 RoutineId(TNumRoutine f)
{
    // The match tests the kind as well as the pointer, because the three pointer members of a
    // TRoutine are separate fields.
    return FindOrAdd([f](const TRoutine &r) { return r.kind == akNumber && r.num == f; },
                     [f](TRoutine &r) { r.kind = akNumber; r.num = f; });
}

qint32 RoutineId(TStrRoutine f)
{
    return FindOrAdd([f](const TRoutine &r) { return r.kind == akString && r.str == f; },
                     [f](TRoutine &r) { r.kind = akString; r.str = f; });
}

qint32 RoutineId(TPtrRoutine f)
{
    return FindOrAdd([f](const TRoutine &r) { return r.kind == akPointer && r.ptr == f; },
                     [f](TRoutine &r) { r.kind = akPointer; r.ptr = f; });
}

const TRoutine *RoutineById(qint32 id)
{
    const std::vector<TRoutine> &table = RoutineTable();
    // A negative id, or one at or past the table's size, gives nullptr.
    if (id < 0 || size_t(id) >= table.size())
        return nullptr;
    return &table[size_t(id)];
}

qsizetype TFuncList::IndexOf(QStringView key) const
{
    for (qsizetype k = 0; k < items.size(); ++k)
        if (key.compare(items.at(k).key, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

// ---- Hash and numbers -------------------------------------------------------------------------------------------

qint32 KeywordHash(QStringView text)
{
    // The sum ignores order: "AB" and "BA" both give 65 + 66 = 131. Equal hashes therefore do not
    // mean equal words.
    qint32 sum = 0;
    for (QChar c : text)
        sum += c.unicode();
    return sum;
}

namespace {

bool IsDigit(QStringView t, qsizetype i)
{
    // The bound check is done here, so callers may probe one past the end.
    return i < t.size() && t[i] >= u'0' && t[i] <= u'9';
}

qsizetype SkipDigits(QStringView t, qsizetype i)
{
    while (IsDigit(t, i))
        ++i;
    return i;
}

// Reads the longest number in standard notation at the start of `t`; answers how many characters it took
// (0 when there is none, and then `value` is 0).
qsizetype ScanStandardNumber(QStringView t, double &value)
{
    // Zeroed first, so every early return leaves 0.
    value = 0;
    qsizetype i = 0;
    // Only blanks are skipped; a tab ends the scan with nothing read.
    while (i < t.size() && t[i] == u' ')
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    // `start` lies after the sign, so digitsText holds neither spaces nor sign; the sign is
    // applied at the end.
    const qsizetype start = i;
    i = SkipDigits(t, i);
    qsizetype digits = i - start;
    // The point is consumed only when some digit stands on either side of it: "5." takes two
    // characters and ".5" reads 0.5, but a lone "." gives 0.
    if (i < t.size() && t[i] == u'.') {
        const qsizetype fractionEnd = SkipDigits(t, i + 1);
        digits += fractionEnd - i - 1;
        if (digits > 0)
            i = fractionEnd;
    }
    if (digits == 0)
        return 0;
    bool negativeExponent = false;
    // The exponent is taken only if a digit follows it. "1e" and "1e+" stop before the 'e', so
    // ReadPlainNumber reports them as incomplete.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) {
            negativeExponent = t[j] == u'-';
            ++j;
        }
        if (IsDigit(t, j))
            i = SkipDigits(t, j);
    }
    // For example, "  -42" gives start 3 and digitsText "42". The fast path yields -42 and returns
    // 5, the count that includes the spaces and the sign.
    const QStringView digitsText = t.sliced(start, i - start);
    // Whole numbers of up to 15 digits are exact in a double: added up directly (most numbers of a program).
    if (digitsText.size() <= 15 && digits == digitsText.size()) {
        qint64 whole = 0;
        for (QChar c : digitsText)
            whole = whole * 10 + (c.unicode() - '0');
        value = negative ? -double(whole) : double(whole);
        return i;
    }
    // The characters read are all ASCII: narrowed in place, without a heap copy for numbers of usual length.
    char small[64];
    QByteArray large;
    const char *text = small;
    // Texts of up to 64 characters go into the stack buffer; longer ones go through a Latin-1
    // copy.
    if (digitsText.size() <= qsizetype(sizeof small)) {
        for (qsizetype k = 0; k < digitsText.size(); ++k)
            small[k] = char(digitsText[k].unicode());
    } else {
        large = digitsText.toLatin1();
        text = large.constData();
    }
    const auto [end, error] = std::from_chars(text, text + digitsText.size(), value);
    Q_UNUSED(end);
    // On out of range the result is set here. A negative exponent or a leading "0" or "." counts
    // as underflow ("1e-400" gives 0); anything else counts as overflow ("1e400" gives infinity).
    if (error == std::errc::result_out_of_range) {
        const bool tiny = negativeExponent || text[0] == '0' || text[0] == '.';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (negative)
        value = -value;
    return i;
}

}  // namespace

bool ReadShortWhole(QStringView text, double &value)
{
    // Only '-' is accepted; '+', spaces, a point or an exponent make this answer false and leave
    // the text to ReadPlainNumber.
    const bool negative = !text.isEmpty() && text.front() == u'-';
    const QStringView digits = negative ? text.sliced(1) : text;
    if (digits.isEmpty() || digits.size() > 15)
        return false;
    qint64 whole = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        whole = whole * 10 + (c.unicode() - '0');
    }
    value = negative ? -double(whole) : double(whole);
    return true;
}

double ReadPlainNumber(QStringView text, bool &valid)
{
    double value = 0;
    const qsizetype taken = ScanStandardNumber(text, value);
    // Every character must be read and the value must be finite: "12abc" gives 12, "1 " gives 1
    // and "1e400" gives infinity, each with valid false.
    valid = taken > 0 && taken == text.size() && std::isfinite(value);
    return value;
}

QChar LocaleDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // A locale with no separator text falls back to '.'.
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

double TextToNumber(QStringView text, bool &valid)
{
    const QChar separator = LocaleDecimalSeparator();
    // A copy is made only when the locale separator differs from '.' and occurs in the text. The
    // existing dots are kept, so under a ',' locale both "1,5" and "1.5" read 1.5.
    if (separator == u'.' || !text.contains(separator))
        return ReadPlainNumber(text, valid);
    QString copy = text.toString();
    copy.replace(separator, u'.');
    return ReadPlainNumber(copy, valid);
}

QString FormatGeneral(double x, int digits, QChar separator)
{
    // Special values are spelled in upper case, with the sign only on -INF.
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (x == 0)
        return QStringLiteral("0");
    // A whole number of at most `digits` digits is written as it is: the general format gives just its digits.
    if (TWholeText whole; whole.Set(x, digits))
        return whole.view().toString();
    // "d.ddd...e+XX": the significant digits after rounding, and the decimal exponent.
    char buffer[64];
    // A precision of digits - 1 gives `digits` significant digits after rounding. For 123456.7
    // with 3 digits the text is "1.23e+05", the mantissa "123" and the exponent 5.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                                      digits - 1);
    const std::string_view text(buffer, size_t(result.ptr - buffer));
    const size_t e = text.find('e');
    QString mantissa = QString::fromLatin1(text.data(), 1);
    // Only when there is a fractional part is e greater than 2; with 1 digit the text is like
    // "1e+05" and the mantissa is just "1".
    if (e > 2)
        mantissa += QString::fromLatin1(text.data() + 2, qsizetype(e - 2));
    int exponent = 0;
    // from_chars does not accept a leading '+', so that sign is skipped, while a '-' is left for
    // it to read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // Trailing zeros go, so "1.50e+00" leaves the mantissa "15".
    while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
        mantissa.chop(1);

    QString out = x < 0 ? QStringLiteral("-") : QString();
    // 123456.7 with 3 digits has exponent 5 ≥ 3 and gives "1.23E5". 0.00001234 has exponent -5 and
    // stays fixed: "0" + separator + "0000" + "1234".
    if (exponent >= digits || exponent < -5) {
        out += mantissa.at(0);
        if (mantissa.size() > 1)
            out += separator + mantissa.mid(1);
        return out + u'E' + QString::number(exponent);
    }
    if (exponent < 0)
        return out + u'0' + separator + QString(-exponent - 1, u'0') + mantissa;
    // The mantissa is padded with zeros up to the integer part: 1230.4 with 4 digits gives
    // mantissa "123", exponent 3, and then "1230".
    if (mantissa.size() <= exponent + 1)
        return out + mantissa + QString(exponent + 1 - mantissa.size(), u'0');
    // 12.5 gives mantissa "125" and exponent 1, split into "12", the separator and "5".
    return out + mantissa.left(exponent + 1) + separator + mantissa.mid(exponent + 1);
}

bool TWholeText::Set(double x, int digits)
{
    static constexpr double Powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
                                        1e15};
    // NaN fails because every comparison with it is false; infinity fails the magnitude test; and
    // |x| < 10^digits keeps the value at `digits` digits at most.
    if (!(digits >= 1 && digits <= 15 && std::fabs(x) < Powers[digits] && x == std::trunc(x)))
        return false;
    char digitsText[24];
    // The cast is exact because |x| < 1e15. The ASCII output, a '-' included, is widened to
    // char16_t by std::copy, and 24 cells hold a sign and 15 digits.
    const auto end = std::to_chars(digitsText, digitsText + sizeof digitsText, qint64(x)).ptr;
    size = end - digitsText;
    std::copy(digitsText, end, text);
    return true;
}

QString NumberToText(double x)
{
    return FormatGeneral(x, 15, u'.');
}

double RoundEven(double x)
{
    return std::nearbyint(x);   // the default rounding mode takes halves to the even neighbour
}

qint64 SaturateInt64(double x)
{
    if (std::isnan(x))
        return 0;
    // As a double this bound rounds to 2^63, so every value too large for qint64 is caught before
    // the cast; smaller values are cast, truncating toward zero.
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(x);
}

qint32 SaturateInt32(double x)
{
    if (std::isnan(x))
        return 0;
    // These bounds are exact in a double: 3e9 gives the qint32 maximum, -1e10 the minimum, and 2.9
    // gives 2.
    if (x >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<qint32>::min();
    return qint32(x);
}

qint32 RoundClamp(double x, qint32 lo, qint32 hi)
{
    // Rounds half to even, then saturates, then bounds: 2.5 gives 2, 3.5 gives 4, and -7.2 with
    // the range 0..10 gives 0.
    return qBound(lo, SaturateInt32(RoundEven(x)), hi);
}

// ---- Lines ------------------------------------------------------------------------------------------------------

qint32 LineOfPosition(QStringView text, qsizetype count)
{
    return 1 + qint32(text.first(qBound(qsizetype(0), count, text.size())).count(u'\r'));
}

qint32 CountTextLines(QStringView text)
{
    // Empty text counts as one line.
    return 1 + qint32(text.count(u'\r'));
}

QString GetTextLine(QStringView text, qint64 n)
{
    // Lines are numbered from 1; n below 1 or empty text gives empty text, just as a line past the
    // end does.
    if (n < 1 || text.isEmpty())
        return {};
    qsizetype start = 0;
    for (qint64 line = 1; line < n; ++line) {
        const qsizetype cr = text.indexOf(u'\r', start);
        if (cr < 0)
            return {};
        start = cr + 1;
        // An LF right after a CR belongs to the separator, so "a\r\nb\rc" with n = 2 gives "b".
        if (start < text.size() && text[start] == u'\n')
            ++start;
    }
    const qsizetype end = text.indexOf(u'\r', start);
    return text.sliced(start, (end < 0 ? text.size() : end) - start).toString();
}

// ---- Files ------------------------------------------------------------------------------------------------------

bool ReadTextFile(const QString &fileName, QString &text)
{
    QByteArray bytes;
    if (!scripttext::read(fileName, 99'000'000, &bytes))
        return false;
    // The text ends at the first NUL byte. Each remaining byte becomes one character, so every
    // byte value reads back as a character.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    text = QString::fromLatin1(bytes);
    return true;
}

bool WriteTextFile(const QString &fileName, const QString &text)
{
    // Characters above U+00FF have no Latin-1 byte and are not written as they are.
    return WriteSharedFile(fileName, text.toLatin1());
}

QString FindFiles(const QString &folder, const QString &mask, bool directories)
{
    if (folder.isEmpty())
        return {};
    // Backslashes become forward slashes so that folders written in Windows style work with QDir.
    QDir dir(QString(folder).replace(u'\\', u'/'));
    // "*.*" means every name, also those without a dot.
    dir.setNameFilters({mask == QLatin1String("*.*") ? QStringLiteral("*") : mask});
    // Directory mode lists folders and files without "." and ".." and leaves out hidden entries;
    // file mode lists only files, hidden and system ones included.
    dir.setFilter(directories ? QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot
                              : QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Unsorted);
    // The names come unsorted, in whatever order the filesystem gives. They are joined with CR LF,
    // which CountTextLines and GetTextLine split again. No match gives empty text, which still
    // counts as one line.
    return dir.entryList().join(QStringLiteral("\r\n"));
}
