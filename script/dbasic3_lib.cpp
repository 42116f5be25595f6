// The 58 built-ins every script can call. A built-in of k parameters finds its j-th argument in slot k - j.

#include "script/dbasic3.h"

#include "script/ScriptUi.h"

#include <QRandomGenerator>
#include <QThread>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

double A1() { return ArgSlots[0].n; }   // the argument of a one-parameter built-in
const QString &S(int slot) { return ArgSlots[slot].s; }
// Saturating and truncating toward zero: 3.9 gives 3, -3.9 gives -3, NaN gives 0.
qint64 Trunc(int slot) { return SaturateInt64(ArgSlots[slot].n); }
// Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF gives -1 and higher bits are lost.
double PointerAsNumber(TPointer p) { return double(qint32(quint32(p))); }

// ---- Mathematics ----
double Abs() { return std::fabs(A1()); }
double Ln() { return std::log(A1()); }
double Tan() { return std::tan(A1()); }
// generateDouble lies in [0, 1), so rnd(10) lies in [0, 10).
double RndTimes() { return QRandomGenerator::global()->generateDouble() * A1(); }
double Cos() { return std::cos(A1()); }
double Fix() { return std::trunc(A1()); }
// NaN gives 0, since both comparisons fail.
double Sgn() { return A1() > 0 ? 1 : A1() < 0 ? -1 : 0; }
double Sin() { return std::sin(A1()); }
double Int() { return std::floor(A1()); }
double Exp() { return std::exp(A1()); }
double Sqr() { return std::sqrt(A1()); }
double Log2() { return std::log2(A1()); }
// The sign is kept: -2.75 gives -0.75.
double Frac() { return A1() - std::trunc(A1()); }
double Atan() { return std::atan(A1()); }
double Acos() { return std::acos(A1()); }
double Asin() { return std::asin(A1()); }
double Tanh() { return std::tanh(A1()); }
double Cosh() { return std::cosh(A1()); }
double Sinh() { return std::sinh(A1()); }
double Log10() { return std::log10(A1()); }
double Atanh() { return std::atanh(A1()); }
double Acosh() { return std::acosh(A1()); }
double Asinh() { return std::asinh(A1()); }
double Round() { return RoundEven(A1()); }
double DegToRad() { return A1() * std::numbers::pi / 180; }
double RadToDeg() { return A1() * 180 / std::numbers::pi; }
double Rnd() { return QRandomGenerator::global()->generateDouble(); }
double Atan2() { return std::atan2(ArgSlots[0].n, ArgSlots[1].n); }   // a is x (slot 1), b is y (slot 0)
// The length of the vector made of both arguments; their order does not matter.
double Modulo() { return std::sqrt(ArgSlots[1].n * ArgSlots[1].n + ArgSlots[0].n * ArgSlots[0].n); }
// The first UTF-16 code unit; empty text gives 0.
double Asc() { return S(0).isEmpty() ? 0 : S(0).at(0).unicode(); }
double Len() { return double(S(0).size()); }
double Val()
{
    bool valid = false;
    // The validity is ignored: "12abc" gives 12 and "abc" gives 0. Only '.' is read as a
    // separator, so "1,5" gives 1 in every locale.
    return ReadPlainNumber(S(0), valid);
}
double PntToNum() { return PointerAsNumber(ArgSlots[0].p); }

// ---- Text ----
// ltab$ and rtab$: pads to |width| characters, on the side `padRight` says for a width of 0 or more and on the other
// side for a negative one. A stray huge width must not exhaust memory: the result is never longer than the engine's
// longest text.
QString PaddedText(const QString &text, qint64 width, bool padRight)
{
    // The magnitude is taken in unsigned arithmetic, so negating the most negative width cannot
    // overflow.
    const quint64 magnitude = width < 0 ? 0 - quint64(width) : quint64(width);
    // The cap takes the larger of MaxTextLength and the text's own length, so a text already
    // longer is returned unchanged rather than cut.
    const qsizetype target = qsizetype(qMin<quint64>(magnitude, quint64(qMax(MaxTextLength, text.size()))));
    if (text.size() >= target)
        return text;
    const QString blanks(target - text.size(), u' ');
    // ltab$("ab", 5) gives "ab   " and ltab$("ab", -5) gives "   ab"; rtab$ does the reverse.
    return padRight == (width >= 0) ? text + blanks : blanks + text;
}

