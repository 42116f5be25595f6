// The run loop of the machine: threaded code over the loaded records, with the instructions fused at load.

#include "script/dbasic2_stack.h"

#include "script/ScriptUi.h"

#include <cmath>

// Helpers of the run loop's hot instructions: inlined into the loop, their failure paths stay out of line.
#define HOT [[gnu::always_inline]] inline

namespace {

// MOD: the exact remainder with the sign of a, also for fractions (7.5 MOD 2 = 1.5); a zero divisor gives NaN.
// (The fraction of the quotient times b is not exact: 16001 MOD 1000 came out as 0.999999999999999.)
double Mod(double a, double b)
{
    return std::fmod(a, b);
}

// SUB$: the last round(b) characters of a go.
void CutEnd(QString &a, double b)
{
    const qint32 k = SaturateInt32(RoundEven(b));
    if (k >= a.size())
        a.clear();
    else if (k > 0)
        a.chop(k);
}

}  // namespace

// `l$ = l$ + x` pushes a cell that shares the variable's string, so the join would copy the whole text on every
// pass. When the join's result goes straight back into a variable that shares the operand, that variable lets go
// of its share first and the join appends in place; then the variable takes the result at once, so a run stopped
// before the store still finds the text in it. A variable that is one of the join's own cells keeps its text.
TAsmData *TExecutive::ReleaseJoinTarget(const TIstr &next, TAsmData &a, const TAsmData &b)
{
    if (next.plain != opPopstores)
        return nullptr;
    TAsmData *v = FindVariable(qint32(next.i));
    if (!v || v == &a || v == &b || !v->s.isSharedWith(a.s))
        return nullptr;
    v->s = QString();
    return v;
}

// RETFUNC when its frame is sound and its return index lies in the program: the index to go on at, with the frame
// removed as OpRetfunc removes it. Otherwise NoReturn, with nothing changed: OpRetfunc then does the whole work with
// its checks and messages.
HOT TPointer TExecutive::FastReturn()
{
    const qint32 r = stkp;
    const qint32 b = basep;
    if (b < 3 || b > r || typstack[b] != ctPointer || typstack[b - 1] != ctPointer || typstack[b - 2] != ctNumber)
        return NoReturn;
    const TPointer savedBase = stackmem[b].p;
    const TPointer back = stackmem[b - 1].p;
    const qint32 k = SaturateInt32(RoundEven(stackmem[b - 2].n));
    const qint32 below = b - 3;   // the top once the count, the return index and the saved base are gone
    if (savedBase > TPointer(StackCells) || k < 0 || k > below || back >= TPointer(asmprog.size()))
        return NoReturn;
    basep = qint32(savedBase);
    stkp = below - k + 1;
    stackmem[stkp] = stackmem[r];
    typstack[stkp] = typstack[r];
    return back;
}

HOT void TExecutive::OpForcycle(qint32 v)
{
    TAsmData *var = Variable(v);
    if (!var)
        return;
    if (stkp <= 0) {
        Fail(StackOverflow);
        return;
    }
    var->n += stackmem[stkp].n;
    stackmem[stkp].n = var->n;
}

// ---- The run loop -----------------------------------------------------------------------------------------------
// Threaded code: every handler ends by jumping straight to the next instruction's handler (computed goto where the
// compiler has it, a switch elsewhere). The common paths of the hot instructions need no check of `ended`: only a
// message, a routine, an input box, END and ERR can end a run, and those paths go on by NEXT or JUMP.

#if defined(__GNUC__)
#define DISPATCH() goto *labels[Progress ? prog[pc].plain : prog[pc].proc]
#else
#define DISPATCH() goto dispatch
#endif
// Go on at `target`, after counting this instruction and looking whether the run has ended.
#define JUMP(target)     \
    do {                 \
        pc = (target);   \
        goto checked;    \
    } while (0)
