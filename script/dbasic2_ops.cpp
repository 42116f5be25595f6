// The machine's run and its handlers that are more than a few lines: calls, frames, PRINT and INPUT, and the
// messages. Every index the machine uses is checked; a bad one ends the run with a message, so no script, however
// hand-made, can reach outside the machine's memory.

#include "script/dbasic2_stack.h"

#include "script/ScriptUi.h"

#include <cmath>
#include <exception>

// The string parts of the globals keep their text; only numbers and pointers go back to zero, and
// the stack, the instruction index and `ended` start over.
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
    // With a callback object every instruction is counted and only plain handlers run; without
    // one, the fused handlers chosen at load run.
    try {
        if (callbackobj)
            RunLoop<true>(callbackproc, callbackobj);
        else
            RunLoop<false>(callbackproc, callbackobj);
    } catch (const std::exception &e) {
        ScriptUi().ShowMessage(QStringLiteral("Script error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ScriptUi().ShowMessage(QStringLiteral("Script error"));
    }
    // Whether the loop returned or threw, the machine is left idle and without a print procedure,
    // so a later Execute can start.
    ended = true;
    running = false;
    printproc2 = nullptr;
}

void TExecutive::Message(const QString &message)
{
    ScriptUi().ShowMessage(message);
    // The count is shared with Fail: the tenth message of a run, whichever kind, ends it.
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

// The index to go on from: the loop's increment continues at the target. A bad target ends the run.
qint32 TExecutive::JumpTo(qint64 target, qint32 pc)
{
    if (target < 0 || target >= qint64(asmprog.size())) {
        Fail(QStringLiteral("Script Bad jump target"));
        return pc;
    }
    // One less than the target because the loop's NEXT adds one: target 5 gives 4, and the run
    // goes on at 5. On a bad target `pc` comes back unchanged, with the run ended.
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

void TExecutive::OpInitfunc(qint32 locals)
{
    // The caller's base goes on the stack first, and the new base points at that cell. Example:
    // stkp 10 and 3 locals give the saved base in cell 11, basep 11 and stkp 14.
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
    // `r` is the top, the function's result. Below the base the frame holds, from the top down,
    // the saved base, the return index and the argument count.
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
    // Example: basep 8, r 12, count 2: the three pops leave stkp 5; 5 - 2 + 1 gives 4, and the
    // result moves from cell 12 to cell 4 over the arguments.
    stkp = stkp - k + 1;
    stackmem[stkp] = stackmem[r];
    typstack[stkp] = typstack[r];
    // A return index too large for qint32 becomes -1, so JumpTo refuses it instead of wrapping.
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
    // The arguments are taken from the top down, so slot 0 gets the last one pushed. Only the part
    // matching each cell's tag is written.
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
    // The items stay readable above the lowered top while the line is built. Odd positions are
    // items; even positions are "," or ";".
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
            // "," pads to the next 14-column zone, measured from the item just added: a
            // 5-character item gets 9 blanks, a 20-character one gets 14 - 20 + 14 = 8.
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
    // A cancelled box gives empty text.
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
    // Characters with codes up to 32 are trimmed from both ends before the text is read as a
    // number.
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    bool valid = false;
    PushNum(TextToNumber(QStringView(text).sliced(from, to - from), valid));
}
