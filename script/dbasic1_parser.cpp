#include "script/dbasic1_parser.h"

#include "script/dbasic3.h"


#include <algorithm>
#include <cmath>

namespace {

bool IsBlank(QChar c) { return c.unicode() == 8 || c.unicode() == 9 || c.unicode() == 32; }
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
// An at sign is no name character: it separates a call key's name from its signature.
bool IsNameChar(QChar c) { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'#' || c == u'$'; }

// Only the ASCII letters change: keys and keywords never depend on the user's locale.
char16_t AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 'a' && u <= 'z' ? char16_t(u - 32) : u;
}

// KeywordHash of the upper-cased text, without making it.
qint32 UpperHash(QStringView text)
{
    qint32 sum = 0;
    for (QChar c : text)
        sum += AsciiUpper(c);
    return sum;
}

struct Keyword
{
    const char16_t *text;
    TBasToken kind;
};

// No two keywords share a hash, so one hash and one comparison decide a word.
constexpr Keyword Keywords[] = {
    {u"IF", btkIf}, {u"OR", btkOr}, {u"TO", btkTo}, {u"AND", btkAnd}, {u"END", btkEnd}, {u"MOD", btkMod},
    {u"CLS", btkCls}, {u"REM", btkRem}, {u"FOR", btkFor}, {u"NOT", btkNot}, {u"ELSE", btkElse}, {u"THEN", btkThen},
    {u"GOTO", btkGoto}, {u"EXIT", btkExit}, {u"STEP", btkStep}, {u"NEXT", btkNext}, {u"BREAK", btkBreak},
    {u"ENDIF", btkEndif}, {u"LOCAL", btkLocal}, {u"WHILE", btkWhile}, {u"GOSUB", btkGosub}, {u"UNTIL", btkUntil},
    {u"PRINT", btkPrint}, {u"INPUT", btkInput}, {u"LOCATE", btkLocate}, {u"REPEAT", btkRepeat},
    {u"RETURN", btkReturn}, {u"ENDFUNC", btkEndfunc}, {u"ENDWHILE", btkEndWhile}, {u"CONTINUE", btkContinue},
    {u"FUNCTION", btkFunction},
};

// The keywords by their hash, one look-up per word. The longest keyword has 8 letters.
struct KeywordTable
{
    static constexpr qint32 MaxHash = 8 * 'Z';
    const Keyword *byHash[MaxHash + 1] = {};
    KeywordTable()
    {
        for (const Keyword &k : Keywords)
            byHash[KeywordHash(QStringView(k.text))] = &k;
    }
};

}  // namespace

TBasToken LookupKeyword(QStringView upper)
{
    static const KeywordTable table;
    const qint32 h = KeywordHash(upper);
    const Keyword *k = h >= 0 && h <= KeywordTable::MaxHash ? table.byHash[h] : nullptr;
    return k && upper == QStringView(k->text) ? k->kind : btkIdentifier;
}

namespace {

// The keyword kind of a word in any case, or btkIdentifier. No keyword is longer than 8 letters.
TBasToken LookupWord(QStringView word)
{
    constexpr qsizetype Longest = 8;
    if (word.size() > Longest)
        return btkIdentifier;
    char16_t upper[Longest];
    for (qsizetype k = 0; k < word.size(); ++k)
        upper[k] = AsciiUpper(word[k]);
    return LookupKeyword(QStringView(upper, word.size()));
}

}  // namespace

TBasicParser::TBasicParser()
{
    prog.resize(2001);
}

QString TBasicParser::Currs() const
{
    return CurrView().toString();
}

namespace {

// The value of a number literal as written (".5" reads as "0.5").
double LiteralValue(QStringView text, bool &valid)
{
    double value = 0;
    if (ReadShortWhole(text, value)) {
        valid = true;
        return value;
    }
    return text.startsWith(u'.') ? ReadPlainNumber(QString(u'0' + text.toString()), valid) : ReadPlainNumber(text, valid);
}

}  // namespace

double TBasicParser::Currn() const
{
    const TBasicIstr &t = at(progpc);
    const QStringView text = QStringView(psource).mid(t.pos, t.len);
    if (t.kind != btkNumber && t.kind != btkFloat)
        return UpperHash(text);
    bool valid = false;
    return LiteralValue(text, valid);
}

QStringView TBasicParser::CurrView() const
{
    const TBasicIstr &t = at(progpc);
    return QStringView(psource).mid(t.pos, t.len);
}

void TBasicParser::LoadProg(const QString &source)
{
    psource = source;
    const qsizetype nul = psource.indexOf(QChar(0));   // the text ends at its first NUL, as a C string would
    if (nul >= 0)
        psource.truncate(nul);
    // Every token but the end records takes at least one character: room for all of them at once, so the array
    // is never moved while it fills (the room is not touched before it is used).
    prog.reserve(std::min<qsizetype>(psource.size() + 3, MaxRecords + 2));
    prog.resize(1);
    idx = 0;
    bool comment = false;
    TBasicIstr t;
    do {
        t = ScanToken();
        if (t.kind == btkRem)
            comment = true;
        else if (t.kind == btkCRLF)
            comment = false;
        if (comment)
            continue;
        prog.push_back(t);
    } while (t.kind != btkNull && prog.size() < MaxRecords);
    TBasicIstr closing;
    closing.pos = t.pos;
    prog.push_back(closing);
    count = qint32(prog.size() - 1);
    prog[0] = TBasicIstr{0, btkCRLF, 0};
    progpc = 0;
}