#define NEXT() JUMP(pc + 1)
// The same where nothing can have ended the run: without progress events, straight on.
#define JUMP_FAST(target)             \
    do {                              \
        pc = (target);                \
        if constexpr (Progress)       \
            goto checked;             \
        else                          \
            DISPATCH();               \
    } while (0)
// `k` is the number of instructions the record stands for.
#define NEXT_FAST(k) JUMP_FAST(pc + (k))

// Numeric operators: `a` below the top, `b` the top; one cell less. No tag is checked.
#define NUMERIC(expr)                                 \
    if (stkp > 0) {                                   \
        --stkp;                                       \
        TAsmData &a = stackmem[stkp];                 \
        const TAsmData &b = stackmem[stkp + 1];       \
        expr;                                         \
        NEXT_FAST(1);                                 \
    }                                                 \
    Fail(DropOverflow);                               \
    NEXT()

#define BINARY(expr)                              \
    if (Drop()) {                                 \
        TAsmData &a = stackmem[stkp];             \
        const TAsmData &b = stackmem[stkp + 1];   \
        expr;                                     \
    }                                             \
    NEXT()

#define COMPARE_STRINGS(op)                                                              \
    BINARY(a.n = QStringView(a.s).compare(b.s, Qt::CaseSensitive) op 0 ? 1 : 0;         \
           typstack[stkp] = ctNumber)

// A fused PUSHC or PUSH of a global (`value`) and a numeric operator. The cell the push fills is left as the two
// instructions would leave it (a local read before its first store sees it). When the push would be the 200th
// cell, the first instruction runs alone.
#define FUSED_OPERAND(value, expr, alone)                 \
    if (stkp < StackCells - 1) {                          \
        const double bn = (value);                        \
        stackmem[stkp + 1].n = bn;                        \
        typstack[stkp + 1] = ctNumber;                    \
        double &an = stackmem[stkp].n;                    \
        expr;                                             \
        NEXT_FAST(2);                                     \
    }                                                     \
    goto alone

// A fused comparison and POPNJUMP (its target proven at load): the two cells go, the jump is taken on 0.
#define FUSED_BRANCH(cmp, alone)                                          \
    if (stkp >= 2 && typstack[stkp - 1] == ctNumber) {                    \
        double &an = stackmem[stkp - 1].n;                                \
        an = an cmp stackmem[stkp].n ? 1 : 0;                             \
        stkp -= 2;                                                        \
        if (an == 0)                                                      \
            JUMP_FAST(prog[pc + 1].i);                                    \
        NEXT_FAST(2);                                                     \
    }                                                                     \
    goto alone

// POPSTORE, POPSTORE$, POPSTORE#: the pop with its type check, then the store into the variable's part.
#define POPSTORE(pop, part)                                                \
    const auto value = pop();                                              \
    if (TAsmData *v = ended ? nullptr : Variable(prog[pc].i))              \
        v->part = value;                                                   \
    NEXT()

// A number pushed as PUSHC pushes it, compared with the cell below, both cells gone and the POPNJUMP of record
// pc + k - 1 taken on 0: PUSHC, a comparison and POPNJUMP (k = 3), or the step of a FOR loop over a global (k = 4:
// PUSHC of the step, FORCYCLE, GE or LE against the limit below, POPNJUMP), where the number is the variable's
// new value.
#define FUSED_PUSH_BRANCH(value, cmp, k)                                         \
    if (stkp >= 1 && stkp < StackCells - 1 && typstack[stkp] == ctNumber) {      \
        const double bn = (value);                                               \
        stackmem[stkp + 1].n = bn;                                               \
        typstack[stkp + 1] = ctNumber;                                           \
        double &an = stackmem[stkp].n;                                           \
        an = an cmp bn ? 1 : 0;                                                  \
        stkp -= 1;                                                               \
        if (an == 0)                                                             \
            JUMP_FAST(prog[pc + (k) - 1].i);                                     \
        NEXT_FAST(k);                                                            \
    }                                                                            \
    goto L_Pushc
