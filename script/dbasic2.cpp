// The assembler line scanner, the mnemonic table and the loader of the machine.

#include "script/dbasic2.h"

#include "script/ScriptUi.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {

struct TMnemonic
{
    std::u16string_view text;
    TAsmToken kind;
};

// ADD$ comes before INV: both sum to 237 and are told apart by their text, in this order.
constexpr TMnemonic Mnemonics[] = {
    {u"ADD", atkAdd}, {u"SUB", atkSub}, {u"MUL", atkMul}, {u"DIV", atkDiv}, {u"MOD", atkMod}, {u"POW", atkPow},
    {u"MIN", atkMin}, {u"MAX", atkMax}, {u"OR", atkOr}, {u"AND", atkAnd}, {u"ADD$", atkAdds}, {u"INV", atkInv},
    {u"NOT", atkNot}, {u"EQ", atkEq}, {u"NE", atkNe}, {u"GT", atkGt}, {u"GE", atkGe}, {u"LT", atkLt},
    {u"LE", atkLe}, {u"EQ$", atkEqs}, {u"NE$", atkNes}, {u"GT$", atkGts}, {u"GE$", atkGes}, {u"LT$", atkLts},
    {u"LE$", atkLes}, {u"ADDCRLF$", atkAddcrlfs}, {u"SUB$", atkSubs}, {u"PUSHC", atkpushc},
    {u"PUSHC$", atkpushcs}, {u"PUSH", atkpush}, {u"PUSH$", atkpushs}, {u"PUSH#", atkpushi},
    {u"PUSH#_TAG", atkpushitag}, {u"POPSTORE", atkPopStore}, {u"POPSTORE$", atkPopstores},
    {u"POPSTORE#", atkpopstorei}, {u"POP", atkPop}, {u"FORCYCLE", atkForcycle}, {u"JUMP", atkJump},
    {u"POPNJUMP", atkPopnjump}, {u"CALL", atkCall}, {u"RETURN", atkReturn}, {u"INITFUNC", atkInitfunc},
    {u"RETFUNC", atkretfunc}, {u"CALLEX", atkCallex}, {u"CALLEX$", atkCallexs}, {u"CALLEX#", atkCallexi},
    {u"PRINT", atkPrint}, {u"INPUT", atkInput}, {u"INPUT$", atkInputs}, {u"CLS", atkCls}, {u"END", atkEnd},
    {u"ERR", atkErr}, {u"ENDIF", atkEndif}, {u"ENDFUNC", atkEndfunc}, {u"REPEAT", atkRepeat},
    {u"FUNCTION", atkFunction}, {u"POPNJUMP_CRLF", atkpopnjump_crlf}, {u"POPNJUMP_ENDIF", atkpopnjump_endif},
    {u"ELSE", atkElse}, {u"WHILE", atkWhile}, {u"ENDWHILE", atkEndWhile}, {u"UNTIL", atkUntil},
    {u"BREAK", atkBreak}, {u"CONTINUE", atkContinue}, {u"EXIT", atkExit}, {u"NEXT", atkNext},
    {u"PAUSE", atkPause}, {u"POPBP", atkPopbp}, {u"PUSHBPSP", atkPushbpsp}, {u"LOCATE", atkLocate}};
static_assert(std::size(Mnemonics) == 71);

constexpr qint32 Hash(std::u16string_view text)
{
    qint32 sum = 0;
    for (char16_t c : text)
        sum += c;
    return sum;
}

constexpr size_t MaxMnemonicLength = 14;   // POPNJUMP_ENDIF

constexpr qint32 MaxMnemonicHash = [] {
    qint32 most = 0;
    for (const TMnemonic &m : Mnemonics)
        most = std::max(most, Hash(m.text));
    return most;
}();

// The mnemonics by their sum: at most two share one (ADD$ and INV), kept in table order. Entries are indexes into
// Mnemonics plus one; 0 is no entry.
struct TMnemonicSlots
{
    quint8 of[MaxMnemonicHash + 1][2];
};

constexpr TMnemonicSlots MnemonicSlots = [] {
    TMnemonicSlots t{};
    for (size_t k = 0; k < std::size(Mnemonics); ++k) {
        quint8 *slot = t.of[Hash(Mnemonics[k].text)];
        slot[slot[0] ? 1 : 0] = quint8(k + 1);
    }
    return t;
}();

