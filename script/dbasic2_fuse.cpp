// What the loader proves of a program before it runs, and the instructions it fuses. Both only choose other
// handlers for the same records: the program, its indexes and what every instruction does stay as loaded.

#include "script/dbasic2.h"

namespace {

bool IsNumericOperator(TOpcode op)
{
    switch (op) {
    case opAdd: case opSub: case opMul: case opDiv: case opEq: case opNe: case opGt: case opGe: case opLt: case opLe:
        return true;
    default:
        return false;
    }
}

bool IsComparison(TOpcode op)
{
    return op >= opEq && op <= opLe;
}

// The fused instruction for `op` in a family laid out in the order ADD SUB MUL DIV EQ NE GT GE LT LE.
TOpcode OperatorOf(TOpcode first, TOpcode op)
{
    static constexpr TOpcode order[] = {opAdd, opSub, opMul, opDiv, opEq, opNe, opGt, opGe, opLt, opLe};
    for (int k = 0; k < 10; ++k)
        if (order[k] == op)
            return TOpcode(first + k);
    return op;
}

TOpcode BranchOf(TOpcode first, TOpcode comparison)
{
    return TOpcode(first + (comparison - opEq));   // EQ NE GT GE LT LE, in both orders
}

}  // namespace

// Jump targets inside the program and global cells that exist need no check when they run.
void TExecutive::Prove()
{
    const qint64 size = qint64(asmprog.size());
    for (TIstr &rec : asmprog) {
        const bool target = rec.i >= 0 && rec.i < size;
        const bool global = rec.i >= 0 && size_t(rec.i) < datamem.size();
        switch (rec.plain) {
        case opJump: if (target) rec.plain = opJumpV; break;
        case opPopnjump: if (target) rec.plain = opPopnjumpV; break;
        case opCall: if (target) rec.plain = opCallV; break;
        case opPush: if (global) rec.plain = opPushG; break;
        case opPopstore: if (global) rec.plain = opPopstoreG; break;
        default: break;
        }
        rec.proc = rec.plain;
    }
}

// Each record may start a sequence that one fused instruction runs; the records after it keep their own, so a
// jump into the middle of a sequence runs as before.
void TExecutive::Fuse()
{
    const size_t size = size_t(asmprog.size());
    auto plain = [&](size_t k) { return k < size ? asmprog[k].plain : opEnd; };
    for (size_t k = 0; k < size; ++k) {
        TIstr &rec = asmprog[k];
        const TOpcode next = plain(k + 1);
        if (rec.plain == opPushc && IsComparison(next) && plain(k + 2) == opPopnjumpV) {
            rec.proc = BranchOf(opJnEqC, next);
        } else if (rec.plain == opPushc && next == opForcycle && asmprog[k + 1].i >= 0
                   && size_t(asmprog[k + 1].i) < datamem.size() && (plain(k + 2) == opGe || plain(k + 2) == opLe)
                   && plain(k + 3) == opPopnjumpV) {
            rec.proc = plain(k + 2) == opGe ? opForGe : opForLe;
        } else if (rec.plain == opPushc && IsNumericOperator(next)) {
            rec.proc = OperatorOf(opAddC, next);
        } else if (rec.plain == opPushG && IsNumericOperator(next)) {
            rec.proc = OperatorOf(opAddG, next);
        } else if (IsComparison(rec.plain) && next == opPopnjumpV) {
            rec.proc = BranchOf(opJnEq, rec.plain);
        }
    }
}