#define FUSED_BRANCH_C(cmp) FUSED_PUSH_BRANCH(prog[pc].n, cmp, 3)
#define FUSED_FOR(cmp) FUSED_PUSH_BRANCH(globals[prog[pc + 1].i].n += prog[pc].n, cmp, 4)

template <bool Progress>
void TExecutive::RunLoop(const TNotifyEvent &callbackproc, void *callbackobj)
{
#if defined(__GNUC__)
#define TARNWICK_LABEL(name) &&L_##name,
    static void *const labels[] = {TARNWICK_PLAIN_OPCODES(TARNWICK_LABEL) TARNWICK_FUSED_OPCODES(TARNWICK_LABEL)};
#undef TARNWICK_LABEL
#endif
    const TIstr *const prog = asmprog.data();
    TAsmData *const globals = datamem.data();
    // The instruction index lives in a register while the loop runs; the machine's field gets it back at the end.
    qint32 pc = prgc;
    quint32 count = 0;
    DISPATCH();   // Execute has just cleared `ended`: the first instruction always runs

checked:
    if constexpr (Progress) {
        if ((++count & 15) == 0)
            callbackproc(callbackobj);
    }
    if (ended) {
        prgc = pc;
        return;
    }
    DISPATCH();

#if !defined(__GNUC__)
dispatch:
    switch (Progress ? prog[pc].plain : prog[pc].proc) {
#define TARNWICK_CASE(name) case op##name: goto L_##name;
        TARNWICK_PLAIN_OPCODES(TARNWICK_CASE) TARNWICK_FUSED_OPCODES(TARNWICK_CASE)
#undef TARNWICK_CASE
    }
#endif

L_Nop: NEXT_FAST(1);
L_Line: lastline = prog[pc].i; NEXT_FAST(1);
L_Add: { NUMERIC(a.n = a.n + b.n); }
L_Sub: { NUMERIC(a.n = a.n - b.n); }
L_Mul: { NUMERIC(a.n = a.n * b.n); }
L_Div: { NUMERIC(a.n = a.n / b.n); }
L_Mod: { NUMERIC(a.n = Mod(a.n, b.n)); }
L_Pow: { NUMERIC(a.n = std::pow(a.n, b.n)); }
L_Min: { NUMERIC(if (a.n > b.n) a.n = b.n); }
L_Max: { NUMERIC(if (b.n > a.n) a.n = b.n); }
L_Eq: { NUMERIC(a.n = a.n == b.n ? 1 : 0); }
L_Ne: { NUMERIC(a.n = a.n != b.n ? 1 : 0); }
L_Gt: { NUMERIC(a.n = a.n > b.n ? 1 : 0); }
L_Ge: { NUMERIC(a.n = a.n >= b.n ? 1 : 0); }
L_Lt: { NUMERIC(a.n = a.n < b.n ? 1 : 0); }
L_Le: { NUMERIC(a.n = a.n <= b.n ? 1 : 0); }
L_Eqs: { COMPARE_STRINGS(==); }
L_Nes: { COMPARE_STRINGS(!=); }
L_Gts: { COMPARE_STRINGS(>); }
L_Ges: { COMPARE_STRINGS(>=); }
L_Lts: { COMPARE_STRINGS(<); }
L_Les: { COMPARE_STRINGS(<=); }
L_Adds: {
    BINARY(if (JoinFits(a.s.size() + b.s.size())) {
        TAsmData *target = ReleaseJoinTarget(prog[pc + 1], a, b);
        a.s += b.s;
        if (target)
            target->s = a.s;
    });
}
L_Addcrlfs: {
    BINARY(if (JoinFits(a.s.size() + 2 + b.s.size())) {
        TAsmData *target = ReleaseJoinTarget(prog[pc + 1], a, b);
        a.s.append(u"\r\n").append(b.s);
        if (target)
            target->s = a.s;
    });
}
L_Subs: { BINARY(CutEnd(a.s, b.n)); }
L_Inv:
L_Not:
    if (stkp <= 0) {
        Fail(StackOverflow);
        NEXT();
    }
    if (prog[pc].plain == opInv)
        stackmem[stkp].n = -stackmem[stkp].n;
    else
        stackmem[stkp].n = stackmem[stkp].n == 0 ? 1 : 0;
    NEXT_FAST(1);
L_Pushc:
    if (stkp < StackCells - 1) {
        ++stkp;
        stackmem[stkp].n = prog[pc].n;
        typstack[stkp] = ctNumber;
        NEXT_FAST(1);
    }
    PushNum(prog[pc].n);
    NEXT();
L_Pushcs:
    if (const QString *s = StringConstant(prog[pc].i))
        PushStr(*s);
    NEXT();
L_Push:
    if (const TAsmData *v = Variable(prog[pc].i))
        PushNum(v->n);
    NEXT();
L_PushG:
    if (stkp < StackCells - 1) {
        ++stkp;
        stackmem[stkp].n = globals[prog[pc].i].n;
        typstack[stkp] = ctNumber;
        NEXT_FAST(1);
    }
    PushNum(globals[prog[pc].i].n);
    NEXT();
L_Pushs:
    if (const TAsmData *v = Variable(prog[pc].i))
        PushStr(QString(v->s));   // a copy: the push may land on the very cell read
    NEXT();
L_Pushi:
    if (const TAsmData *v = Variable(prog[pc].i))
        PushPtr(v->p);
    NEXT();
L_Pushitag:
    PushPtr(tagobject);
    NEXT();
L_Popstore: { POPSTORE(PopNum, n); }
L_PopstoreG: {
    if (stkp > 0 && typstack[stkp] == ctNumber) {
        globals[prog[pc].i].n = stackmem[stkp--].n;
        NEXT_FAST(1);
    }
    const double value = PopNum();
    if (!ended)
        globals[prog[pc].i].n = value;
    NEXT();
}
L_Popstores: { POPSTORE(PopStr, s); }
L_Popstorei: { POPSTORE(PopPtr, p); }
L_Pop:
    if (stkp > 0) {
        --stkp;
        NEXT_FAST(1);
    }
    Fail(StackOverflow);
    NEXT();
L_Forcycle: OpForcycle(prog[pc].i); NEXT();
L_Jump: pc = JumpTo(prog[pc].i, pc); NEXT();
L_JumpV: JUMP_FAST(prog[pc].i);
L_Popnjump:
    if (PopNum() == 0 && !ended)
        pc = JumpTo(prog[pc].i, pc);
    NEXT();
L_PopnjumpV:
    if (stkp > 0 && typstack[stkp] == ctNumber) {
        if (stackmem[stkp--].n == 0)
            JUMP_FAST(prog[pc].i);
        NEXT_FAST(1);
    }
    if (PopNum() == 0 && !ended)
        JUMP(prog[pc].i);
    NEXT();
L_Call:
    PushPtr(TPointer(pc + 1));
    if (!ended)
        pc = JumpTo(prog[pc].i, pc);
    NEXT();
L_CallV:
    if (stkp < StackCells - 1) {
        ++stkp;
        stackmem[stkp].p = TPointer(pc + 1);
        typstack[stkp] = ctPointer;
        JUMP_FAST(prog[pc].i);
    }
    PushPtr(TPointer(pc + 1));
    if (!ended)
        JUMP(prog[pc].i);
    NEXT();
L_Return: {
    const TPointer back = PopPtr();
    if (!ended)
        pc = JumpTo(back > TPointer(INT32_MAX) ? -1 : qint64(back), pc);
    NEXT();
}
L_Initfunc: {
    const qint32 locals = prog[pc].i;
    if (stkp < StackCells - 1 && locals >= 0 && locals <= StackCells - (stkp + 1)) {
        ++stkp;
        stackmem[stkp].p = TPointer(basep);
        typstack[stkp] = ctPointer;
        basep = stkp;
        stkp += locals;
        NEXT_FAST(1);
    }
    OpInitfunc(locals);
    NEXT();
}
L_Retfunc:
    if (const TPointer back = FastReturn(); back != NoReturn)
        JUMP_FAST(qint32(back));
    pc = OpRetfunc(pc);
    NEXT();
L_Callex: OpCallex(prog[pc].i, akNumber); NEXT();
L_Callexs: OpCallex(prog[pc].i, akString); NEXT();
L_Callexi: OpCallex(prog[pc].i, akPointer); NEXT();
L_Print: OpPrint(); NEXT();
L_Input: OpInput(); NEXT();
L_Inputs: {
    const QString text = AskInput();
    if (!ended)
        PushStr(text);
    NEXT();
}
L_Cls:
    if (printproc2)
        printproc2(nullptr);
    NEXT();
L_End:
    lastline = 0;
    ended = true;
    NEXT();
L_Err:
    if (const QString *s = StringConstant(prog[pc].i))
        ScriptUi().ShowMessage(QStringLiteral("Script INTERNAL ERROR: ") + *s);
    ended = true;
    NEXT();

// ---- Fused instructions (never reached with progress events) ----
L_AddC: { FUSED_OPERAND(prog[pc].n, an = an + bn, L_Pushc); }
L_SubC: { FUSED_OPERAND(prog[pc].n, an = an - bn, L_Pushc); }
L_MulC: { FUSED_OPERAND(prog[pc].n, an = an * bn, L_Pushc); }
L_DivC: { FUSED_OPERAND(prog[pc].n, an = an / bn, L_Pushc); }
L_EqC: { FUSED_OPERAND(prog[pc].n, an = an == bn ? 1 : 0, L_Pushc); }
L_NeC: { FUSED_OPERAND(prog[pc].n, an = an != bn ? 1 : 0, L_Pushc); }
L_GtC: { FUSED_OPERAND(prog[pc].n, an = an > bn ? 1 : 0, L_Pushc); }
L_GeC: { FUSED_OPERAND(prog[pc].n, an = an >= bn ? 1 : 0, L_Pushc); }
L_LtC: { FUSED_OPERAND(prog[pc].n, an = an < bn ? 1 : 0, L_Pushc); }
L_LeC: { FUSED_OPERAND(prog[pc].n, an = an <= bn ? 1 : 0, L_Pushc); }
L_AddG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an + bn, L_PushG); }
L_SubG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an - bn, L_PushG); }
L_MulG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an * bn, L_PushG); }
L_DivG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an / bn, L_PushG); }
L_EqG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an == bn ? 1 : 0, L_PushG); }
L_NeG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an != bn ? 1 : 0, L_PushG); }
L_GtG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an > bn ? 1 : 0, L_PushG); }
L_GeG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an >= bn ? 1 : 0, L_PushG); }
L_LtG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an < bn ? 1 : 0, L_PushG); }
L_LeG: { FUSED_OPERAND(globals[prog[pc].i].n, an = an <= bn ? 1 : 0, L_PushG); }
L_JnEq: { FUSED_BRANCH(==, L_Eq); }
L_JnNe: { FUSED_BRANCH(!=, L_Ne); }
L_JnGt: { FUSED_BRANCH(>, L_Gt); }
L_JnGe: { FUSED_BRANCH(>=, L_Ge); }
L_JnLt: { FUSED_BRANCH(<, L_Lt); }
L_JnLe: { FUSED_BRANCH(<=, L_Le); }
L_JnEqC: { FUSED_BRANCH_C(==); }
L_JnNeC: { FUSED_BRANCH_C(!=); }
L_JnGtC: { FUSED_BRANCH_C(>); }
L_JnGeC: { FUSED_BRANCH_C(>=); }
L_JnLtC: { FUSED_BRANCH_C(<); }
L_JnLeC: { FUSED_BRANCH_C(<=); }
L_ForGe: { FUSED_FOR(>=); }
L_ForLe: { FUSED_FOR(<=); }
}

template void TExecutive::RunLoop<true>(const TNotifyEvent &, void *);
template void TExecutive::RunLoop<false>(const TNotifyEvent &, void *);
