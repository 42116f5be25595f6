#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// A comparison a check box may take its state from: two values, each a dataset field (Ds."field", also written
// <Ds."field">) or a constant ('text', a number, True, False), joined by =, <>, <, >, <= or >=:
// <Gages."status"> = 'S'. Texts compare as written (case counts), numbers by value, a field that holds nothing
// equals nothing. Anything else (and, or, functions) is no comparison: the caller lists it.
class ReportComparison
{
public:
    using FieldValue = std::function<QVariant(const QString &dataSet, const QString &field)>;

    // The comparison, with or without the delimiters [ ] around it; nothing when the text is no such comparison.
    static std::optional<ReportComparison> parse(const QString &text);
    bool evaluate(const FieldValue &value) const;
    // The datasets its fields name.
    QStringList dataSets() const;

    struct Operand
    {
        QString dataSet, field;   // a field when dataSet is set
        QVariant constant;
    };

private:
    enum Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };
    Operand left_, right_;
    Op op_ = Equal;
};
