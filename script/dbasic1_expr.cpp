// The expression half of the compiler: conditions, numeric, string and pointer expressions, calls and their
// arguments, all written in postfix order.

#include "script/dbasic1.h"

#include <cmath>

namespace {

bool IsRelational(TBasToken t)
{
    return t == btkEqual || t == btkNotEqual || t == btkLower || t == btkLowerEqual || t == btkGreater
        || t == btkGreaterEqual;
}

// Any token not matched gives GE or its string form, so callers pass only tokens IsRelational
// accepts.
TAsmToken RelationalKind(TBasToken t, bool strings)
{
    switch (t) {
    case btkEqual: return strings ? atkEqs : atkEq;
    case btkNotEqual: return strings ? atkNes : atkNe;
    case btkLower: return strings ? atkLts : atkLt;
    case btkLowerEqual: return strings ? atkLes : atkLe;
    case btkGreater: return strings ? atkGts : atkGt;
    default: return strings ? atkGes : atkGe;
    }
}

const char16_t *RelationalMnemonic(TBasToken t)
{
    switch (t) {
    case btkEqual: return u"EQ";
    case btkNotEqual: return u"NE";
    case btkLower: return u"LT";
    case btkLowerEqual: return u"LE";
    case btkGreater: return u"GT";
    default: return u"GE";
    }
}

// What may follow a complete numeric expression.
bool EndsNumExpr(TBasToken t)
{
    // Besides statement ends and separators, TO, STEP and ] may close a number, as in a FOR header
    // or an array index. A relational operator lets a comparison follow.
    switch (t) {
    case btkNull: case btkAnd: case btkColon: case btkComma: case btkCRLF: case btkOr: case btkRoundClose:
    case btkSemiColon: case btkSquareClose: case btkStep: case btkThen: case btkTo:
        return true;
    default:
        return IsRelational(t);
    }
}

// What may follow a complete string expression.
bool EndsStrExpr(TBasToken t)
{
    // Unlike a number, a string is never followed by TO, STEP or ].
    switch (t) {
    case btkNull: case btkAnd: case btkColon: case btkComma: case btkCRLF: case btkOr: case btkRoundClose:
    case btkSemiColon: case btkThen:
        return true;
    default:
        return IsRelational(t);
    }
}

}  // namespace

// Counts one level of nesting for as long as it lives. A script nested deeper than MaxNesting fails to compile
// with "Arithmetic overflow" on its line instead of exhausting the native stack.
class NestingGuard
{
public:
    explicit NestingGuard(TBasicManager &m) : bm(m)
    {
        // Every guard raises the depth, so the destructor's decrement always balances it. Only the
        // first guard past the limit sets the message.
        if (++bm.nesting > TBasicManager::MaxNesting && !bm.nestingFailed) {
            bm.SetErrore(QStringLiteral("Arithmetic overflow"));
            bm.nestingFailed = true;
        }
    }
    ~NestingGuard() { --bm.nesting; }
    // Once the limit is passed, every guarded routine returns at once for the rest of the compile,
    // unwinding the recursion.
    bool ok() const { return !bm.nestingFailed; }

private:
    TBasicManager &bm;
};

// ---- Conditions and expressions: postfix order, operators after both operands ----------------------------------
// Inside an expression the first fault is the one reported: a missing operator or parenthesis found after it is
// only its consequence.

void TBasicManager::CompileCondition()
{
    // OR binds loosest, then AND, then comparisons. a<1 OR b>2 AND c=3 writes PUSH @a, PUSHC 1,
    // LT, PUSH @b, PUSHC 2, GT, PUSH @c, PUSHC 3, EQ, AND, OR.
    CompileAndTerm();
    while (pars.CurrTok() == btkOr) {
        pars.Advance();
        CompileAndTerm();
        WriteParts(atkOr, {u"OR"});
    }
    const TBasToken t = pars.CurrTok();
    // A condition must end on a colon, a line end or THEN. An earlier fault inside it stays the
    // reported one.
    if (t != btkColon && t != btkCRLF && t != btkThen && !ExprFaulted())
        SetErrore(QStringLiteral("Condition expected"));
}

