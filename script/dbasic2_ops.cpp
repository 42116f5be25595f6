// The run loop of the machine and its instruction handlers. Every index the machine uses is checked; a bad one
// ends the run with a message, so no script, however hand-made, can reach outside the machine's memory.

#include "script/dbasic2.h"

#include "script/ScriptUi.h"

#include <cmath>
#include <exception>

// The helpers of the run loop's hottest instructions: inlined into the loop, their failure paths stay out of line.
#define HOT [[gnu::always_inline]] inline

namespace {

const QString StackOverflow = QStringLiteral("Script Stack overflow");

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

void TExecutive::Clear()
{
    for (TAsmData &cell : datamem) {
        cell.n = 0;
        cell.p = 0;
    }
    stkp = 0;
    prgc = 0;
    ended = false;
}

void TExecutive::Execute(const TPrintproc2 &pproc, const TNotifyEvent &callbackproc, void *callbackobj)
{
    if (running)
        return;   // the facade refuses this with a message
    running = true;
    printproc2 = pproc;
    Clear();
    messages = 0;
    ResetArgSlots();
    try {
        RunLoop(callbackproc, callbackobj);
    } catch (const std::exception &e) {
        ScriptUi().ShowMessage(QStringLiteral("Script error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ScriptUi().ShowMessage(QStringLiteral("Script error"));
    }
    ended = true;
    running = false;
    printproc2 = nullptr;
}

void TExecutive::Message(const QString &message)
{
    ScriptUi().ShowMessage(message);
    if (++messages >= MaxMessages)
        ended = true;
}

void TExecutive::Fail(const QString &message)
{
    ScriptUi().ShowMessage(message);
    ++messages;
    ended = true;
}

// ---- Stack primitives -------------------------------------------------------------------------------------------

HOT bool TExecutive::PushCell()
{
    if (stkp >= StackCells) {
        Fail(StackOverflow);
        return false;
    }
    if (++stkp == StackCells)
        Message(StackOverflow);
    return true;
}

HOT void TExecutive::PushNum(double v)
{
    if (PushCell()) {
        stackmem[stkp].n = v;
        typstack[stkp] = ctNumber;
    }
}

void TExecutive::PushPtr(TPointer v)
{
    if (PushCell()) {
        stackmem[stkp].p = v;
        typstack[stkp] = ctPointer;
    }
}

void TExecutive::PushStr(const QString &v)
{
    if (PushCell()) {
        stackmem[stkp].s = v;
        typstack[stkp] = ctString;
    }
}

HOT bool TExecutive::Drop()
{
    if (stkp <= 0) {
        Fail(StackOverflow);
        return false;
    }
    --stkp;
    return true;
}

HOT bool TExecutive::PopCheck(TCellType type)
{
    if (stkp <= 0) {
        Fail(StackOverflow);
        return false;
    }
    if (typstack[stkp] != type)
        Message(QStringLiteral("Script stack wrong type"));
    return true;
}

HOT double TExecutive::PopNum()
{
    return PopCheck(ctNumber) ? stackmem[stkp--].n : 0;
}

TPointer TExecutive::PopPtr()
{
    return PopCheck(ctPointer) ? stackmem[stkp--].p : 0;
}

QString TExecutive::PopStr()
{
    return PopCheck(ctString) ? stackmem[stkp--].s : QString();
}

HOT TAsmData *TExecutive::FindVariable(qint32 v)
{
    if (v >= 0 && size_t(v) < datamem.size())
        return &datamem[size_t(v)];
    const qint64 cell = qint64(basep) + 100 + v;
    if (v < 0 && cell >= 1 && cell <= StackCells)
        return &stackmem[cell];
    return nullptr;
}

HOT TAsmData *TExecutive::Variable(qint32 v)
{
    TAsmData *found = FindVariable(v);
    if (!found)
        Fail(QStringLiteral("Script Bad variable number"));
    return found;
}

// `l$ = l$ + x` pushes a cell that shares the variable's string, so the join would copy the whole text on every
// pass. When the join's result goes straight back into a variable that shares the operand, that variable lets go
// of its share first and the join appends in place; then the variable takes the result at once, so a run stopped
// before the store still finds the text in it. A variable that is one of the join's own cells keeps its text.
TAsmData *TExecutive::ReleaseJoinTarget(const TIstr &next, TAsmData &a, const TAsmData &b)
{
    if (next.proc != opPopstores)
        return nullptr;
    TAsmData *v = FindVariable(qint32(next.i));
    if (!v || v == &a || v == &b || !v->s.isSharedWith(a.s))
        return nullptr;
    v->s = QString();
    return v;
}

// The index to go on from: the loop's increment continues at the target. A bad target ends the run.
qint32 TExecutive::JumpTo(qint64 target, qint32 pc)
{
    if (target < 0 || target >= qint64(asmprog.size())) {
        Fail(QStringLiteral("Script Bad jump target"));
        return pc;
    }
    return qint32(target) - 1;
}

const QString *TExecutive::StringConstant(qint32 index)
{
    if (index < 0 || size_t(index) >= strcnst.size()) {
        Fail(QStringLiteral("Script Bad string constant"));
        return nullptr;
    }
    return &strcnst[size_t(index)];
}

// ---- Handlers ---------------------------------------------------------------------------------------------------

bool TExecutive::JoinFits(qsizetype length)
{
    if (length <= MaxTextLength)
        return true;
    Fail(QStringLiteral("Script Text too long"));
    return false;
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

void TExecutive::OpInitfunc(qint32 locals)
{
    PushPtr(TPointer(basep));
    if (ended)
        return;
    if (locals < 0 || locals > StackCells - stkp) {
        Fail(StackOverflow);
        return;
    }
    basep = stkp;
    stkp += locals;
}

qint32 TExecutive::OpRetfunc(qint32 pc)
{
    const qint32 r = stkp;
    if (basep < 1 || basep > r) {
        Fail(QStringLiteral("Script Bad frame"));
        return pc;
    }
    stkp = basep;
    const TPointer savedBase = PopPtr();
    const TPointer back = PopPtr();
    const qint32 k = SaturateInt32(RoundEven(PopNum()));
    if (ended)
        return pc;
    if (savedBase > TPointer(StackCells) || k < 0 || k > stkp) {
        Fail(QStringLiteral("Script Bad frame"));
        return pc;
    }
    basep = qint32(savedBase);
    stkp = stkp - k + 1;
    stackmem[stkp] = stackmem[r];
    typstack[stkp] = typstack[r];
    return JumpTo(back > TPointer(INT32_MAX) ? -1 : qint64(back), pc);
}

void TExecutive::OpCallex(qint32 id, TArgKind kind)
{
    const qint32 k = SaturateInt32(RoundEven(PopNum()));
    if (ended)
        return;
    if (k < 0 || k > ArgSlotCount || k > stkp) {
        Fail(QStringLiteral("Script Bad argument count"));
        return;
    }
    const TRoutine *routine = RoutineById(id);
    if (!routine || routine->kind != kind) {
        Fail(QStringLiteral("Script Unknown function"));
        return;
    }
    for (int j = 0; j < k; ++j) {
        const TAsmData &cell = stackmem[stkp];
        switch (typstack[stkp]) {
        case ctNumber: ArgSlots[j].n = cell.n; break;
        case ctPointer: ArgSlots[j].p = cell.p; break;
        default: ArgSlots[j].s = cell.s; break;
        }
        --stkp;
    }
    switch (kind) {
    case akNumber: PushNum(routine->num()); break;
    case akPointer: PushPtr(routine->ptr()); break;
    case akString: {
        QString result;
        routine->str(result);
        PushStr(result);
        break;
    }
    }
}

void TExecutive::OpPrint()
{
    const qint32 c = SaturateInt32(RoundEven(PopNum()));
    if (ended)
        return;
    QString line;
    if (c < 0 || c > stkp) {
        Message(QStringLiteral("Script Print Stack overflow"));
        return;
    }
    const qint32 base = stkp - c;
    stkp = base;
    const QChar separator = LocaleDecimalSeparator();
    qsizetype itemLength = 0;
    for (qint32 position = 1; position <= c; ++position) {
        const qint32 cell = base + position;
        if (position % 2 == 1) {
            const qsizetype before = line.size();
            if (typstack[cell] == ctString)
                line += stackmem[cell].s;
            else
                line += u' ' + FormatGeneral(stackmem[cell].n, 13, separator) + u' ';
            itemLength = line.size() - before;
        } else if (stackmem[cell].s == QLatin1String(",")) {
            qsizetype w = 14 - itemLength;
            while (w < 0)
                w += 14;
            line += QString(w, u' ');
        } else if (stackmem[cell].s != QLatin1String(";")) {
            Message(QStringLiteral("Script Print syntax"));
            return;
        }
        if (!JoinFits(line.size()))
            return;
    }
    if (printproc2)
        printproc2(&line);
}

QString TExecutive::AskInput()
{
    const QString prompt = PopStr();
    if (ended)
        return {};
    QString value;
    if (!ScriptUi().InputBox(QStringLiteral("INPUT"), prompt, value))
        value.clear();
    return value;
}

void TExecutive::OpInput()
{
    const QString text = AskInput();
    if (ended)
        return;
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    bool valid = false;
    PushNum(TextToNumber(QStringView(text).sliced(from, to - from), valid));
}

// ---- The run loop -----------------------------------------------------------------------------------------------

#define BINARY(expr)                              \
    if (Drop()) {                                 \
        TAsmData &a = stackmem[stkp];             \
        const TAsmData &b = stackmem[stkp + 1];   \
        expr;                                     \
    }                                             \
    break

#define COMPARE_STRINGS(op)                                                              \
    BINARY(a.n = QStringView(a.s).compare(b.s, Qt::CaseSensitive) op 0 ? 1 : 0;         \
           typstack[stkp] = ctNumber)

void TExecutive::RunLoop(const TNotifyEvent &callbackproc, void *callbackobj)
{
    const TIstr *prog = asmprog.data();
    // The instruction index lives in a register while the loop runs; the machine's field gets it back at the end.
    qint32 pc = prgc;
    quint32 count = 0;
    while (!ended) {
        const TIstr &rec = prog[pc];
        switch (rec.proc) {
        case opNop: break;
        case opLine: lastline = rec.i; break;
        case opAdd: BINARY(a.n = a.n + b.n);
        case opSub: BINARY(a.n = a.n - b.n);
        case opMul: BINARY(a.n = a.n * b.n);
        case opDiv: BINARY(a.n = a.n / b.n);
        case opMod: BINARY(a.n = Mod(a.n, b.n));
        case opPow: BINARY(a.n = std::pow(a.n, b.n));
        case opMin: BINARY(if (a.n > b.n) a.n = b.n);
        case opMax: BINARY(if (b.n > a.n) a.n = b.n);
        case opEq: BINARY(a.n = a.n == b.n ? 1 : 0);
        case opNe: BINARY(a.n = a.n != b.n ? 1 : 0);
        case opGt: BINARY(a.n = a.n > b.n ? 1 : 0);
        case opGe: BINARY(a.n = a.n >= b.n ? 1 : 0);
        case opLt: BINARY(a.n = a.n < b.n ? 1 : 0);
        case opLe: BINARY(a.n = a.n <= b.n ? 1 : 0);
        case opEqs: COMPARE_STRINGS(==);
        case opNes: COMPARE_STRINGS(!=);
        case opGts: COMPARE_STRINGS(>);
        case opGes: COMPARE_STRINGS(>=);
        case opLts: COMPARE_STRINGS(<);
        case opLes: COMPARE_STRINGS(<=);
        case opAdds:
            BINARY(if (JoinFits(a.s.size() + b.s.size())) {
                TAsmData *target = ReleaseJoinTarget(prog[pc + 1], a, b);
                a.s += b.s;
                if (target)
                    target->s = a.s;
            });
        case opAddcrlfs:
            BINARY(if (JoinFits(a.s.size() + 2 + b.s.size())) {
                TAsmData *target = ReleaseJoinTarget(prog[pc + 1], a, b);
                a.s.append(u"\r\n").append(b.s);
                if (target)
                    target->s = a.s;
            });
        case opSubs: BINARY(CutEnd(a.s, b.n));
        case opInv:
        case opNot:
            if (stkp <= 0)
                Fail(StackOverflow);
            else if (rec.proc == opInv)
                stackmem[stkp].n = -stackmem[stkp].n;
            else
                stackmem[stkp].n = stackmem[stkp].n == 0 ? 1 : 0;
            break;
        case opPushc: PushNum(rec.n); break;
        case opPushcs:
            if (const QString *s = StringConstant(rec.i))
                PushStr(*s);
            break;
        case opPush:
            if (const TAsmData *v = Variable(rec.i))
                PushNum(v->n);
            break;
        case opPushs:
            if (const TAsmData *v = Variable(rec.i))
                PushStr(QString(v->s));   // a copy: the push may land on the very cell read
            break;
        case opPushi:
            if (const TAsmData *v = Variable(rec.i))
                PushPtr(v->p);
            break;
        case opPushitag: PushPtr(tagobject); break;
        case opPopstore: {
            const double value = PopNum();
            if (TAsmData *v = ended ? nullptr : Variable(rec.i))
                v->n = value;
            break;
        }
        case opPopstores: {
            const QString value = PopStr();
            if (TAsmData *v = ended ? nullptr : Variable(rec.i))
                v->s = value;
            break;
        }
        case opPopstorei: {
            const TPointer value = PopPtr();
            if (TAsmData *v = ended ? nullptr : Variable(rec.i))
                v->p = value;
            break;
        }
        case opPop: Drop(); break;
        case opForcycle: OpForcycle(rec.i); break;
        case opJump: pc = JumpTo(rec.i, pc); break;
        case opPopnjump:
            if (PopNum() == 0 && !ended)
                pc = JumpTo(rec.i, pc);
            break;
        case opCall:
            PushPtr(TPointer(pc + 1));
            if (!ended)
                pc = JumpTo(rec.i, pc);
            break;
        case opReturn: {
            const TPointer back = PopPtr();
            if (!ended)
                pc = JumpTo(back > TPointer(INT32_MAX) ? -1 : qint64(back), pc);
            break;
        }
        case opInitfunc: OpInitfunc(rec.i); break;
        case opRetfunc: pc = OpRetfunc(pc); break;
        case opCallex: OpCallex(rec.i, akNumber); break;
        case opCallexs: OpCallex(rec.i, akString); break;
        case opCallexi: OpCallex(rec.i, akPointer); break;
        case opPrint: OpPrint(); break;
        case opInput: OpInput(); break;
        case opInputs: {
            const QString text = AskInput();
            if (!ended)
                PushStr(text);
            break;
        }
        case opCls:
            if (printproc2)
                printproc2(nullptr);
            break;
        case opEnd:
            lastline = 0;
            ended = true;
            break;
        case opErr:
            if (const QString *s = StringConstant(rec.i))
                ScriptUi().ShowMessage(QStringLiteral("Script INTERNAL ERROR: ") + *s);
            ended = true;
            break;
        default:
            // Every record's handler is one of the cases above: the loader sets no other. Saying so spares the
            // dispatch its range check.
            __builtin_unreachable();
        }
        ++pc;
        if (callbackobj && (++count & 15) == 0)
            callbackproc(callbackobj);
    }
    prgc = pc;
}
