/*
 * Compiles a BASIC text statement by statement into assembler lines, then passes them to the
 * preprocessor together with the host's routines and the built-ins. Compile resets the state,
 * loads the token array and repeats NextInstruction until an error is counted or the end of the
 * text is met. Each CompileStatement steps over the token that ended the previous statement,
 * dispatches on the next one and writes lines through WriteParts into routput. Open blocks are
 * tracked by forcnt, ifcnt, whilecnt, repeatcnt and elseSeen. Errors are tracked by the count
 * ferrore, which SetErrore raises for a message and lowers for an empty one.
 */
#include "script/dbasic1.h"

#include "script/ScriptUi.h"
#include "script/dbasic2.h"
#include "script/preprocess.h"

namespace {

// The three tokens a statement may end on: the end of the text, a colon and a line end.
bool EndsStatement(TBasToken t) { return t == btkNull || t == btkColon || t == btkCRLF; }

}  // namespace

TBasicManager::TBasicManager() : exec(new TExecutive)
{
    ResetState();
}

TBasicManager::~TBasicManager()
{
    delete exec;
}

void TBasicManager::Writeline(TAsmToken kind, const QString &s)
{
    WriteParts(kind, {s});
}

// Every line ends with three blanks, which are of no account. `kind` is the kind of the line's first token, as
// the line scanner would find it: the preprocessor and the loader need not scan for it.
void TBasicManager::WriteParts(TAsmToken kind, std::initializer_list<QStringView> parts)
{
    // routput is the text Compile is filling, set by Compile before the first statement is
    // compiled.
    routput->append(kind, parts);
}

void TBasicManager::SetErrore(const QString &err)
{
    // ferrore counts messages set minus empty calls, which take one back: FOR's early "FOR Syntax"
    // is cancelled by its closing empty call. HasError is true while the count is above 0.
    ferrore += err.isEmpty() ? -1 : 1;
    if (nestingFailed)   // the nesting error stays the one reported
        return;
    // An empty call keeps lasterr as it is and only moves errpos, which is why Compile clears
    // lasterr after a success.
    if (!err.isEmpty())
        lasterr = err;
    // errpos is a position in the source text, which Compile later turns into a BASIC line with
    // LineOfPosition.
    errpos = pars.Currpos();
}

void TBasicManager::ResetCounters()
{
    forcnt = ifcnt = whilecnt = repeatcnt = 0;
    elseSeen.clear();
}

void TBasicManager::ResetState()
{
    exprErrorBase = 0;
    ResetCounters();
    infunc = false;
    status = BasReady;
    lasterr.clear();
    ferrore = 0;
    errpos = 0;
    // The nesting depth and its failure mark start fresh, so an overflow in one compile does not
    // silence the messages of the next.
    nesting = 0;
    nestingFailed = false;
}

bool TBasicManager::CheckBlocksClosed()
{
    // Every open kind of block sets its own message, and the last one set stays in lasterr. With a
    // FOR and a REPEAT both open, the report is "REPEAT without UNTIL", while ferrore counts two.
    if (forcnt + ifcnt + whilecnt + repeatcnt == 0)
        return true;
    if (forcnt > 0)
        SetErrore(QStringLiteral("FOR without NEXT"));
    if (ifcnt > 0)
        SetErrore(QStringLiteral("IF without ENDIF"));
    if (whilecnt > 0)
        SetErrore(QStringLiteral("WHILE without ENDWHILE"));
    if (repeatcnt > 0)
        SetErrore(QStringLiteral("REPEAT without UNTIL"));
    return false;
}

int TBasicManager::Compile(const QString &text, QStringList *debug, QStringList &asmOut, const TFuncList *funcs,
                           bool showErrors)
{
    TAsmText out;
    const int result = Compile(text, debug, out, funcs, showErrors);
    // The buffer's lines are copied out with the three closing blanks of each compiler line put
    // back.
    asmOut = out.toStringList();
    return result;
}