void TBasicManager::CompileAndTerm()
{
    CompileComparison();
    while (pars.CurrTok() == btkAnd) {
        pars.Advance();
        CompileComparison();
        WriteParts(atkAnd, {u"AND"});
    }
}

void TBasicManager::CompileComparison()
{
    NestingGuard guard(*this);
    if (!guard.ok())
        return;
    // NOT applies to a whole comparison and may repeat: NOT NOT a=1 writes the comparison, then
    // NOT twice, each level counted by the guard.
    if (pars.CurrTok() == btkNot) {
        pars.Advance();
        CompileComparison();
        WriteParts(atkNot, {u"NOT"});
        return;
    }
    // The first operand's token picks the kind for both sides. a$ = "x" writes PUSH$ @a$, PUSHC$
    // "x", EQ$, and any non-string start compiles as numbers.
    const TArgKind kind = KindOfToken(pars.CurrTok()) == akString ? akString : akNumber;
    CompileExpression(kind);
    const TBasToken op = pars.CurrTok();
    // A bare value is no condition: every comparison needs a relational operator.
    if (!IsRelational(op)) {
        SetErrore(QStringLiteral("Logic operator expected"));
        return;
    }
    pars.Advance();
    CompileExpression(kind);
    WriteParts(RelationalKind(op, kind == akString), {RelationalMnemonic(op), kind == akString ? u"$" : u""});
}

void TBasicManager::CompileExpression(TArgKind kind)
{
    switch (kind) {
    case akNumber: CompileNumExpr(); break;
    case akString: CompileStrExpr(); break;
    case akPointer: CompilePointerExpr(); break;
    }
}

// The operators are applied left to right, with MIN and MAX on the level of + and -. a-b+c writes
// PUSH @a, PUSH @b, SUB, PUSH @c, ADD.
void TBasicManager::CompileNumExpr()
{
    CompileNumTerm();
    for (;;) {
        const TBasToken op = pars.CurrTok();
        const char16_t *mnemonic = op == btkPlus ? u"ADD" : op == btkMinus ? u"SUB" : op == btkMin ? u"MIN"
                                 : op == btkMax ? u"MAX" : nullptr;
        if (!mnemonic)
            break;
        const TAsmToken kind = op == btkPlus ? atkAdd : op == btkMinus ? atkSub : op == btkMin ? atkMin : atkMax;
        pars.Advance();
        CompileNumTerm();
        WriteParts(kind, {mnemonic});
    }
    // A number may only be followed by a token in EndsNumExpr's list.
    if (!EndsNumExpr(pars.CurrTok()) && !ExprFaulted())
        SetErrore(QStringLiteral("Arithmetic operator expected"));
}

void TBasicManager::CompileNumTerm()
{
    // *, / and MOD bind tighter than + and -.
    CompileNumPower();
    for (;;) {
        const TBasToken op = pars.CurrTok();
        const char16_t *mnemonic = op == btkStar ? u"MUL" : op == btkSlash ? u"DIV" : op == btkMod ? u"MOD" : nullptr;
        if (!mnemonic)
            break;
        const TAsmToken kind = op == btkStar ? atkMul : op == btkSlash ? atkDiv : atkMod;
        pars.Advance();
        CompileNumPower();
        WriteParts(kind, {mnemonic});
    }
}

void TBasicManager::CompileNumPower()
{
    NestingGuard guard(*this);
    if (!guard.ok())
        return;
    CompileNumOperand();
    // The recursion makes ^ right-associative: 2^3^2 writes PUSHC 2, PUSHC 3, PUSHC 2, POW, POW,
    // i.e. 2^(3^2).
    if (pars.CurrTok() == btkPower) {
        pars.Advance();
        CompileNumPower();
        WriteParts(atkPow, {u"POW"});
    }
}

