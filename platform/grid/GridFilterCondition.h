#pragma once

#include "platform/grid/GridColumnKeys.h"
#include "platform/grid/WildcardPattern.h"

#include <QString>

// One column's condition as typed in the filter row. Text columns: plain text means "begins with", "*" or "%"
// stand for any run of characters ("*abc*" means "contains") and, in a text with them, "?" for one character
// (WildcardPattern); a leading "=", "<>", "<", "<=", ">", ">=" compares the whole value. Number and date columns:
// plain text means "equals", the same operators compare. Text compares without regard to case. A date without a
// time matches every time of that day.
class GridFilterCondition
{
public:
    enum class Op { None, BeginsWith, Contains, Like, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

    GridFilterCondition() = default;
    GridFilterCondition(const QString &typed, GridColumnKeys::Kind kind);

    bool isEmpty() const { return m_op == Op::None; }
    bool isValid() const { return m_valid; }   // a number or date that cannot be read matches no row
    Op op() const { return m_op; }
    bool matches(const GridColumnKeys &keys, int row) const;
    QString describe(const QString &caption) const;   // the filter box text, e.g. [Serial] begins with 'AB'

private:
    bool matchesText(const QString &key) const;
    bool matchesNumber(double key) const;

    Op m_op = Op::None;
    GridColumnKeys::Kind m_kind = GridColumnKeys::Kind::Text;
    QString m_shown;    // operand as typed
    QString m_folded;   // operand case-folded
    double m_number = 0;
    bool m_wholeDay = false;
    bool m_valid = true;
    WildcardPattern m_like;
};
