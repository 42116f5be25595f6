#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

// The comparable keys of one source column, computed once per read of the data so that filtering and sorting
// compare plain numbers and case-folded strings instead of asking the model for QVariants again and again.
// Dates and times are numbers too (Julian day plus the fraction of the day), so one numeric path serves both.
class GridColumnKeys
{
public:
    enum class Kind { Text, Number, Date };

    GridColumnKeys() = default;
    // `typeHint` is a QMetaType id (0 when the model gave none): then the first non-null value decides the kind.
    void build(const QAbstractItemModel &model, int column, int typeHint);
    void update(const QAbstractItemModel &model, int column, int firstRow, int lastRow);

    Kind kind() const { return m_kind; }
    int size() const { return int(m_text.empty() ? m_number.size() : m_text.size()); }
    const QString &text(int row) const { return m_text[size_t(row)]; }
    double number(int row) const { return m_number[size_t(row)]; }   // NaN for null or unreadable

    int compare(int a, int b) const;   // nulls first
    bool equal(int a, int b) const { return compare(a, b) == 0; }

    static Kind kindOfType(int metaTypeId);
    // Reads a date, "date time", or number as typed by a user or stored by the database; NaN when unreadable.
    static double dateKey(const QVariant &value);
    static double numberKey(const QVariant &value);

private:
    void store(const QAbstractItemModel &model, int column, int row);

    Kind m_kind = Kind::Text;
    std::vector<QString> m_text;
    std::vector<double> m_number;
};