// Character classes of the scanner, one table look-up per character.
enum : quint8 { ccBlank = 1, ccNameStart = 2, ccNameChar = 4, ccSymbol = 8 };

constexpr std::array<quint8, 128> CharClasses = [] {
    std::array<quint8, 128> t{};
    t[8] = t['\t'] = t[' '] = ccBlank;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = t[c + 32] = ccNameStart | ccNameChar;
    t['@'] = t['_'] = ccNameStart | ccNameChar;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = ccNameChar;
    t['#'] = t['$'] = ccNameChar;
    for (char c : std::string_view("%&'()*+,/:;<=>?[\\]^"))
        t[quint8(c)] = ccSymbol;
    return t;
}();

bool Is(QChar c, quint8 cls)
{
    return c.unicode() < 128 && (CharClasses[c.unicode()] & cls) != 0;
}

bool IsBlank(QChar c) { return Is(c, ccBlank); }
bool IsNameStart(QChar c) { return Is(c, ccNameStart); }
bool IsNameChar(QChar c) { return Is(c, ccNameChar); }
bool IsSymbol(QChar c) { return Is(c, ccSymbol); }

}  // namespace

// ---- TAsmParser -------------------------------------------------------------------------------------------------

void TAsmParser::LoadLine(const QChar *p)
{
    held.clear();
    psource = p;
    idx = 0;
}

namespace {
const QChar nul;
}

void TAsmParser::LoadLine(const QString &line)
{
    held = line;
    psource = held.isNull() ? &nul : held.constData();
    idx = 0;
}

void TAsmParser::Borrow(const QString &line)
{
    held.clear();
    psource = line.isNull() ? &nul : line.constData();
    idx = 0;
}

QString TAsmParser::TextOf(const TAsmTokenView &t)
{
    if (!t.zeroFirst)
        return t.text.toString();
    QString text;
    text.reserve(t.text.size() + 1);
    return text.append(u'0').append(t.text);
}

void TAsmParser::Advance(QString &data, qint32 &tokenpos, TAsmToken &tok)
{
    const TAsmTokenView t = Scan();
    data = TextOf(t);
    tokenpos = t.pos;
    tok = t.kind;
}

QString TAsmParser::NextString()
{
    return TextOf(Scan());
}

QString TAsmParser::SecondArg(const QString &s)
{
    LoadLine(s);
    NextString();
    return NextString();   // the scan may go on with NextString for further tokens
}

namespace {

// The mnemonic kind of an upper-case word with the sum `h`, or `kind`.
TAsmToken MnemonicBySum(TAsmToken kind, std::u16string_view word, qint32 h)
{
    if (h > MaxMnemonicHash)
        return kind;
    for (quint8 entry : MnemonicSlots.of[h]) {
        if (!entry)
            break;
        const std::u16string_view m = Mnemonics[entry - 1].text;
        if (m.size() == word.size() && std::equal(m.begin(), m.end(), word.begin()))
            return Mnemonics[entry - 1].kind;
    }
    return kind;
}

}  // namespace

TAsmToken TAsmParser::LookupMnemonic(TAsmToken kind, QStringView text)
{
    if (size_t(text.size()) > MaxMnemonicLength || text.isEmpty() || text.front() == u'@')
        return kind;   // a name that begins with @ is an operand
    const std::u16string_view word(reinterpret_cast<const char16_t *>(text.data()), size_t(text.size()));
    qint32 h = 0;
    bool upper = true;
    for (char16_t c : word) {
        h += c;
        upper = upper && !(c >= u'a' && c <= u'z');
    }
    if (upper)   // as the compiler writes them
        return MnemonicBySum(kind, word, h);
    char16_t folded[MaxMnemonicLength];
    h = 0;
    for (size_t k = 0; k < word.size(); ++k) {
        folded[k] = word[k] >= u'a' && word[k] <= u'z' ? char16_t(word[k] - 32) : word[k];
        h += folded[k];
    }
    return MnemonicBySum(kind, std::u16string_view(folded, word.size()), h);
}