int TBasicManager::Compile(const QString &text, QStringList *debug, TAsmText &asmOut, const TFuncList *funcs,
                           bool showErrors)
{
    // State from the previous compile is dropped and asmOut emptied. A failed compile therefore
    // leaves only the lines written up to its fault.
    ResetState();
    asmOut.clear();
    pars.LoadProg(text);
    pars.GotoToken(0);
    // A text cut short is reported as such before any statement runs: a first statement could otherwise put its
    // own message in its place (FOR sets an error ahead and takes it back).
    if (pars.count >= TBasicParser::MaxRecords)
        SetErrore(QStringLiteral("Source too big"));
    routput = &asmOut;

    // Each pass compiles one statement. btkNull, met as a statement's first token, writes END and
    // sets BasTerminated, which ends the loop.
    while (!HasError() && status != BasTerminated)
        NextInstruction();
    if (HasError()) {
        const qint32 line = LineOfPosition(text, errpos);
        if (showErrors)
            ScriptUi().ShowMessage(QStringLiteral("ERROR Line %1: %2").arg(line).arg(lasterr));
        return -line;
    }

    // Open blocks can only be judged after the last statement. This case answers -1, since no
    // single line is at fault.
    if (!CheckBlocksClosed()) {
        if (showErrors)
            ScriptUi().ShowMessage(QStringLiteral("ERROR:  ") + lasterr);
        return -1;
    }
    if (debug)
        debug->append(asmOut.toStringList());

    // Host routines are appended before the built-ins, so a host routine with the key of a
    // built-in is the one the list holds first.
    TFuncList fl;
    if (funcs)
        fl.Append(*funcs);
    RegisterMathFunctions(fl);
    RegisterStringFunctions(fl);
    RegisterMiscFunctions(fl);

    TPreprocess pre;
    // The preprocessor rewrites asmOut in place, resolving its symbolic lines. Its faults answer
    // minus its own errline.
    const TPreResult result = pre.PreProcessing(asmOut, fl);
    if (result != prok) {
        lasterr = TPreprocess::ResultText(result);
        if (showErrors)
            ScriptUi().ShowMessage(QStringLiteral("ERROR Line %1: %2").arg(pre.errline).arg(lasterr));
        return -pre.errline;
    }
    lasterr.clear();   // FOR sets its error early and takes it back
    return 0;
}

void TBasicManager::NextInstruction()
{
    CompileStatement();
    const TBasToken t = pars.CurrTok();
    // After a statement the current token must end it. A number (a label, or the jump target after
    // THEN, left current) and THEN (left by a one-line IF) are also let through, and the next
    // statement steps over them. An error already set keeps its message.
    if (!EndsStatement(t) && t != btkNumber && t != btkThen && !HasError())
        SetErrore(QStringLiteral("Syntax"));
}

// A statement starts on the token that ended the previous one; it steps over it first.
void TBasicManager::CompileStatement()
{
    status = BasRunning;
    // Each source line end writes a "," line before being stepped over, so the output marks where
    // every source line ended.
    if (pars.CurrTok() == btkCRLF)
        Writeline(atkComma, QStringLiteral(","));
    pars.Advance();
    // A number at the start of a line is a label: its value is written as a line of its own, then
    // the statement after it is compiled.
    if (pars.CurrTok() == btkNumber && pars.PrevTok() == btkCRLF) {
        CompileLabel();
        pars.Advance();
    }
    switch (pars.CurrTok()) {
    case btkNull:
        Writeline(atkEnd, QStringLiteral("END"));
        status = BasTerminated;
        pars.Advance();
        break;
    case btkColon: case btkCRLF: break;
    // A variable name starts an assignment and a function name starts a call whose result is
    // dropped, each in the kind its token carries.
    case btkIdentifier: CompileAssignment(akNumber); break;
    case btkStrIdentifier: CompileAssignment(akString); break;
    case btkImageIdentifier: CompileAssignment(akPointer); break;
    case btkNumFunction: CompileCallStatement(akNumber); break;
    case btkStrFunction: CompileCallStatement(akString); break;
    case btkImageFunction: CompileCallStatement(akPointer); break;
    case btkPrint: CompilePrint(); break;
    case btkInput: CompileInput(); break;
    case btkIf: CompileIf(); break;
    case btkElse: CompileElse(); break;
    case btkEndif: CompileEndif(); break;
    case btkWhile: CompileConditionLoop("WHILE"); break;
    case btkEndWhile: CompileLoopEnd(whilecnt, "ENDWHILE", "ENDWHILE without WHILE"); break;
    case btkRepeat:
        Writeline(atkRepeat, QStringLiteral("REPEAT"));
        ++repeatcnt;
        pars.Advance();
        break;
    case btkUntil: CompileConditionLoop("UNTIL"); break;
    case btkFor: CompileFor(); break;
    case btkNext: CompileNext(); break;
    case btkBreak: CompileLoopJump("BREAK", "Misplaced BREAK"); break;
    case btkContinue: CompileLoopJump("CONTINUE", "Misplaced CONTINUE"); break;
    case btkGoto: CompileJump("JUMP", "GOTO inside a function"); break;
    case btkGosub: CompileJump("CALL", "GOSUB inside a function"); break;
    case btkReturn: CompileReturn(); break;
    case btkFunction: CompileFunction(); break;
    case btkEndfunc: CompileEndfunc(); break;
    case btkEnd:
        Writeline(atkEnd, QStringLiteral("END"));
        pars.Advance();
        break;
    case btkCls:
        Writeline(atkCls, QStringLiteral("CLS"));
        pars.Advance();
        break;
    case btkNumber:
        // A number right after THEN, as in IF a=1 THEN 100, jumps to that label and writes JUMP
        // 100. The number stays current, which NextInstruction allows.
        if (pars.PrevTok() == btkThen) {
            const qint64 n = LabelValue();
            if (n == 0)
                SetErrore(QStringLiteral("Unknown Label"));
            else
                WriteParts(atkJump, {u"JUMP ", QString::number(n)});
        } else {
            // Anywhere else, e.g. after a colon, a number is written as a label, as at the start
            // of a line.
            CompileLabel();
        }
        break;
    default:
        SetErrore(QStringLiteral("Unknown instruction"));
        break;
    }
}

