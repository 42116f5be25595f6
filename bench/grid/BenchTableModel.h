/*
 * Copies a whole query result into rows of QVariant once, at construction, and serves them to a
 * grid from memory. The horizontal header gives each field's name and, through an optional map
 * keyed by field name, its type.
 */
#pragma once

#include "platform/grid/GridView.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

// A table model that reads a whole query result at once, as the data layer does: the grid then works on memory.
class BenchTableModel : public QAbstractTableModel
{
public:
    // Reads every row the query has left, so the query must be active and before its first row.
    explicit BenchTableModel(QSqlQuery &query, const QHash<QString, int> &types = {})
    {
        const QSqlRecord record = query.record();
        for (int c = 0; c < record.count(); ++c)
            m_fields << record.fieldName(c);
        m_types = types;
        while (query.next()) {
            std::vector<QVariant> row(size_t(m_fields.size()));
            for (int c = 0; c < m_fields.size(); ++c)
                row[size_t(c)] = query.value(c);
            m_rows.push_back(std::move(row));
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_fields.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Other roles, such as decoration or alignment, get an empty QVariant.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        return m_rows[size_t(index.row())][size_t(index.column())];
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QVariant();
        if (role == Qt::DisplayRole || role == GridView::FieldNameRole)
            return m_fields.value(section);
        // Looked up by field name as the query reports it; a field missing from types gives 0.
        if (role == GridView::FieldTypeRole)
            return m_types.value(m_fields.value(section), 0);
        return QVariant();
    }

private:
    QStringList m_fields;
    QHash<QString, int> m_types;
    std::vector<std::vector<QVariant>> m_rows;
};