void TBasicManager::CompileNumOperand()
{
    NestingGuard guard(*this);
    if (!guard.ok())
        return;
    switch (pars.CurrTok()) {
    case btkNumber: case btkFloat:
        // A literal that TWholeText accepts is written as a whole number. Any other literal goes
        // through NumberToText.
        if (TWholeText whole; whole.Set(FiniteLiteral(), 15))
            WriteParts(atkpushc, {u"PUSHC ", whole.view()});
        else
            WriteParts(atkpushc, {u"PUSHC ", NumberToText(FiniteLiteral())});
        pars.Advance();
        break;
    case btkIdentifier:
        WriteParts(atkpush, {u"PUSH @", pars.CurrView()});
        pars.Advance();
        break;
    // Unary minus takes only the next operand, tighter than ^: -2^2 writes PUSHC 2, INV, PUSHC 2,
    // POW, i.e. (-2)^2.
    case btkMinus:
        pars.Advance();
        CompileNumOperand();
        WriteParts(atkInv, {u"INV"});
        break;
    case btkNumFunction:
        CompileCall(u"CALLEX");
        break;
    case btkRoundOpen:
        pars.Advance();
        CompileNumExpr();
        ExpectClose(btkRoundClose, ") expected");
        break;
    default:
        SetErrore(QStringLiteral("Value expected"));
        break;
    }
}

void TBasicManager::CompileStrExpr()
{
    CompileStrOperand();
    for (;;) {
        const TBasToken op = pars.CurrTok();
        // + joins two strings, and / joins them with ADDCRLF$.
        if (op == btkPlus || op == btkSlash) {
            pars.Advance();
            CompileStrOperand();
            WriteParts(op == btkPlus ? atkAdds : atkAddcrlfs, {op == btkPlus ? u"ADD$" : u"ADDCRLF$"});
        } else if (op == btkMinus) {
            pars.Advance();
            // After a minus only a literal in 0..1000 is taken: a$ - 3 writes PUSH$ @a$, PUSHC 3,
            // SUB$.
            if (pars.CurrTok() != btkNumber) {
                SetErrore(QStringLiteral("Invalid number"));
                return;
            }
            WriteParts(atkpushc, {u"PUSHC ", QString::number(qint64(CheckRange(0, 1000, pars.Currn())))});
            Writeline(atkSubs, QStringLiteral("SUB$"));
            pars.Advance();
        } else {
            break;
        }
    }
    if (!EndsStrExpr(pars.CurrTok()) && !ExprFaulted())
        SetErrore(QStringLiteral("String operator expected"));
}

void TBasicManager::CompileStrOperand()
{
    NestingGuard guard(*this);
    if (!guard.ok())
        return;
    switch (pars.CurrTok()) {
    case btkString:
        // The literal's text is written between quotes just as the token holds it.
        WriteParts(atkpushcs, {u"PUSHC$ \"", pars.CurrView(), u"\""});
        pars.Advance();
        break;
    case btkStrIdentifier:
        WriteParts(atkpushs, {u"PUSH$ @", pars.CurrView()});
        pars.Advance();
        break;
    // An element reads as a call with the array and the index: PUSH$ of the array, the index
    // expression, an argument count of 2, then CALLEX$ with the key item$@$n.
    case btkStrArray:
        Writeline(atkpushs, QStringLiteral("PUSH$ @") + pars.Currs());
        pars.Advance();
        CompileNumExpr();
        if (ExpectClose(btkSquareClose, "] expected")) {
            Writeline(atkpushc, QStringLiteral("PUSHC 2"));
            Writeline(atkCallexs, QStringLiteral("CALLEX$ \"item$@$n\""));
        }
        break;
    case btkStrFunction:
        CompileCall(u"CALLEX$");
        break;
    case btkRoundOpen:
        pars.Advance();
        CompileStrExpr();
        ExpectClose(btkRoundClose, ") expected");
        break;
    default:
        SetErrore(QStringLiteral("String expected"));
        break;
    }
}