qint64 TBasicManager::LabelValue()
{
    // A label must lie in 0..2147483647. Out of range, CheckRange sets its error and answers 0,
    // and callers refuse 0 as "Unknown Label", so label 0 itself is never accepted.
    return qint64(CheckRange(0, 2147483647.0, pars.Currn()));
}

void TBasicManager::CompileLabel()
{
    Writeline(atkNumber, QString::number(LabelValue()));
}

void TBasicManager::CompileAssignment(TArgKind kind)
{
    const QStringView name = pars.CurrView();
    pars.Advance();
    if (pars.CurrTok() != btkEqual) {
        SetErrore(QStringLiteral("= expected"));
        return;
    }
    pars.Advance();
    CompileExpression(kind);
    // Both tables are indexed by kind, so their order (number, string, pointer) must match
    // TArgKind's. For example, a$ = b$ writes PUSH$ @b$, then POPSTORE$ @a$.
    static const char16_t *const store[] = {u"POPSTORE @", u"POPSTORE$ @", u"POPSTORE# @"};
    static constexpr TAsmToken storeKind[] = {atkPopStore, atkPopstores, atkpopstorei};
    WriteParts(storeKind[kind], {store[kind], name});
}

void TBasicManager::CompileCallStatement(TArgKind kind)
{
    CompileExpression(kind);
    // The call leaves its result on the stack; POP drops it.
    Writeline(atkPop, QStringLiteral("POP"));
}

void TBasicManager::CompilePrint()
{
    pars.Advance();
    // A bare PRINT pushes an item count of 0 and prints.
    if (EndsStatement(pars.CurrTok())) {
        Writeline(atkpushc, QStringLiteral("PUSHC 0"));
        Writeline(atkPrint, QStringLiteral("PRINT"));
        return;
    }
    int count = 0;
    for (;;) {
        // A string token starts a string expression. Any other token, pointer names included, is
        // compiled as a number.
        CompileExpression(KindOfToken(pars.CurrTok()) == akString ? akString : akNumber);
        ++count;
        const TBasToken sep = pars.CurrTok();
        if (sep != btkComma && sep != btkSemiColon)
            break;
        // Each separator is pushed as a one-character string and counted as an item: PRINT a, "x"
        // writes PUSH @a, PUSHC$ ",", PUSHC$ "x", PUSHC 3, PRINT.
        Writeline(atkpushcs, sep == btkComma ? QStringLiteral("PUSHC$ \",\"") : QStringLiteral("PUSHC$ \";\""));
        ++count;
        pars.Advance();
        // A separator at the end of the statement, as in PRINT a;, is followed by an empty string,
        // so the count becomes 3.
        if (EndsStatement(pars.CurrTok())) {
            Writeline(atkpushcs, QStringLiteral("PUSHC$ \"\""));
            ++count;
            break;
        }
    }
    WriteParts(atkpushc, {u"PUSHC ", QString::number(count)});
    Writeline(atkPrint, QStringLiteral("PRINT"));
}

