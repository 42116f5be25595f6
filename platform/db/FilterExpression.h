#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// A dataset filter such as "CheckedOut>0" or "(Active <> 0) and not (GageType = 'Caliper')", read once and then
// tested against each row. Field names are resolved when the expression is read; texts compare without case.
class FilterExpression
{
public:
    // Reads `text`; `columnOf` gives the column of a field name or -1. Raises DbError when it cannot read it.
    FilterExpression(const QString &text, const std::function<int(const QString &)> &columnOf);
    ~FilterExpression();

    bool matches(const std::function<QVariant(int column)> &valueOf) const;

    // The comparison every filter and locate share: -2 when the two cannot be compared (a null or a mismatch).
    static int compare(const QVariant &a, const QVariant &b);

    struct Node;

private:
    std::unique_ptr<Node> root_;
};
