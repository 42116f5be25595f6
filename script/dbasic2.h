#pragma once

// The assembler text shared by the compiler, the preprocessor and the machine: the line scanner TAsmParser, the
// token kinds and the mnemonic table; and the stack machine TExecutive that loads and runs a preprocessed text.

#include "script/asmtext.h"
#include "script/podarray.h"
#include "script/dbasic3.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Token kinds. The ordinals are stored by the preprocessor with each line, so the order is fixed.
enum TAsmToken : quint8 {
    atkNull, atkAdd, atkAdds, atkAddcrlfs, atkAnd, atkBreak, atkCall, atkCallex, atkCallexs, atkCallexi, atkCls,
    atkComma, atkContinue, atkCRLF, atkDiv, atkElse, atkEnd, atkEndfunc, atkEndif, atkEndWhile, atkEq, atkEqs,
    atkErr, atkExit, atkFloat, atkFor, atkForcycle, atkFunction, atkGe, atkGes, atkGt, atkGts, atkIdentifier, atkIf,
    atkImageArray, atkImageFunction, atkImageIdentifier, atkInitfunc, atkInput, atkInputs, atkInv, atkJump, atkLe,
    atkLes, atkLt, atkLts, atkLocate, atkMax, atkMin, atkMod, atkMul, atkNe, atkNes, atkNext, atkNone, atkNop, atkNot,
    atkNumber, atkOr, atkPause, atkPopnjump, atkpopnjump_crlf, atkpopnjump_endif, atkPop, atkPopbp, atkPopStore,
    atkPopstores, atkpopstorei, atkPow, atkPrint, atkpush, atkPushbpsp, atkpushc, atkpushs, atkpushcs, atkpushi,
    atkpushitag, atkRepeat, atkretfunc, atkReturn, atkString, atkStrIdentifier, atkSub, atkSubs, atkSymbol, atkTo,
    atkUnknown, atkUntil, atkWhile
};

// One token as the scanner finds it, without building its text: the loader and the preprocessor read every line
// through these, so a pass over the text allocates nothing per token.
struct TAsmTokenView
{
    TAsmToken kind = atkNull;
    qint32 pos = 0;      // index of its first character (of a quoted string: after the quote)
    QStringView text;    // its characters in the line; a line break reads as CR LF
    bool zeroFirst = false;   // a number that begins with ".": its text is "0" followed by `text`
    double value = 0;    // a number's value
};

// Scans one assembler line into tokens: a mnemonic and at most one operand, plus the line marker and label shapes.
class TAsmParser
{
public:
    const QChar *psource = nullptr;   // NUL-terminated line, not owned
    qint32 idx = 0;

    void LoadLine(const QChar *p);   // `p` must stay valid while it is scanned
    void LoadLine(const QString &line);   // keeps its own reference to the line
    // Scans `line` without a reference of its own: the caller keeps it alive and unchanged while it is scanned.
    // (A reference costs an atomic count on every line of a pass.)
    void Borrow(const QString &line);
    void Advance(QString &data, qint32 &tokenpos, TAsmToken &tok);
    QString NextString();
    QString SecondArg(const QString &s);
    // The next token; its text stays valid while the loaded line does.
    TAsmTokenView Scan();
    // The token after the next one: the operand of a line written by the compiler or the preprocessor, whose
    // first token is known already and ends at a blank or at the end of the line (it is passed over, not read).
    TAsmTokenView ScanOperand();
    // The text of a token as Advance gives it.
    static QString TextOf(const TAsmTokenView &t);

    // The mnemonic kind of a name, or `kind` when the name is no mnemonic (case-insensitive).
    static TAsmToken LookupMnemonic(TAsmToken kind, QStringView text);

private:
    QString held;   // the line of LoadLine(QString), so a temporary argument cannot leave psource dangling

    void ScanNumber(TAsmTokenView &t);
    void ScanName(TAsmTokenView &t);
};

// ---- The machine ------------------------------------------------------------------------------------------------

enum TCellType : quint8 { ctNumber = 0, ctPointer = 1, ctString = 2 };

// One value cell: global variables and stack cells. The three parts live side by side.
struct TAsmData
{
    double n = 0;
    TPointer p = 0;
    QString s;
};

// What the machine runs: one compact record per instruction, built once at load.
// The instructions as the text says them, each with the checks the text needs. The loader puts in a variant
// without a check where it proves the check passes: JumpV, PopnjumpV and CallV for a target inside the program,
// PushG and PopstoreG for a global cell that exists.
#define TARNWICK_PLAIN_OPCODES(X)                                                                                     \
    X(Nop) X(Line) X(Add) X(Sub) X(Mul) X(Div) X(Mod) X(Pow) X(Min) X(Max) X(Inv) X(Not)                            \
    X(Eq) X(Ne) X(Gt) X(Ge) X(Lt) X(Le) X(Eqs) X(Nes) X(Gts) X(Ges) X(Lts) X(Les)                                  \
    X(Adds) X(Subs) X(Addcrlfs) X(Pushc) X(Pushcs) X(Push) X(Pushs) X(Pushi) X(Pushitag)                            \
    X(Popstore) X(Popstores) X(Popstorei) X(Pop) X(Forcycle) X(Jump) X(Popnjump) X(Call) X(Return)                  \
    X(Initfunc) X(Retfunc) X(Callex) X(Callexs) X(Callexi) X(Print) X(Input) X(Inputs) X(Cls) X(End) X(Err)         \
    X(JumpV) X(PopnjumpV) X(CallV) X(PushG) X(PopstoreG)

