#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridColumnKeys.h"
#include "platform/grid/GridFilterCondition.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QPointer>

#include <vector>

// The rows a grid shows: the source model's rows that pass every column's filter, sorted by the grouped columns
// and then the sorted columns, cut into group rows when grouped. Rows are a list of source rows (`visibleSourceRows`)
// and groups are spans of that list, so the tree costs one vector and a few nodes whatever the row count.
// Keys are read from the source once per column and kept until the source changes; a change to a column that no
// filter, sort or group uses only repaints its rows.
class GridProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role { SourceRowRole = Qt::UserRole + 64, GroupRowRole };
    struct SortKey
    {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortKey &) const = default;
    };

    explicit GridProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Columns: the source's columns in source order, then the unbound ones.
    const GridColumn &gridColumn(int column) const { return m_columns[size_t(column)]; }
    void changeColumn(int column, const std::function<void(GridColumn &)> &change);
    int addUnboundColumn(const QString &name, const QString &caption);
    int columnOfName(const QString &name) const;   // without regard to case; -1 when absent

    void setFilterText(int column, const QString &text);
    void clearFilter();
    bool isFiltered() const;
    QString filterDescription() const;

    QList<SortKey> sorting() const { return m_sorting; }
    QList<SortKey> grouping() const { return m_grouping; }
    // Both at once, so restoring a layout arranges the rows once. A column is either grouped or sorted.
    void setSortingAndGrouping(const QList<SortKey> &sorting, const QList<SortKey> &grouping);

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }
    void setGroupRowBackground(const QColor &color) { m_groupBackground = color; }

    int sourceRow(const QModelIndex &index) const;   // -1 for a group row
    bool isGroupRow(const QModelIndex &index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;   // invalid when filtered out
    const std::vector<int> &visibleSourceRows() const { return m_order; }
    int positionOfSourceRow(int sourceRow) const   // place in visibleSourceRows, -1 when filtered out
    {
        return sourceRow >= 0 && sourceRow < int(m_position.size()) ? m_position[size_t(sourceRow)] : -1;
    }
    QString cellText(int sourceRow, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void filterChanged();
    void arrangementChanged();   // sorting or grouping

private:
    struct Node
    {
        int parent = -1;
        int position = 0;   // among the parent's groups
        int level = -1;     // grouping level; -1 for the root
        int begin = 0;      // span of m_order
        int end = 0;
        std::vector<int> groups;
    };

    void connectSource();
    void beginSourceChange();
    void endSourceChange();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void rebuildColumns();
    const GridColumnKeys &keys(int column);
    bool columnArranges(int sourceColumn) const;
    void arrange();
    void rearrange();   // arrange inside a model reset
    void buildGroups(int node);
    const Node &nodeOf(const QModelIndex &index) const;   // the group node of a group row
    int childNode(const QModelIndex &parent) const;       // node whose children `parent` lists; -1 for a data row
    QVariant cellData(int sourceRow, int column, int role) const;
    QVariant groupData(const QModelIndex &index, int role) const;

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    std::vector<GridColumn> m_columns;
    std::vector<GridColumnKeys> m_keys;   // by source column
    std::vector<char> m_keysBuilt;
    std::vector<GridFilterCondition> m_conditions;   // by grid column
    QList<SortKey> m_sorting;
    QList<SortKey> m_grouping;
    std::vector<int> m_order;      // visible source rows in view order
    std::vector<int> m_position;   // source row -> position in m_order, -1 when filtered out
    std::vector<int> m_leaf;       // source row -> node holding it
    std::vector<Node> m_nodes;     // 0 is the root
    bool m_editable = true;
    bool m_resetting = false;
    QColor m_groupBackground;
    QVariant m_boldFont;   // made once: cells ask for it at every paint
};
