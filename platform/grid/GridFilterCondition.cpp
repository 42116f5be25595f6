/*
 * Parses what a user types in a filter cell into one condition and tests rows of GridColumnKeys
 * against it. A leading comparison operator is taken first. For text columns the rest is
 * case-folded and, without an operator, becomes a contains, wildcard or begins-with test; number
 * and date columns read the rest into a key and default to equality. describe gives the condition
 * back as a phrase such as "[Name] begins with 'ab'".
 */
#include "platform/grid/GridFilterCondition.h"

#include <cmath>

namespace {
struct OperatorText
{
    const char *text;
    GridFilterCondition::Op op;
};
// Longest first, so "<=" is not read as "<".
constexpr OperatorText kOperators[] = {
    {"<>", GridFilterCondition::Op::NotEqual}, {"<=", GridFilterCondition::Op::LessEqual},
    {">=", GridFilterCondition::Op::GreaterEqual}, {"=", GridFilterCondition::Op::Equal},
    {"<", GridFilterCondition::Op::Less}, {">", GridFilterCondition::Op::Greater},
};

const char *opWord(GridFilterCondition::Op op)
{
    switch (op) {
    case GridFilterCondition::Op::BeginsWith: return "begins with";
    case GridFilterCondition::Op::Contains: return "contains";
    case GridFilterCondition::Op::Like: return "like";
    case GridFilterCondition::Op::Equal: return "=";
    case GridFilterCondition::Op::NotEqual: return "<>";
    case GridFilterCondition::Op::Less: return "<";
    case GridFilterCondition::Op::LessEqual: return "<=";
    case GridFilterCondition::Op::Greater: return ">";
    case GridFilterCondition::Op::GreaterEqual: return ">=";
    case GridFilterCondition::Op::None: break;
    }
    return "";
}

bool isWildcard(QChar c) { return c == u'*' || c == u'%'; }
}

GridFilterCondition::GridFilterCondition(const QString &typed, GridColumnKeys::Kind kind)
    : m_kind(kind)
{
    QString operand = typed.trimmed();
    // A blank text leaves the operator None: the condition matches every row and describes as
    // empty.
    if (operand.isEmpty())
        return;
    for (const OperatorText &o : kOperators) {
        if (operand.startsWith(QLatin1String(o.text))) {
            m_op = o.op;
            // For example ">= 10" gives GreaterEqual with the operand "10".
            operand = operand.mid(int(qstrlen(o.text))).trimmed();
            break;
        }
    }
    m_shown = operand;
    if (kind == GridColumnKeys::Kind::Text) {
        m_folded = operand.toCaseFolded();
        // With an explicit operator, text compares with the whole folded operand, any wildcard
        // characters included as they are.
        if (m_op != Op::None)
            return;
        // "*abc*" becomes Contains "abc", "a*c" or "*a?b*" becomes Like, and a plain "abc" becomes
        // BeginsWith; the size check keeps a one-character text out of the Contains case.
        const QString inner = m_folded.mid(1, m_folded.size() - 2);
        if (m_folded.size() >= 2 && isWildcard(m_folded.front()) && isWildcard(m_folded.back())
            && !inner.contains(u'*') && !inner.contains(u'%') && !inner.contains(u'?')) {
            m_op = Op::Contains;
            m_folded = inner;
            m_shown = operand.mid(1, operand.size() - 2);
        } else if (m_folded.contains(u'*') || m_folded.contains(u'%')) {
            m_op = Op::Like;
            QString pattern = m_folded;
            // Both wildcard spellings reach WildcardPattern as "*".
            pattern.replace(u'%', u'*');
            m_like = WildcardPattern(pattern);
        } else {
            m_op = Op::BeginsWith;
        }
        return;
    }
    if (m_op == Op::None)
        m_op = Op::Equal;
    if (kind == GridColumnKeys::Kind::Number) {
        m_number = GridColumnKeys::numberKey(operand);
    } else {
        m_number = GridColumnKeys::dateKey(operand);
        // A date typed without a time compares by day; "2026-03-01 00:00" contains ':' and
        // compares with the exact instant.
        m_wholeDay = m_number == std::floor(m_number) && !operand.contains(u':');
    }
    // An operand that does not read as a number or date makes the condition match no row at all.
    m_valid = !std::isnan(m_number);
}

bool GridFilterCondition::matches(const GridColumnKeys &keys, int row) const
{
    if (m_op == Op::None)
        return true;
    if (!m_valid)
        return false;
    return keys.kind() == GridColumnKeys::Kind::Text ? matchesText(keys.text(row)) : matchesNumber(keys.number(row));
}

bool GridFilterCondition::matchesText(const QString &key) const
{
    switch (m_op) {
    case Op::BeginsWith: return key.startsWith(m_folded);
    case Op::Contains: return key.contains(m_folded);
    case Op::Like: return m_like.matches(key);
    case Op::Equal: return key == m_folded;
    case Op::NotEqual: return key != m_folded;
    case Op::Less: return key < m_folded;
    case Op::LessEqual: return key <= m_folded;
    case Op::Greater: return key > m_folded;
    case Op::GreaterEqual: return key >= m_folded;
    case Op::None: break;
    }
    return true;
}

bool GridFilterCondition::matchesNumber(double key) const
{
    // A null or unreadable key passes only "<>", so "<>5" keeps empty cells.
    if (std::isnan(key))
        return m_op == Op::NotEqual;
    // A whole day compares with the day of the key, so "=2026-03-01" finds 2026-03-01 14:30 too.
    const double k = m_wholeDay ? std::floor(key) : key;
    switch (m_op) {
    case Op::Equal: return k == m_number;
    case Op::NotEqual: return k != m_number;
    case Op::Less: return k < m_number;
    case Op::LessEqual: return k <= m_number;
    case Op::Greater: return k > m_number;
    case Op::GreaterEqual: return k >= m_number;
    default: break;
    }
    return true;
}

QString GridFilterCondition::describe(const QString &caption) const
{
    if (m_op == Op::None)
        return QString();
    // Numbers are shown bare, texts and dates quoted: "[Amount] > 10", "[Name] contains 'ab'".
    const QString operand = m_kind == GridColumnKeys::Kind::Number ? m_shown : u'\'' + m_shown + u'\'';
    return QStringLiteral("[%1] %2 %3").arg(caption, QLatin1String(opWord(m_op)), operand);
}