TBasicIstr TBasicParser::ScanToken()
{
    const qsizetype size = psource.size();
    while (idx < size && IsBlank(psource.at(idx)))
        ++idx;
    TBasicIstr t;
    t.pos = idx;
    t.len = 1;
    if (idx >= size) {
        t.kind = btkNull;
        t.len = 0;
        return t;
    }
    const QChar c = psource.at(idx);
    if (c == u'\r' || c == u'\n') {
        ++idx;
        if (c == u'\r' && idx < size && psource.at(idx) == u'\n')
            ++idx;
        t.kind = btkCRLF;
    } else if (c == u'"') {
        const qsizetype start = ++idx;
        while (idx < size && psource.at(idx) != u'"' && psource.at(idx) != u'\r' && psource.at(idx) != u'\n')
            ++idx;
        t.pos = qint32(start);
        t.len = qint32(idx - start);
        t.kind = btkUnknown;
        if (idx < size && psource.at(idx) == u'"') {
            t.kind = btkString;
            ++idx;
        }
    } else if (c == u'.' || IsDigit(c)) {
        t.kind = ScanNumber(t);
    } else if (IsLetter(c) || c == u'_') {
        t.kind = ScanName(t);
    } else {
        t.kind = ScanSymbol(c);
        t.len = qint32(idx - t.pos);
    }
    return t;
}

TBasToken TBasicParser::ScanNumber(TBasicIstr &t)
{
    const qsizetype size = psource.size();
    TBasToken kind = psource.at(idx) == u'.' ? btkFloat : btkNumber;
    ++idx;
    while (idx < size) {
        const QChar c = psource.at(idx);
        if (IsDigit(c)) {
            ++idx;
        } else if (c == u'.') {
            kind = btkFloat;
            ++idx;
        } else if (c == u'E' || c == u'e') {
            kind = btkFloat;
            idx += idx + 1 < size ? 2 : 1;
        } else {
            break;
        }
    }
    t.len = qint32(idx - t.pos);
    // As in the assembler scanner: the plain reading answers as the locale's would for these characters.
    bool valid = false;
    const double value = LiteralValue(QStringView(psource).mid(t.pos, t.len), valid);
    // A text that is no number stays unknown, however large the number it starts with. A number too large for
    // the number range is read whole: it stays a literal, which the compiler refuses as an overflow.
    if (!valid && !std::isinf(value))
        kind = btkUnknown;
    else if (value > 2147483647.0)
        kind = btkFloat;
    if (idx < size && psource.at(idx) == u'#')
        ++idx;
    return kind;
}

TBasToken TBasicParser::ScanName(TBasicIstr &t)
{
    const qsizetype size = psource.size();
    ++idx;
    while (idx < size && IsNameChar(psource.at(idx)))
        ++idx;
    t.len = qint32(idx - t.pos);
    const QChar last = psource.at(idx - 1);
    TBasToken kind;
    if (last == u'#')
        kind = btkImageIdentifier;
    else if (last == u'$')
        kind = btkStrIdentifier;
    else
        kind = LookupWord(QStringView(psource).mid(t.pos, t.len));
    if (kind != btkIdentifier && kind != btkStrIdentifier && kind != btkImageIdentifier)
        return kind;
    qsizetype after = idx;
    while (after < size && IsBlank(psource.at(after)))
        ++after;
    if (after < size && psource.at(after) == u'(') {
        idx = after + 1;
        return kind == btkIdentifier ? btkNumFunction : kind == btkStrIdentifier ? btkStrFunction : btkImageFunction;
    }
    if (after < size && psource.at(after) == u'[') {
        idx = after + 1;
        return kind == btkIdentifier ? btkNumArray : kind == btkStrIdentifier ? btkStrArray : btkImageArray;
    }
    return kind;
}

TBasToken TBasicParser::ScanSymbol(QChar c)
{
    ++idx;
    const QChar next = idx < psource.size() ? psource.at(idx) : QChar(0);
    auto pair = [&](TBasToken kind) { ++idx; return kind; };
    switch (c.unicode()) {
    case '\'': return btkRem;
    case '(': return btkRoundOpen;
    case ')': return btkRoundClose;
    case '*': return btkStar;
    case '+': return btkPlus;
    case ',': return btkComma;
    case '-': return btkMinus;
    case '/': return btkSlash;
    case ':': return btkColon;
    case ';': return btkSemiColon;
    case '=': return btkEqual;
    case '[': return btkSquareOpen;
    case ']': return btkSquareClose;
    case '^': return btkPower;
    case '<': return next == u'=' ? pair(btkLowerEqual) : next == u'>' ? pair(btkNotEqual) : btkLower;
    case '>': return next == u'=' ? pair(btkGreaterEqual) : btkGreater;
    case '?': return next == u'<' ? pair(btkMin) : next == u'>' ? pair(btkMax) : btkSymbol;
    case '%': case '&': case '@': case '\\': return btkSymbol;
    default: return btkUnknown;
    }
}