TAsmTokenView TAsmParser::Scan()
{
    TAsmTokenView t;
    if (!psource)
        return t;
    while (IsBlank(psource[idx]))
        ++idx;
    t.pos = idx;
    const QChar c = psource[idx];
    if (c.isNull()) {
        t.kind = atkNull;
    } else if (c == u'\n' || c == u'\r') {
        ++idx;
        if (c == u'\r' && psource[idx] == u'\n')
            ++idx;
        t.text = u"\r\n";
        t.kind = atkCRLF;
    } else if (c == u'"') {
        t.pos = ++idx;
        while (!psource[idx].isNull() && psource[idx] != u'"' && psource[idx] != u'\r' && psource[idx] != u'\n')
            ++idx;
        t.text = QStringView(psource + t.pos, idx - t.pos);
        if (psource[idx] == u'"') {
            ++idx;
            t.kind = atkString;
        } else {
            t.kind = atkUnknown;
        }
    } else if (c == u'-' || c == u'.' || (c >= u'0' && c <= u'9')) {
        ScanNumber(t);
    } else if (IsNameStart(c)) {
        ScanName(t);
    } else {
        t.text = QStringView(psource + idx, 1);
        ++idx;
        t.kind = !IsSymbol(c) ? atkUnknown : c == u',' ? atkComma : atkSymbol;
    }
    return t;
}

void TAsmParser::ScanNumber(TAsmTokenView &t)
{
    const qint32 start = idx++;
    t.kind = atkNumber;
    for (;;) {
        const QChar c = psource[idx];
        if (c >= u'0' && c <= u'9') {
            ++idx;
        } else if (c == u'.') {
            ++idx;
            t.kind = atkFloat;
        } else if (c == u'e' || c == u'E') {
            ++idx;
            t.kind = atkFloat;
            if (!psource[idx].isNull())   // the exponent's sign or first digit, whatever it is
                ++idx;
        } else {
            break;
        }
    }
    t.text = QStringView(psource + start, idx - start);
    if (t.text.startsWith(u'.')) {
        t.kind = atkFloat;
        t.zeroFirst = true;   // ".5" reads as "0.5": the same value
    }
    // The token holds no character of any locale's decimal separator but in the place after an exponent's E,
    // where no reading makes a number: the plain reading answers as the locale's would.
    bool valid = true;
    if (t.kind != atkNumber || !ReadShortWhole(t.text, t.value))
        t.value = t.zeroFirst ? ReadPlainNumber(TextOf(t), valid) : ReadPlainNumber(t.text, valid);
    if (!valid)
        t.kind = atkUnknown;
    if (t.value > 2147483647.0)
        t.kind = atkFloat;
    if (psource[idx] == u'#')
        ++idx;
}

void TAsmParser::ScanName(TAsmTokenView &t)
{
    const qint32 start = idx++;
    while (IsNameChar(psource[idx]))
        ++idx;
    t.text = QStringView(psource + start, idx - start);
    t.kind = t.text.endsWith(u'#') ? atkImageIdentifier : t.text.endsWith(u'$') ? atkStrIdentifier : atkIdentifier;
    t.kind = LookupMnemonic(t.kind, t.text);
}

TAsmTokenView TAsmParser::ScanOperand()
{
    if (!psource)
        return {};
    while (IsBlank(psource[idx]))
        ++idx;
    while (!psource[idx].isNull() && !IsBlank(psource[idx]))
        ++idx;
    return Scan();
}

// ---- Loading ----------------------------------------------------------------------------------------------------