// Instructions fused at load from the commonest sequences; each stands for its record and the next ones, whose
// operands it reads in place. <op>C: PUSHC and the operator; <op>G: PUSH of a global and the operator; Jn<cmp>:
// the comparison and POPNJUMP; Jn<cmp>C: PUSHC, the comparison and POPNJUMP; ForGe, ForLe: PUSHC of the step,
// FORCYCLE of a global, GE or LE, and POPNJUMP.
#define TARNWICK_FUSED_OPCODES(X)                                                                                     \
    X(AddC) X(SubC) X(MulC) X(DivC) X(EqC) X(NeC) X(GtC) X(GeC) X(LtC) X(LeC)                                        \
    X(AddG) X(SubG) X(MulG) X(DivG) X(EqG) X(NeG) X(GtG) X(GeG) X(LtG) X(LeG)                                        \
    X(JnEq) X(JnNe) X(JnGt) X(JnGe) X(JnLt) X(JnLe)                                                                  \
    X(JnEqC) X(JnNeC) X(JnGtC) X(JnGeC) X(JnLtC) X(JnLeC)                                                            \
    X(ForGe) X(ForLe)

#define TARNWICK_OPCODE_ENUM(name) op##name,
enum TOpcode : quint8 { TARNWICK_PLAIN_OPCODES(TARNWICK_OPCODE_ENUM) TARNWICK_FUSED_OPCODES(TARNWICK_OPCODE_ENUM) };
#undef TARNWICK_OPCODE_ENUM

struct TIstr
{
    TOpcode proc = opEnd;    // what the run without progress events runs: `plain` or a fused instruction
    TOpcode plain = opEnd;   // the instruction of this line alone, chosen at load
    qint32 i = 0;            // variable number, target, locals, string constant index or routine identifier
    double n = 0;            // the constant of PUSHC
};

// Print procedure: one output line, or nullptr to clear the output.
using TPrintproc2 = std::function<void(const QString *text)>;
// Progress event, called with its sender during a run.
using TNotifyEvent = std::function<void(void *sender)>;

class TExecutive
{
public:
    static constexpr int StackCells = 200;    // cells 1 to 200 are usable
    static constexpr int GlobalCells = 501;   // variable numbers 0 to 500 at least; a program with more names grows them
    static constexpr int MaxMessages = 10;    // a run that has shown this many run-time messages ends

    TExecutive();
    TExecutive(const TExecutive &) = delete;
    TExecutive &operator=(const TExecutive &) = delete;

    void Clear();
    // Builds the program from a preprocessed assembler text. Refused while a run is in progress.
    void LoadSource(const TAsmText &ls);
    void LoadSource(const QStringList &ls) { LoadSource(TAsmText(ls)); }
    // Runs the loaded program to its end. callbackproc is called every 16 instructions when callbackobj is set.
    void Execute(const TPrintproc2 &pproc, const TNotifyEvent &callbackproc, void *callbackobj);
    void Stop() { ended = true; }
    bool Running() const { return running; }

    TPointer tagobject = 0;   // the host object that THIS# gives
    qint32 lastline = 0;      // BASIC line of the statement running; 0 after END
    std::vector<TAsmData> datamem = std::vector<TAsmData>(GlobalCells);

    // Instruction count of the loaded program (without its closing END).
    qsizetype ProgramSize() const { return qsizetype(asmprog.size()) - 1; }

private:
    TPrintproc2 printproc2;
    std::vector<QString> strcnst;   // the program's string constants, made once at load
    bool ended = false;
    bool running = false;
    TAsmParser apars;
    qint32 stkp = 0;
    qint32 prgc = 0;
    qint32 basep = 0;
    TPodArray<TIstr> asmprog;
    TAsmData stackmem[StackCells + 1];
    quint8 typstack[StackCells + 1] = {};
    int messages = 0;

    // With progress events every instruction is counted, so only plain instructions run; without, fused ones do.
    template <bool Progress>
    void RunLoop(const TNotifyEvent &callbackproc, void *callbackobj);
    // After loading: puts in the variants the loader can prove and the fused instructions.
    void Prove();
    void Fuse();
    void Fail(const QString &message);      // shows a run-time message and ends the run
    void Message(const QString &message);   // shows a run-time message; the run goes on (up to MaxMessages)

    // Stack primitives.
    bool PushCell();
    void PushNum(double v);
    void PushPtr(TPointer v);
    void PushStr(const QString &v);
    bool Drop();
    bool PopCheck(TCellType type);
    double PopNum();
    TPointer PopPtr();
    QString PopStr();
    TAsmData *Variable(qint32 v);
    TAsmData *FindVariable(qint32 v);   // like Variable, without the message
    TAsmData *ReleaseJoinTarget(const TIstr &next, TAsmData &a, const TAsmData &b);
    qint32 JumpTo(qint64 target, qint32 pc);
    static constexpr TPointer NoReturn = ~TPointer(0);
    TPointer FastReturn();
    const QString *StringConstant(qint32 index);
    bool JoinFits(qsizetype length);

    // Handlers that are more than a few lines.
    void OpForcycle(qint32 v);
    void OpInitfunc(qint32 locals);
    qint32 OpRetfunc(qint32 pc);
    void OpCallex(qint32 id, TArgKind kind);
    void OpPrint();
    void OpInput();
    QString AskInput();
};