void TBasicManager::CompileInput()
{
    pars.Advance();
    const TBasToken first = pars.CurrTok();
    // Without a string first, the prompt is the current token's text with " ?" added. With one,
    // that string expression is the prompt, and a comma must follow it.
    if (first != btkString && first != btkStrArray && first != btkStrFunction) {
        Writeline(atkpushcs, QStringLiteral("PUSHC$ ") + Quoted(pars.Currs() + QStringLiteral(" ?")));
    } else {
        CompileStrExpr();
        if (pars.CurrTok() == btkComma)
            pars.Advance();
        else
            SetErrore(QStringLiteral(" , Expected"));
    }
    // Only a numeric or string variable is accepted. INPUT or INPUT$ reads the value, and the
    // matching POPSTORE stores it in that variable.
    const QString name = pars.Currs();
    if (pars.CurrTok() == btkIdentifier) {
        Writeline(atkInput, QStringLiteral("INPUT"));
        Writeline(atkPopStore, QStringLiteral("POPSTORE @") + name);
    } else if (pars.CurrTok() == btkStrIdentifier) {
        Writeline(atkInputs, QStringLiteral("INPUT$"));
        Writeline(atkPopstores, QStringLiteral("POPSTORE$ @") + name);
    } else {
        SetErrore(QStringLiteral("Variable expected"));
        return;
    }
    pars.Advance();
}

// THEN stays the current token: the next statement steps over it, so the rest of a one-line IF compiles as usual.
void TBasicManager::CompileIf()
{
    pars.Advance();
    CompileCondition();
    if (pars.CurrTok() != btkThen) {
        SetErrore(QStringLiteral("THEN expected"));
        return;
    }
    // THEN at the end of a line opens a block closed by ENDIF. Otherwise the rest of the line is
    // the conditional part, and POPNJUMP_CRLF is written.
    if (pars.NextTok() == btkCRLF) {
        Writeline(atkpopnjump_endif, QStringLiteral("POPNJUMP_ENDIF"));
        ++ifcnt;
        // Each block IF gets an elseSeen entry, removed again by its ENDIF.
        elseSeen.append(false);
    } else {
        Writeline(atkpopnjump_crlf, QStringLiteral("POPNJUMP_CRLF"));
    }
}

// A block takes one ELSE: a second one would leave the first branch's end unreachable.
void TBasicManager::CompileElse()
{
    // The ifcnt test comes first, so elseSeen.last() is only read while an IF block is open and
    // elseSeen is not empty.
    if (ifcnt == 0 || elseSeen.last()) {
        SetErrore(QStringLiteral("ELSE without IF"));
        return;
    }
    elseSeen.last() = true;
    Writeline(atkElse, QStringLiteral("ELSE"));
    pars.Advance();
}

void TBasicManager::CompileEndif()
{
    if (ifcnt == 0) {
        SetErrore(QStringLiteral("ENDIF without IF"));
        return;
    }
    Writeline(atkEndif, QStringLiteral("ENDIF"));
    --ifcnt;
    elseSeen.removeLast();
    pars.Advance();
}

// WHILE and UNTIL: the condition, then the mnemonic with the index of the condition's first line.
void TBasicManager::CompileConditionLoop(const char *mnemonic)
{
    // The mnemonic alone tells the two apart; UNTIL is refused before any token is consumed.
    const bool isUntil = qstrcmp(mnemonic, "UNTIL") == 0;
    if (isUntil && repeatcnt == 0) {
        SetErrore(QStringLiteral("UNTIL without REPEAT"));
        return;
    }
    pars.Advance();
    const qsizetype k = routput->size();
    CompileCondition();
    WriteParts(isUntil ? atkUntil : atkWhile, {QString::fromLatin1(mnemonic), u" ", QString::number(k)});
    // UNTIL closes a REPEAT, while WHILE opens a block that ENDWHILE closes.
    if (isUntil)
        --repeatcnt;
    else
        ++whilecnt;
}

void TBasicManager::CompileLoopEnd(int &counter, const char *mnemonic, const char *error)
{
    if (counter == 0) {
        SetErrore(QLatin1String(error));
        return;
    }
    // The line's kind is looked up from the mnemonic itself.
    Writeline(MnemonicKind(mnemonic), QLatin1String(mnemonic));
    --counter;
    pars.Advance();
}

void TBasicManager::CompileNext()
{
    // NEXT writes the same ENDWHILE line an ENDWHILE writes, since a FOR compiles to a WHILE loop,
    // but it is checked against forcnt. A variable name after NEXT is stepped over.
    CompileLoopEnd(forcnt, "ENDWHILE", "NEXT without FOR");
    if (!HasError() && pars.CurrTok() == btkIdentifier)
        pars.Advance();
}

