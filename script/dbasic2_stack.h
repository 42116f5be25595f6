#pragma once

// The stack primitives of the machine, shared by its run loop and its handlers: inline, so that the run loop's
// common paths carry no call. Every index is checked; a bad one ends the run with a message.

#include "script/dbasic2.h"

inline const QString StackOverflow = QStringLiteral("Script Stack overflow");
// The drop of an operator's or a call's top cell, and the type check of a number's pop, say it without the
// "Script" the other primitives put in front.
inline const QString DropOverflow = QStringLiteral("Stack overflow");
inline const QString NumberWrongType = QStringLiteral("stack wrong type");
inline const QString WrongType = QStringLiteral("Script stack wrong type");

inline bool TExecutive::PushCell()
{
    if (stkp >= StackCells) {
        Fail(StackOverflow);
        return false;
    }
    if (++stkp == StackCells)
        Message(StackOverflow);
    return true;
}

inline void TExecutive::PushNum(double v)
{
    if (PushCell()) {
        stackmem[stkp].n = v;
        typstack[stkp] = ctNumber;
    }
}

inline void TExecutive::PushPtr(TPointer v)
{
    if (PushCell()) {
        stackmem[stkp].p = v;
        typstack[stkp] = ctPointer;
    }
}

inline void TExecutive::PushStr(const QString &v)
{
    if (PushCell()) {
        stackmem[stkp].s = v;
        typstack[stkp] = ctString;
    }
}

inline bool TExecutive::Drop()
{
    if (stkp <= 0) {
        Fail(DropOverflow);
        return false;
    }
    --stkp;
    return true;
}

inline bool TExecutive::PopCheck(TCellType type)
{
    if (stkp <= 0) {
        Fail(StackOverflow);
        return false;
    }
    if (typstack[stkp] != type)
        Message(type == ctNumber ? NumberWrongType : WrongType);
    return true;
}

inline double TExecutive::PopNum()
{
    return PopCheck(ctNumber) ? stackmem[stkp--].n : 0;
}

inline TPointer TExecutive::PopPtr()
{
    return PopCheck(ctPointer) ? stackmem[stkp--].p : 0;
}

inline QString TExecutive::PopStr()
{
    return PopCheck(ctString) ? stackmem[stkp--].s : QString();
}

inline TAsmData *TExecutive::FindVariable(qint32 v)
{
    if (v >= 0 && size_t(v) < datamem.size())
        return &datamem[size_t(v)];
    const qint64 cell = qint64(basep) + 100 + v;
    if (v < 0 && cell >= 1 && cell <= StackCells)
        return &stackmem[cell];
    return nullptr;
}

inline TAsmData *TExecutive::Variable(qint32 v)
{
    TAsmData *found = FindVariable(v);
    if (!found)
        Fail(QStringLiteral("Script Bad variable number"));
    return found;
}