namespace {

// The instruction a line's first token stands for; false for a line that has no effect.
bool HandlerFor(TAsmToken kind, TOpcode &op)
{
    switch (kind) {
    case atkAdd: case atkOr: op = opAdd; return true;
    case atkMul: case atkAnd: op = opMul; return true;
    case atkSub: op = opSub; return true;
    case atkDiv: op = opDiv; return true;
    case atkMod: op = opMod; return true;
    case atkPow: op = opPow; return true;
    case atkMin: op = opMin; return true;
    case atkMax: op = opMax; return true;
    case atkInv: op = opInv; return true;
    case atkNot: op = opNot; return true;
    case atkEq: op = opEq; return true;
    case atkNe: op = opNe; return true;
    case atkGt: op = opGt; return true;
    case atkGe: op = opGe; return true;
    case atkLt: op = opLt; return true;
    case atkLe: op = opLe; return true;
    case atkEqs: op = opEqs; return true;
    case atkNes: op = opNes; return true;
    case atkGts: op = opGts; return true;
    case atkGes: op = opGes; return true;
    case atkLts: op = opLts; return true;
    case atkLes: op = opLes; return true;
    case atkAdds: op = opAdds; return true;
    case atkSubs: op = opSubs; return true;
    case atkAddcrlfs: op = opAddcrlfs; return true;
    case atkpushc: op = opPushc; return true;
    case atkpushcs: op = opPushcs; return true;
    case atkpush: op = opPush; return true;
    case atkpushs: op = opPushs; return true;
    case atkpushi: op = opPushi; return true;
    case atkpushitag: op = opPushitag; return true;
    case atkPopStore: op = opPopstore; return true;
    case atkPopstores: op = opPopstores; return true;
    case atkpopstorei: op = opPopstorei; return true;
    case atkPop: op = opPop; return true;
    case atkForcycle: op = opForcycle; return true;
    case atkJump: op = opJump; return true;
    case atkPopnjump: op = opPopnjump; return true;
    case atkCall: op = opCall; return true;
    case atkReturn: op = opReturn; return true;
    case atkInitfunc: op = opInitfunc; return true;
    case atkretfunc: op = opRetfunc; return true;
    case atkCallex: op = opCallex; return true;
    case atkCallexs: op = opCallexs; return true;
    case atkCallexi: op = opCallexi; return true;
    case atkPrint: op = opPrint; return true;
    case atkInput: op = opInput; return true;
    case atkInputs: op = opInputs; return true;
    case atkCls: op = opCls; return true;
    case atkEnd: op = opEnd; return true;
    case atkErr: op = opErr; return true;
    case atkComma: op = opLine; return true;
    case atkEndif: case atkEndfunc: case atkRepeat: case atkNumber: op = opNop; return true;
    default: op = opNop; return false;
    }
}

}  // namespace

TExecutive::TExecutive()
{
    asmprog.assign(1, TIstr{});
    Clear();
}

void TExecutive::LoadSource(const TAsmText &ls)
{
    if (running)
        return;   // the facade refuses this with a message; the program of the run must stay in place
    strcnst.clear();
    asmprog.assign(ls.size() + 1, TIstr{});   // the last record stays END
    int unknown = 0;
    for (qsizetype line = 0; line < ls.size(); ++line) {
        TIstr &rec = asmprog[line];
        apars.LoadLine(ls.data(line));
        // A line whose writer gave its kind is not looked up again: its operand is scanned at once, or taken as
        // it was written when that was a whole number.
        TAsmToken kind;
        TAsmTokenView operand;
        qint32 whole = 0;
        if (!ls.KnownKind(line, kind)) {
            kind = apars.Scan().kind;
            operand = apars.Scan();
        } else if (ls.KnownWhole(line, whole)) {
            operand.kind = atkNumber;
            operand.value = whole;
        } else {
            operand = apars.ScanOperand();
        }
        if (!HandlerFor(kind, rec.plain)) {
            ScriptUi().ShowMessage(QStringLiteral("Script Unknown asm instruction"));
            // A text that is no assembler would give a message for every line: like a run, the load stops at
            // the tenth, and what was loaded so far is dropped, so nothing of it runs.
            if (++unknown >= MaxMessages) {
                asmprog.assign(1, TIstr{});
                strcnst.clear();
                break;
            }
        }
        rec.n = operand.kind == atkFloat || operand.kind == atkNumber ? operand.value : 0;
        rec.i = operand.kind == atkNumber ? SaturateInt32(rec.n) : 0;
        const bool variable = rec.plain == opPush || rec.plain == opPushs || rec.plain == opPushi
                           || rec.plain == opPopstore || rec.plain == opPopstores || rec.plain == opPopstorei
                           || rec.plain == opForcycle;
        // More names than the first cells: each gets its own. A program cannot name more cells than it has lines.
        if (variable && rec.i >= 0 && size_t(rec.i) >= datamem.size() && rec.i < ls.size())
            datamem.resize(size_t(rec.i) + 1);
        if (operand.kind == atkString) {
            rec.i = qint32(strcnst.size());
            strcnst.push_back(operand.text.toString());
        }
    }
    apars.LoadLine(nullptr);
    Prove();
    Fuse();
}