void TBasicManager::CompileLoopJump(const char *mnemonic, const char *error)
{
    // BREAK and CONTINUE need at least one open FOR, WHILE or REPEAT.
    if (forcnt + whilecnt + repeatcnt == 0) {
        SetErrore(QLatin1String(error));
        return;
    }
    Writeline(MnemonicKind(mnemonic), QLatin1String(mnemonic));
    pars.Advance();
}

// The variable starts one step below its start value; every pass adds the step and runs the body while the limit,
// evaluated again on each pass, is not passed.
void TBasicManager::CompileFor()
{
    ++forcnt;
    // Only a header that is complete takes this error back at its end, so every early return from
    // the header leaves "FOR Syntax" set.
    SetErrore(QStringLiteral("FOR Syntax"));
    // The header's own error is set ahead; faults inside its expressions must still count as first faults.
    const int outer = exprErrorBase;
    exprErrorBase = ferrore;
    CompileForHeader();
    exprErrorBase = outer;
}

void TBasicManager::CompileForHeader()
{
    pars.Advance();
    if (pars.CurrTok() != btkIdentifier)
        return;
    const QStringView v = pars.CurrView();
    pars.Advance();
    if (pars.CurrTok() != btkEqual)
        return;
    pars.Advance();
    CompileNumExpr();
    // The step is not parsed yet, so a PUSHC without operand is written here. replace fills it in
    // with the step once its value is known.
    const qsizetype placeholder = routput->size();
    Writeline(atkpushc, QStringLiteral("PUSHC"));
    Writeline(atkSub, QStringLiteral("SUB"));
    WriteParts(atkPopStore, {u"POPSTORE @", v});
    // k is the index of the limit's first line, the target of the WHILE written at the end.
    const qsizetype k = routput->size();
    if (pars.CurrTok() != btkTo)
        return;
    pars.Advance();
    CompileNumExpr();
    double step = 1;
    if (pars.CurrTok() == btkStep) {
        pars.Advance();
        // STEP takes only a literal, optionally negated, so its sign is known while compiling and
        // picks GE or LE. A zero step ends the header with its error still set.
        const bool negative = pars.CurrTok() == btkMinus;
        if (negative)
            pars.Advance();
        if (pars.CurrTok() != btkNumber && pars.CurrTok() != btkFloat)
            return;
        step = negative ? -FiniteLiteral() : FiniteLiteral();
        pars.Advance();
        if (step == 0)
            return;
    }
    // FOR i = 1 TO 5 STEP 2 writes PUSHC 1, PUSHC 2 (filled in later), SUB, POPSTORE @i, then from
    // line k PUSHC 5, PUSHC 2, FORCYCLE @i, GE, WHILE k.
    const QString pushStep = QStringLiteral("PUSHC ") + NumberToText(step);
    Writeline(atkpushc, pushStep);
    WriteParts(atkForcycle, {u"FORCYCLE @", v});
    Writeline(step > 0 ? atkGe : atkLe, step > 0 ? QStringLiteral("GE") : QStringLiteral("LE"));
    WriteParts(atkWhile, {u"WHILE ", QString::number(k)});
    routput->replace(placeholder, atkpushc, pushStep);
    // The empty call takes back the "FOR Syntax" set at the start.
    SetErrore(QString());
}

void TBasicManager::CompileJump(const char *mnemonic, const char *insideError)
{
    // GOTO and GOSUB are refused inside a function.
    if (infunc) {
        SetErrore(QLatin1String(insideError));
        return;
    }
    pars.Advance();
    if (pars.CurrTok() != btkNumber) {
        SetErrore(QStringLiteral("Label expected"));
        return;
    }
    const qint64 n = LabelValue();
    if (n == 0) {
        SetErrore(QStringLiteral("Unknown Label"));
        return;
    }
    // GOTO 100 writes JUMP 100, and GOSUB 100 writes CALL 100.
    WriteParts(MnemonicKind(mnemonic), {QString::fromLatin1(mnemonic), u" ", QString::number(n)});
    pars.Advance();
}

void TBasicManager::CompileReturn()
{
    pars.Advance();
    // Outside a function RETURN ends a GOSUB. Inside one it returns an expression of the
    // function's kind.
    if (!infunc) {
        Writeline(atkReturn, QStringLiteral("RETURN"));
        return;
    }
    CompileExpression(lastfunc == btkStrFunction ? akString : lastfunc == btkImageFunction ? akPointer : akNumber);
    Writeline(atkretfunc, QStringLiteral("RETFUNC"));
}