void TBasicManager::CompilePointerExpr()
{
    NestingGuard guard(*this);
    if (!guard.ok())
        return;
    switch (pars.CurrTok()) {
    case btkImageFunction:
        CompileCall(u"CALLEX#");
        break;
    case btkImageIdentifier:
        // THIS#, in any case, pushes the machine's tag instead of a variable.
        if (pars.Currs().compare(QLatin1String("THIS#"), Qt::CaseInsensitive) == 0)
            Writeline(atkpushitag, QStringLiteral("PUSH#_TAG"));
        else
            Writeline(atkpushi, QStringLiteral("PUSH# @") + pars.Currs());
        pars.Advance();
        break;
    case btkRoundOpen:
        pars.Advance();
        CompilePointerExpr();
        ExpectClose(btkRoundClose, ") expected");
        break;
    default:
        SetErrore(QStringLiteral("Pointer expected"));
        break;
    }
}

// Steps over the closing token only when it is there, and answers whether it was. Its message is
// set only if no fault came before it.
bool TBasicManager::ExpectClose(TBasToken close, const char *error)
{
    if (pars.CurrTok() != close) {
        if (!ExprFaulted())
            SetErrore(QLatin1String(error));
        return false;
    }
    pars.Advance();
    return true;
}

// The key names the function as written and its argument kinds; user functions, the host's and the built-ins are
// told apart by the preprocessor.
void TBasicManager::CompileCall(const char16_t *mnemonic)
{
    // The key is the name, @ and the argument letters. A call to f with a string and a number
    // writes the arguments, PUSHC 2, then CALLEX$ "f@$n".
    const QStringView name = pars.CurrView();
    pars.Advance();
    const QString signature = CompileArguments();
    WriteParts(MnemonicKind(mnemonic), {mnemonic, u" \"", name, u"@", signature, u"\""});
    // A missing ) has already been reported by CompileArguments.
    if (pars.CurrTok() == btkRoundClose)
        pars.Advance();
}

QString TBasicManager::CompileArguments()
{
    // An empty list pushes a count of 0 and gives an empty signature.
    if (pars.CurrTok() == btkRoundClose) {
        Writeline(atkpushc, QStringLiteral("PUSHC 0"));
        return QString();
    }
    // At most 31 arguments are read. A comma after the 31st stops the loop and then fails the
    // close check with "Syntax".
    static constexpr int MaxArguments = 31;
    static const char letters[] = {'n', '$', '#'};
    QString signature;
    for (;;) {
        const TArgKind kind = KindOfToken(pars.CurrTok());
        CompileExpression(kind);
        // The letters follow TArgKind's order: number, string, pointer.
        signature += QLatin1Char(letters[kind]);
        if (pars.CurrTok() != btkComma || signature.size() == MaxArguments)
            break;
        pars.Advance();
    }
    // The argument count is pushed after all the arguments.
    WriteParts(atkpushc, {u"PUSHC ", QString::number(signature.size())});
    if (pars.CurrTok() != btkRoundClose && !ExprFaulted())
        SetErrore(QStringLiteral("Syntax"));
    return signature;
}

TArgKind TBasicManager::KindOfToken(TBasToken tok)
{
    // Any token not listed, literals and operators included, counts as a number.
    switch (tok) {
    case btkString: case btkStrArray: case btkStrFunction: case btkStrIdentifier:
        return akString;
    case btkImageArray: case btkImageFunction: case btkImageIdentifier:
        return akPointer;
    default:
        return akNumber;
    }
}

// A literal beyond the range of numbers would otherwise reach the machine as a text it reads as 0.
double TBasicManager::FiniteLiteral()
{
    const double value = pars.Currn();
    // A literal that is not finite sets the error and is replaced by 0.
    if (std::isfinite(value))
        return value;
    SetErrore(QStringLiteral("Arithmetic overflow"));
    return 0;
}

double TBasicManager::CheckRange(double lo, double hi, double value)
{
    // The negated test also refuses NaN. On failure the lower bound is answered; in range, the
    // value goes through RoundEven.
    if (!(value >= lo && value <= hi)) {
        SetErrore(QStringLiteral("Parameter out of bounds"));
        return lo;
    }
    return RoundEven(value);
}