void LCase(QString &r)
{
    r = S(0);
    // Only ASCII letters change; accented letters stay as they are.
    for (QChar &c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
}
void UCase(QString &r)
{
    r = S(0);
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
}
void LTrim(QString &r)
{
    const QString &a = S(0);
    qsizetype i = 0;
    // Every code unit up to 32 is trimmed, the space and the control characters alike.
    while (i < a.size() && a.at(i).unicode() <= 32)
        ++i;
    r = a.mid(i);
}
void RTrim(QString &r)
{
    const QString &a = S(0);
    qsizetype n = a.size();
    while (n > 0 && a.at(n - 1).unicode() <= 32)
        --n;
    r = a.left(n);
}
// Only the low 16 bits count: chr$(65) and chr$(65601) both give "A", and -1 gives U+FFFF.
void Chr(QString &r) { r = QChar(char16_t(quint64(Trunc(0)) & 0xFFFF)); }
// A negative value appears in two's complement: hex$(-1) gives sixteen F's. Short results are
// padded to two digits, so hex$(10) gives "0A".
void Hex(QString &r) { r = QString::number(quint64(Trunc(0)), 16).toUpper().rightJustified(2, u'0'); }
// Unlike NumberToText, str$ uses the locale's separator: 1.5 gives "1,5" under a ',' locale.
void Str(QString &r) { r = FormatGeneral(A1(), 15, LocaleDecimalSeparator()); }
void Mid2(QString &r)
{
    const QString &a = S(1);
    // The start is 1-based and values below 1 count as 1: mid$("hello", 2) gives "ello".
    const qint64 start = qMax<qint64>(Trunc(0), 1) - 1;
    r = start >= a.size() ? QString() : a.mid(start);
}
void LTab(QString &r) { r = PaddedText(S(1), Trunc(0), true); }
void RTab(QString &r) { r = PaddedText(S(1), Trunc(0), false); }
// A negative count reads as 0 and gives empty text.
void Left(QString &r) { r = S(1).left(qMax<qint64>(Trunc(0), 0)); }
void Right(QString &r) { r = S(1).right(qMax<qint64>(Trunc(0), 0)); }
void Mid3(QString &r)
{
    const QString &a = S(2);
    // mid$("hello", 2, 3) gives start index 1 and count 3, so "ell". The count is clipped to what
    // remains after the start.
    const qint64 start = qMax<qint64>(Trunc(1), 1) - 1;
    const qint64 count = Trunc(0);
    if (count < 1 || start >= a.size())
        r.clear();
    else
        r = a.mid(start, qMin<qint64>(count, a.size() - start));
}

// ---- Miscellaneous ----
double Count() { return CountTextLines(S(0)); }
void Item(QString &r) { r = GetTextLine(S(1), RoundClamp(ArgSlots[0].n, 0, 1'000'000'000)); }
void OpenText(QString &r)
{
    // On failure the result is the text "ERROR" in place of the file's contents.
    if (!ReadTextFile(S(0), r))
        r = QStringLiteral("ERROR");
}
void SaveText(QString &r)
{
    // savetext$(name, text): the name is the first argument (slot 1) and the text the second (slot
    // 0). Empty text means success.
    if (WriteTextFile(S(1), S(0)))
        r.clear();
    else
        r = QStringLiteral("ERROR");
}
void CopyText(QString &r)
{
    ScriptUi().SetClipboardText(S(0));
    r.clear();
}
void PasteText(QString &r) { r = ScriptUi().ClipboardText(); }
void FindFile(QString &r) { r = FindFiles(S(0), S(1), false); }
void FindDir(QString &r) { r = FindFiles(S(0), S(1), true); }
double Message()
{
    ScriptUi().ShowMessage(S(0));
    return 0;
}
double Pause()
{
    // A negative duration does not wait; a huge one is bounded by the saturating conversion.
    const qint32 ms = RoundClamp(A1() * 1000, 0, std::numeric_limits<qint32>::max());
    if (ms > 0)
        QThread::msleep(ulong(ms));
    return 0;
}
double Number() { return PointerAsNumber(ArgSlots[0].p); }
// Rounded half to even and saturated, then reinterpreted as unsigned: pointer#(-1) sets every bit,
// and number reads that back as -1.
TPointer Pointer() { return TPointer(SaturateInt64(RoundEven(A1()))); }

}  // namespace

void RegisterMathFunctions(TFuncList &fl)
{
    // The array order is the order of the list. The two rnd keys differ only in their signature
    // letters, so the number of arguments selects the routine.
    const std::pair<const char *, TNumRoutine> keys[] = {
        {"abs@n", Abs}, {"ln@n", Ln}, {"tan@n", Tan}, {"rnd@n", RndTimes}, {"cos@n", Cos}, {"fix@n", Fix},
        {"sgn@n", Sgn}, {"sin@n", Sin}, {"int@n", Int}, {"exp@n", Exp}, {"sqr@n", Sqr}, {"log2@n", Log2},
        {"frac@n", Frac}, {"atan@n", Atan}, {"acos@n", Acos}, {"asin@n", Asin}, {"tanh@n", Tanh}, {"cosh@n", Cosh},
        {"sinh@n", Sinh}, {"log10@n", Log10}, {"atanh@n", Atanh}, {"acosh@n", Acosh}, {"asinh@n", Asinh},
        {"round@n", Round}, {"degtorad@n", DegToRad}, {"radtodeg@n", RadToDeg}, {"rnd@", Rnd},
        {"atan2@nn", Atan2}, {"modulo@nn", Modulo}, {"asc@$", Asc}, {"len@$", Len}, {"val@$", Val},
        {"pnttonum@#", PntToNum}};
    for (const auto &[key, f] : keys)
        fl.Add(QString::fromLatin1(key), f);
}

void RegisterStringFunctions(TFuncList &fl)
{
    const std::pair<const char *, TStrRoutine> keys[] = {
        {"lcase$@$", LCase}, {"ucase$@$", UCase}, {"ltrim$@$", LTrim}, {"rtrim$@$", RTrim}, {"chr$@n", Chr},
        {"hex$@n", Hex}, {"str$@n", Str}, {"mid$@$n", Mid2}, {"ltab$@$n", LTab}, {"rtab$@$n", RTab},
        {"left$@$n", Left}, {"right$@$n", Right}, {"mid$@$nn", Mid3}};
    for (const auto &[key, f] : keys)
        fl.Add(QString::fromLatin1(key), f);
}

void RegisterMiscFunctions(TFuncList &fl)
{
    // The letter after "@" gives each parameter's kind; a "$" before "@" marks a text result, and
    // "#" a pointer result.
    fl.Add(QStringLiteral("count@$"), Count);
    fl.Add(QStringLiteral("item$@$n"), Item);
    fl.Add(QStringLiteral("opentext$@$"), OpenText);
    fl.Add(QStringLiteral("savetext$@$$"), SaveText);
    fl.Add(QStringLiteral("copytext$@$"), CopyText);
    fl.Add(QStringLiteral("pastetext$@"), PasteText);
    fl.Add(QStringLiteral("findfile$@$$"), FindFile);
    fl.Add(QStringLiteral("finddir$@$$"), FindDir);
    fl.Add(QStringLiteral("message@$"), Message);
    fl.Add(QStringLiteral("pause@n"), Pause);
    fl.Add(QStringLiteral("number@#"), Number);
    fl.Add(QStringLiteral("pointer#@n"), Pointer);
}