namespace {

// The signature letter of a parameter or LOCAL name, or 0 when the token is no variable name.
char SignatureLetter(TBasToken t)
{
    switch (t) {
    case btkIdentifier: return 'n';
    case btkStrIdentifier: return '$';
    case btkImageIdentifier: return '#';
    default: return 0;
    }
}

// The machine addresses a frame through negative variable numbers and the preprocessor keeps 256 names a frame:
// beyond these a name would silently land on a global cell.
constexpr int MaxLocals = 99;
constexpr int MaxFrameNames = 256;

}  // namespace

void TBasicManager::CompileFunction()
{
    // A FUNCTION met while a function is open is refused.
    if (infunc) {
        SetErrore(QStringLiteral("Nested Functions"));
        return;
    }
    // A function may not start while a block is open; each open block is reported.
    if (!CheckBlocksClosed())
        return;
    infunc = true;
    pars.Advance();
    // The token after FUNCTION must be a function name, and its kind gives the kind of the result.
    lastfunc = pars.CurrTok();
    if (lastfunc != btkNumFunction && lastfunc != btkStrFunction && lastfunc != btkImageFunction) {
        SetErrore(QStringLiteral("Function declaration"));
        return;
    }
    const QString name = pars.Currs();
    pars.Advance();
    QStringList params;
    QString signature;
    // Parameters are read until ), each adding its letter to the signature. After a parameter, any
    // token other than ) is stepped over as the separator. A token that is no variable name, the
    // end of the text included, stops the loop with an error.
    while (pars.CurrTok() != btkRoundClose) {
        const char letter = SignatureLetter(pars.CurrTok());
        if (!letter) {
            SetErrore(QStringLiteral("Function parameters"));
            return;
        }
        signature += QLatin1Char(letter);
        params.prepend(pars.Currs());
        pars.Advance();
        if (pars.CurrTok() == btkRoundClose)
            break;
        pars.Advance();   // the separator between two parameters
    }
    // A function f with the parameters a and b$ writes FUNCTION f@n$, the same key CompileCall
    // builds for a call with a number and a string.
    Writeline(atkFunction, QStringLiteral("FUNCTION ") + name + u'@' + signature);
    pars.Advance();
    QStringList locals;
    // LOCAL names form a comma-separated list, each of any kind, kept in reverse order like the
    // parameters.
    if (pars.CurrTok() == btkLocal) {
        do {
            pars.Advance();
            if (!SignatureLetter(pars.CurrTok())) {
                SetErrore(QStringLiteral("Variable expected"));
                return;
            }
            locals.prepend(pars.Currs());
            pars.Advance();
        } while (pars.CurrTok() == btkComma);
    }
    if (locals.size() > MaxLocals) {
        SetErrore(QStringLiteral("Too many LOCAL variables"));
        return;
    }
    if (locals.size() + 3 + params.size() > MaxFrameNames) {
        SetErrore(QStringLiteral("Too many function parameters"));
        return;
    }
    // With LOCAL x, y and the parameters a, b$, the line is * 2 y x @0 @1 @2 b$ a *: the count of
    // locals, the locals, three names @0 @1 @2, then the parameters.
    QString frame = QStringLiteral("* %1 ").arg(locals.size());
    for (const QString &l : locals)
        frame += l + u' ';
    frame += QStringLiteral("@0 @1 @2 ");
    for (const QString &p : params)
        frame += p + u' ';
    Writeline(atkSymbol, frame + u'*');
}

// A function that ends without RETURN answers 0, the empty string or the null pointer.
void TBasicManager::CompileEndfunc()
{
    if (!infunc) {
        SetErrore(QStringLiteral("Misplaced Endfunc"));
        return;
    }
    // Blocks opened inside the function must be closed before its end.
    if (!CheckBlocksClosed())
        return;
    infunc = false;
    pars.Advance();
    // The default result matching the function's kind is pushed, so falling off the end returns
    // like RETFUNC.
    if (lastfunc == btkStrFunction)
        Writeline(atkpushcs, QStringLiteral("PUSHC$ \"\""));
    else if (lastfunc == btkImageFunction)
        Writeline(atkpushi, QStringLiteral("PUSH# ") + TPreprocess::NullPointerCell);
    else
        Writeline(atkpushc, QStringLiteral("PUSHC 0"));
    Writeline(atkretfunc, QStringLiteral("RETFUNC"));
    Writeline(atkEndfunc, QStringLiteral("ENDFUNC"));
}
