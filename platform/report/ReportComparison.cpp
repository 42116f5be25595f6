/*
 * Parses a check box's comparison text into two operands and an operator, then evaluates it
 * against the current field values. readOperand tries four forms at a moving position: a field
 * reference, a quoted string, a number and a boolean, in that order. parse reads the left operand,
 * the operator and the right operand, and rejects any text left over. evaluate resolves each field
 * through the caller's lookup and orders the two values with compare, which orders booleans by
 * truth, values that read as numbers by value, and everything else as case-sensitive text.
 */
#include "platform/report/ReportComparison.h"

#include "platform/report/ReportExpression.h"

#include <QRegularExpression>

namespace {

using Operand = ReportComparison::Operand;

// One value at `at` (spaces before it skipped); false when none is there.
bool readOperand(const QString &text, qsizetype *at, Operand *operand)
{
    // \G anchors each pattern at the offset given to match, so an operand is read only where the
    // previous one ended; the field pattern captures an optional opening and closing angle bracket
    // so the check below can test them as a pair.
    static const QRegularExpression field(QStringLiteral(R"re(\G\s*(<\s*)?([^"<>\[\]=\s'][^"<>\[\]=']*?)\s*\.\s*"([^"]+)"\s*(>?))re"));
    static const QRegularExpression string(QStringLiteral(R"re(\G\s*'((?:[^']|'')*)')re"));
    // The look-ahead keeps 12abc or 1.2.3 from being read as a number.
    static const QRegularExpression number(QStringLiteral(R"re(\G\s*(-?\d+(?:\.\d+)?)(?![\w.]))re"));
    static const QRegularExpression boolean(QStringLiteral(R"re(\G\s*(true|false)\b)re"), QRegularExpression::CaseInsensitiveOption);
    // The brackets must pair: <Ds."f"> and Ds."f" are fields, while <Ds."f" with no closing
    // bracket is refused here and then fails the other patterns too.
    if (const auto m = field.match(text, *at); m.hasMatch() && (m.capturedLength(1) > 0) == (m.capturedLength(4) > 0)) {
        operand->dataSet = m.captured(2).trimmed();
        operand->field = m.captured(3);
        *at = m.capturedEnd();
        return true;
    }
    if (const auto m = string.match(text, *at); m.hasMatch()) {
        // Two quotes inside the literal stand for one: 'it''s' gives it's.
        operand->constant = m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
        *at = m.capturedEnd();
        return true;
    }
    if (const auto m = number.match(text, *at); m.hasMatch()) {
        operand->constant = m.captured(1).toDouble();
        *at = m.capturedEnd();
        return true;
    }
    if (const auto m = boolean.match(text, *at); m.hasMatch()) {
        operand->constant = m.captured(1).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        *at = m.capturedEnd();
        return true;
    }
    return false;
}

bool isNumber(const QVariant &value, double *number)
{
    // A boolean never counts as a number, so two booleans are never ordered by value here.
    if (value.typeId() == QMetaType::Bool)
        return false;
    bool ok = false;
    *number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

// <0, 0, >0; nothing when the values cannot be ordered (either holds nothing).
std::optional<int> compare(const QVariant &a, const QVariant &b)
{
    // A missing or null value on either side leaves the pair unordered; evaluate then holds only
    // for <>.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return std::nullopt;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(report_value_is_true(a)) - int(report_value_is_true(b));
    double x = 0, y = 0;
    if (isNumber(a, &x) && isNumber(b, &y))
        return x < y ? -1 : x > y ? 1 : 0;
    // Case counts: 'S' against 's' is not equal.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

}  // namespace

std::optional<ReportComparison> ReportComparison::parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    ReportComparison c;
    qsizetype at = 0;
    if (!readOperand(t, &at, &c.left_))
        return std::nullopt;
    while (at < t.size() && t.at(at).isSpace())
        ++at;
    static const struct
    {
        const char *text;
        Op op;
    } Ops[] = {{"<>", NotEqual}, {"<=", LessOrEqual}, {">=", GreaterOrEqual}, {"=", Equal}, {"<", Less}, {">", Greater}};
    bool found = false;
    for (const auto &o : Ops)
        if (QStringView(t).mid(at).startsWith(QLatin1String(o.text))) {
            c.op_ = o.op;
            at += qsizetype(qstrlen(o.text));
            found = true;
            break;
        }
    if (!found || !readOperand(t, &at, &c.right_))
        return std::nullopt;
    // Text left after the right operand (and, or, a call) rejects the whole comparison, as does
    // one with no field on either side.
    if (!t.mid(at).trimmed().isEmpty() || (c.left_.dataSet.isEmpty() && c.right_.dataSet.isEmpty()))
        return std::nullopt;
    return c;
}

bool ReportComparison::evaluate(const FieldValue &value) const
{
    auto resolve = [&value](const Operand &o) { return o.dataSet.isEmpty() ? o.constant : value(o.dataSet, o.field); };
    const std::optional<int> order = compare(resolve(left_), resolve(right_));
    // An unordered pair counts as unequal: only <> is true.
    if (!order)
        return op_ == NotEqual;
    switch (op_) {
    case Equal: return *order == 0;
    case NotEqual: return *order != 0;
    case Less: return *order < 0;
    case Greater: return *order > 0;
    case LessOrEqual: return *order <= 0;
    case GreaterOrEqual: return *order >= 0;
    }
    return false;
}

QStringList ReportComparison::dataSets() const
{
    QStringList names;
    for (const Operand *o : {&left_, &right_})
        if (!o->dataSet.isEmpty())
            names.append(o->dataSet);
    return names;
}
