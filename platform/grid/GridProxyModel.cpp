/*
 * Presents a flat source model as a filtered, sorted and grouped tree: group rows are nested one
 * level per grouping column, and leaf rows are source rows. arrange computes m_order, the
 * surviving source rows in display order, splits it into a tree of nodes and fills reverse maps
 * from each source row to its position and its holding node. An index's internal id is the node
 * that holds it. Structural source changes and changes to filter, sort or grouping rebuild all of
 * this through a model reset. Per-column key tables are built lazily and patched when cells
 * change.
 */
#include "platform/grid/GridProxyModel.h"

#include "platform/grid/GridView.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

GridProxyModel::GridProxyModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // Node 0 is the root; it must exist before the first arrangement so that childNode can map the
    // invalid parent to it.
    m_nodes.resize(1);
    QFont bold;
    bold.setBold(true);
    m_boldFont = bold;
}

void GridProxyModel::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    // Connections to the previous source are dropped first, so its signals no longer reach this
    // model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = model;
    // Bound columns of the previous source are dropped, so the new source's fields start from
    // their headers with no carried settings; unbound columns stay and end up after the bound
    // ones.
    m_columns.erase(std::remove_if(m_columns.begin(), m_columns.end(),
                                   [](const GridColumn &c) { return c.sourceColumn >= 0; }),
                    m_columns.end());
    connectSource();
    // While m_resetting is set, beginSourceChange and sourceDataChanged ignore the source;
    // rearrange clears the flag.
    m_resetting = true;
    rearrange();
    endResetModel();
}

void GridProxyModel::connectSource()
{
    if (!m_source)
        return;
    auto begin = [this] { beginSourceChange(); };
    auto end = [this] { endSourceChange(); };
    QAbstractItemModel *s = m_source;
    // Each about-to signal opens a reset, and its matching signal closes it with a full
    // rearrangement; cell changes take the lighter sourceDataChanged path.
    m_connections = {
        connect(s, &QAbstractItemModel::modelAboutToBeReset, this, begin),
        connect(s, &QAbstractItemModel::modelReset, this, end),
        connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, begin),
        connect(s, &QAbstractItemModel::layoutChanged, this, end),
        connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this, begin),
        connect(s, &QAbstractItemModel::rowsInserted, this, end),
        connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin),
        connect(s, &QAbstractItemModel::rowsRemoved, this, end),
        connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, begin),
        connect(s, &QAbstractItemModel::rowsMoved, this, end),
        connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, begin),
        connect(s, &QAbstractItemModel::columnsInserted, this, end),
        connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin),
        connect(s, &QAbstractItemModel::columnsRemoved, this, end),
        connect(s, &QAbstractItemModel::columnsAboutToBeMoved, this, begin),
        connect(s, &QAbstractItemModel::columnsMoved, this, end),
        connect(s, &QAbstractItemModel::dataChanged, this, &GridProxyModel::sourceDataChanged),
        connect(s, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation o, int first, int last) {
                    // Proxy column c is source column c for every bound column, because
                    // rebuildColumns places them first in source order, so section numbers pass
                    // through unchanged.
                    if (o == Qt::Horizontal)
                        emit headerDataChanged(o, first, last);
                }),
    };
}

// Every structural change of the source is one reset here: the arrangement is rebuilt from the new rows.
void GridProxyModel::beginSourceChange()
{
    // A second about-to signal before its end opens no second reset, which keeps beginResetModel
    // and endResetModel paired.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void GridProxyModel::endSourceChange()
{
    // An end signal with no reset open still opens one, so endResetModel always has its begin.
    if (!m_resetting)
        beginResetModel();
    m_resetting = true;
    rearrange();
    endResetModel();
}

void GridProxyModel::rearrange()
{
    rebuildColumns();
    std::fill(m_keysBuilt.begin(), m_keysBuilt.end(), 0);
    arrange();
    m_resetting = false;
}

void GridProxyModel::rebuildColumns()
{
    // Settings survive by name, so a field added or dropped on the source keeps the other columns as they were.
    std::vector<GridColumn> old = std::move(m_columns);
    // Sort and group keys hold column numbers, so their names are taken now and matched to the new
    // column numbers further down.
    auto oldName = [&old](int column) { return column >= 0 && column < int(old.size()) ? old[size_t(column)].name : QString(); };
    QStringList sortNames, groupNames;
    for (const SortKey &k : std::as_const(m_sorting))
        sortNames << oldName(k.column);
    for (const SortKey &k : std::as_const(m_grouping))
        groupNames << oldName(k.column);

    m_columns.clear();
    const int count = m_source ? m_source->columnCount() : 0;
    for (int c = 0; c < count; ++c) {
        // A column is known by its FieldNameRole header, or by its caption when the source gives
        // none; matching is case-insensitive and takes the first old bound column with that name.
        QString name = m_source->headerData(c, Qt::Horizontal, GridView::FieldNameRole).toString();
        if (name.isEmpty())
            name = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        auto found = std::find_if(old.begin(), old.end(), [&name](const GridColumn &g) {
            return g.sourceColumn >= 0 && g.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        GridColumn column;
        if (found != old.end()) {
            column = *found;
        } else {
            column.name = name;
            column.caption = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        // Bound columns fill proxy columns 0 to count-1 in source order, which lets m_keys and
        // m_keysBuilt be indexed by either number.
        column.sourceColumn = c;
        m_columns.push_back(column);
    }
    for (const GridColumn &g : old)
        if (g.sourceColumn < 0)
            m_columns.push_back(g);

    // Key tables are discarded and rebuilt on demand; conditions start empty, one per column, and
    // arrange fills in the ones that filter.
    m_keys.assign(size_t(count), GridColumnKeys());
    m_keysBuilt.assign(size_t(count), 0);
    m_conditions.assign(m_columns.size(), GridFilterCondition());
    // A key whose column name no longer exists is dropped, so sorting on a removed field simply
    // ends: sorting on two columns where one field is gone keeps only the other column, under its
    // new number.
    auto remap = [this](const QStringList &names, QList<SortKey> &keys) {
        QList<SortKey> kept;
        for (int i = 0; i < keys.size(); ++i)
            if (int c = columnOfName(names.value(i)); c >= 0)
                kept.append({c, keys[i].order});
        keys = kept;
    };
    remap(sortNames, m_sorting);
    remap(groupNames, m_grouping);
}

const GridColumnKeys &GridProxyModel::keys(int sourceColumn)
{
    // A table is built on first use only, so arrange reads just the columns that filter, sort or
    // group; sourceDataChanged patches built tables, and rebuildColumns discards them.
    if (!m_keysBuilt[size_t(sourceColumn)]) {
        const int hint = m_source->headerData(sourceColumn, Qt::Horizontal, GridView::FieldTypeRole).toInt();
        m_keys[size_t(sourceColumn)].build(*m_source, sourceColumn, hint);
        m_keysBuilt[size_t(sourceColumn)] = 1;
    }
    return m_keys[size_t(sourceColumn)];
}

void GridProxyModel::arrange()
{
    const int rows = m_source ? m_source->rowCount() : 0;

    // 1. Filter: every column's condition must hold.
    std::vector<std::pair<const GridColumnKeys *, const GridFilterCondition *>> tests;
    // Conditions are stored in m_conditions rather than in locals because filterDescription reads
    // them later; the vector is not resized here, so the pointers kept in tests stay valid.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int source = m_columns[c].sourceColumn;
        if (source < 0 || m_columns[c].filterText.trimmed().isEmpty())
            continue;
        const GridColumnKeys &k = keys(source);
        m_conditions[c] = GridFilterCondition(m_columns[c].filterText, k.kind());
        tests.emplace_back(&k, &m_conditions[c]);
    }
    m_order.clear();
    m_order.reserve(size_t(rows));
    // A row must pass every condition, and the first one that fails ends its checks.
    for (int r = 0; r < rows; ++r) {
        bool pass = true;
        for (const auto &[k, condition] : tests)
            if (!(pass = condition->matches(*k, r)))
                break;
        if (pass)
            m_order.push_back(r);
    }

    // 2. Sort: grouped columns first, then the sorted ones; ties keep the source order.
    std::vector<std::pair<const GridColumnKeys *, bool>> order;
    // Grouping keys come first so that equal group values end up next to each other, which
    // buildGroups relies on: grouping by Status and sorting by Date descending keeps each status
    // together, newest first.
    for (const QList<SortKey> *list : {&m_grouping, &m_sorting})
        for (const SortKey &s : *list)
            if (int source = m_columns[size_t(s.column)].sourceColumn; source >= 0)
                order.emplace_back(&keys(source), s.order == Qt::DescendingOrder);
    if (!order.empty()) {
        // The first key whose compare is non-zero decides, and descending flips its sign.
        std::stable_sort(m_order.begin(), m_order.end(), [&order](int a, int b) {
            for (const auto &[k, descending] : order)
                if (int c = k->compare(a, b))
                    return descending ? c > 0 : c < 0;
            return false;
        });
    }

    // 3. Group: runs of equal keys become group rows, level by level.
    m_nodes.assign(1, Node());
    // The root spans all surviving rows; filtered-out rows keep position -1, which
    // indexOfSourceRow reads as not shown.
    m_nodes[0].end = int(m_order.size());
    m_position.assign(size_t(rows), -1);
    m_leaf.assign(size_t(rows), 0);
    buildGroups(0);
    for (int i = 0; i < int(m_order.size()); ++i)
        m_position[size_t(m_order[size_t(i)])] = i;
}

void GridProxyModel::buildGroups(int node)
{
    // A node's children split on the grouping entry one past its own level; past the last grouping
    // column, or on an unbound one, the node holds rows directly.
    const int level = m_nodes[size_t(node)].level + 1;
    const int source = level < m_grouping.size() ? m_columns[size_t(m_grouping[level].column)].sourceColumn : -1;
    if (source < 0) {
        // Each row under a leaf node records that node, which gives indexOfSourceRow its parent
        // without a search.
        for (int i = m_nodes[size_t(node)].begin; i < m_nodes[size_t(node)].end; ++i)
            m_leaf[size_t(m_order[size_t(i)])] = node;
        return;
    }
    const GridColumnKeys &k = keys(source);
    const int end = m_nodes[size_t(node)].end;
    // Runs of equal keys become child nodes: rows keyed A, A, B, B, B give children spanning [0,2)
    // and [2,5).
    for (int begin = m_nodes[size_t(node)].begin; begin < end;) {
        int stop = begin + 1;
        while (stop < end && k.equal(m_order[size_t(begin)], m_order[size_t(stop)]))
            ++stop;
        Node child;
        child.parent = node;
        child.position = int(m_nodes[size_t(node)].groups.size());
        child.level = level;
        child.begin = begin;
        child.end = stop;
        // push_back may reallocate the vector, which is why m_nodes is indexed again each time
        // instead of held by reference, and why `end` was read before the loop.
        m_nodes.push_back(child);
        const int id = int(m_nodes.size()) - 1;
        m_nodes[size_t(node)].groups.push_back(id);
        buildGroups(id);
        begin = stop;
    }
}

// True when a change in this source column can move or hide rows, that is, when the column is
// filtered, sorted or grouped on.
bool GridProxyModel::columnArranges(int sourceColumn) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].sourceColumn == sourceColumn && !m_columns[c].filterText.trimmed().isEmpty())
            return true;
    for (const QList<SortKey> *list : {&m_grouping, &m_sorting})
        for (const SortKey &s : *list)
            if (m_columns[size_t(s.column)].sourceColumn == sourceColumn)
                return true;
    return false;
}

void GridProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_resetting || !topLeft.isValid())
        return;
    bool moves = false;
    // Only tables already built are patched; unbuilt ones read fresh values when first needed.
    for (int c = topLeft.column(); c <= bottomRight.column() && c < int(m_keys.size()); ++c) {
        if (m_keysBuilt[size_t(c)])
            m_keys[size_t(c)].update(*m_source, c, topLeft.row(), bottomRight.row());
        moves = moves || columnArranges(c);
    }
    constexpr int kRowsWorthARepaintEach = 256;
    // When rows must move, or a span of 257 or more rows has changed (bottom minus top of at least
    // 256), one full rearrangement replaces per-row repaints.
    if (moves || bottomRight.row() - topLeft.row() >= kRowsWorthARepaintEach) {
        beginResetModel();
        arrange();
        endResetModel();
        return;
    }
    // Each visible row is repainted across all columns, since display and style hooks of other
    // columns may read the changed value; filtered-out rows have no index and are skipped.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex first = indexOfSourceRow(r, 0);
        if (first.isValid())
            emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
    }
}

void GridProxyModel::changeColumn(int column, const std::function<void(GridColumn &)> &change)
{
    // The column number is not checked and must be in range.
    change(m_columns[size_t(column)]);
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Hooks and editors may change what every cell of the column shows; no row moves.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

int GridProxyModel::addUnboundColumn(const QString &name, const QString &caption)
{
    const int column = int(m_columns.size());
    beginInsertColumns(QModelIndex(), column, column);
    GridColumn g;
    g.name = name;
    g.caption = caption;
    g.readOnly = true;
    m_columns.push_back(g);
    // m_conditions grows with m_columns so that it keeps one entry per column; an unbound column
    // is read-only, and arrange never filters on it.
    m_conditions.emplace_back();
    endInsertColumns();
    return column;
}

int GridProxyModel::columnOfName(const QString &name) const
{
    // Returns the first case-insensitive match, or -1.
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

void GridProxyModel::setFilterText(int column, const QString &text)
{
    // An identical text costs no rearrangement, but any other text does, even one that differs
    // only in spaces.
    if (m_columns[size_t(column)].filterText == text)
        return;
    m_columns[size_t(column)].filterText = text;
    beginResetModel();
    arrange();
    endResetModel();
    emit filterChanged();
}

void GridProxyModel::clearFilter()
{
    // Returns early only when no column holds any filter text, counting blank texts and texts on
    // unbound columns, which isFiltered ignores.
    if (!isFiltered() && std::none_of(m_columns.begin(), m_columns.end(), [](const GridColumn &c) { return !c.filterText.isEmpty(); }))
        return;
    beginResetModel();
    for (GridColumn &c : m_columns)
        c.filterText.clear();
    arrange();
    endResetModel();
    emit filterChanged();
}

bool GridProxyModel::isFiltered() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const GridColumn &c) { return c.sourceColumn >= 0 && !c.filterText.trimmed().isEmpty(); });
}

QString GridProxyModel::filterDescription() const
{
    QStringList parts;
    // Checks the text as well as the condition, because arrange rewrites conditions only for
    // columns that filter, so a cleared column may still hold its old condition.
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].sourceColumn >= 0 && !m_conditions[c].isEmpty() && !m_columns[c].filterText.trimmed().isEmpty())
            parts << m_conditions[c].describe(m_columns[c].caption);
    return parts.join(QStringLiteral(" and "));
}

void GridProxyModel::setSortingAndGrouping(const QList<SortKey> &sorting, const QList<SortKey> &grouping)
{
    // A grouped column already orders its rows, so a sort key on it is dropped; column numbers
    // must be valid, since arrange indexes m_columns with them unchecked.
    QList<SortKey> sorted;
    for (const SortKey &s : sorting)
        if (std::none_of(grouping.begin(), grouping.end(), [&s](const SortKey &g) { return g.column == s.column; }))
            sorted.append(s);
    if (sorted == m_sorting && grouping == m_grouping)
        return;
    m_sorting = sorted;
    m_grouping = grouping;
    beginResetModel();
    arrange();
    endResetModel();
    emit arrangementChanged();
}

int GridProxyModel::childNode(const QModelIndex &parent) const
{
    // An index's internal id names its holder node; a group row's children are held by the node it
    // stands for, and a data row has none (-1).
    if (!parent.isValid())
        return 0;
    const Node &holder = m_nodes[size_t(parent.internalId())];
    if (holder.groups.empty())
        return -1;
    return holder.groups[size_t(parent.row())];
}

const GridProxyModel::Node &GridProxyModel::nodeOf(const QModelIndex &index) const
{
    return m_nodes[size_t(m_nodes[size_t(index.internalId())].groups[size_t(index.row())])];
}

bool GridProxyModel::isGroupRow(const QModelIndex &index) const
{
    return index.isValid() && !m_nodes[size_t(index.internalId())].groups.empty();
}

int GridProxyModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || isGroupRow(index))
        return -1;
    const Node &holder = m_nodes[size_t(index.internalId())];
    // Row r of a leaf holder is the source row at m_order[begin + r].
    return m_order[size_t(holder.begin + index.row())];
}

QModelIndex GridProxyModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(m_position.size()) || m_position[size_t(sourceRow)] < 0)
        return QModelIndex();
    const int node = m_leaf[size_t(sourceRow)];
    // A leaf node that begins at position 3 and a source row at position 5 give row 2 under that
    // node.
    return createIndex(m_position[size_t(sourceRow)] - m_nodes[size_t(node)].begin, column, quintptr(node));
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    const int node = childNode(parent);
    if (node < 0 || row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    return createIndex(row, column, quintptr(node));
}

QModelIndex GridProxyModel::parent(const QModelIndex &child) const
{
    // Rows held by the root have no parent; otherwise the parent is the holder's own group row,
    // found at its position among its parent's groups, in column 0.
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    const Node &holder = m_nodes[size_t(child.internalId())];
    return createIndex(holder.position, 0, quintptr(holder.parent));
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 carries children, as tree views expect.
    if (parent.column() > 0)
        return 0;
    const int node = childNode(parent);
    if (node < 0)
        return 0;
    const Node &n = m_nodes[size_t(node)];
    return n.groups.empty() ? n.end - n.begin : int(n.groups.size());
}

int GridProxyModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QString GridProxyModel::cellText(int sourceRow, int column) const
{
    return cellData(sourceRow, column, Qt::DisplayRole).toString();
}

QVariant GridProxyModel::cellData(int sourceRow, int column, int role) const
{
    const GridColumn &g = m_columns[size_t(column)];
    const QModelIndex source = g.sourceColumn >= 0 ? m_source->index(sourceRow, g.sourceColumn) : QModelIndex();
    switch (role) {
    case Qt::DisplayRole:
        if (!g.imageItems.isEmpty())
            return QVariant();   // the icon alone
        // The hook gets the source row and the stored value; for an unbound column the index is
        // invalid, so that value is an invalid QVariant.
        if (g.displayText)
            return g.displayText(sourceRow, source.data(Qt::EditRole));
        return source.data(role);
    case Qt::DecorationRole:
        if (!g.imageItems.isEmpty()) {
            const QVariant value = source.data(Qt::EditRole);
            // Values compare as 64-bit integers, and a null value matches no item, so that cell
            // shows no icon.
            for (const GridImageItem &item : g.imageItems)
                if (!item.value.isNull() && !value.isNull() && item.value.toLongLong() == value.toLongLong())
                    return item.icon;
            return QVariant();
        }
        return source.data(role);
    case Qt::TextAlignmentRole:
        if (!g.imageItems.isEmpty())
            return int(Qt::AlignCenter);
        if (g.alignment != 0)
            return g.alignment;
        return source.data(role);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        // The hook runs once for each of the three roles it serves.
        if (g.contentStyle) {
            const GridCellStyle style = g.contentStyle(sourceRow);
            if (role == Qt::BackgroundRole && style.background.isValid())
                return QBrush(style.background);
            if (role == Qt::ForegroundRole && style.text.isValid())
                return QBrush(style.text);
            if (role == Qt::FontRole && style.bold)
                return m_boldFont;
        }
        return source.data(role);
    // SourceRowRole lets callers go from a cell back to its source row.
    case SourceRowRole:
        return sourceRow;
    default:
        return source.data(role);
    }
}

QVariant GridProxyModel::groupData(const QModelIndex &index, int role) const
{
    const Node &n = nodeOf(index);
    const int column = m_grouping[n.level].column;
    switch (role) {
    case Qt::DisplayRole: {
        // The text is taken from the group's first row, since every row in it shares the key; for
        // an image column the matching item's description replaces it, as in "Status : Open (12)",
        // where 12 counts every row of the group, nested groups included.
        const int first = m_order[size_t(n.begin)];
        QString value = cellText(first, column);
        if (!m_columns[size_t(column)].imageItems.isEmpty()) {
            const QVariant v = m_source->index(first, m_columns[size_t(column)].sourceColumn).data(Qt::EditRole);
            for (const GridImageItem &item : m_columns[size_t(column)].imageItems)
                if (!item.value.isNull() && !v.isNull() && item.value.toLongLong() == v.toLongLong())
                    value = item.description;
        }
        // One pass over the three parts: a "%1" inside the caption or the value stays as it is.
        return QStringLiteral("%1 : %2 (%3)")
            .arg(m_columns[size_t(column)].caption, value, QString::number(n.end - n.begin));
    }
    case Qt::BackgroundRole:
        return m_groupBackground.isValid() ? QVariant(QBrush(m_groupBackground)) : QVariant();
    case Qt::FontRole:
        return m_boldFont;
    case GroupRowRole:
        return true;
    case SourceRowRole:
        return -1;
    default:
        return QVariant();
    }
}

QVariant GridProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    if (isGroupRow(index))
        return groupData(index, role);
    // Data rows answer GroupRowRole with false, so callers can test the role directly.
    if (role == GroupRowRole)
        return false;
    return cellData(sourceRow(index), index.column(), role);
}

bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = sourceRow(index);
    // Group rows have source row -1 and are never edited.
    if (row < 0 || !m_editable)
        return false;
    const GridColumn &g = m_columns[size_t(index.column())];
    if (g.sourceColumn < 0 || g.readOnly)
        return false;
    return m_source->setData(m_source->index(row, g.sourceColumn), value, role);
}

Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows can be selected but never edited.
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn &g = m_columns[size_t(index.column())];
    if (g.sourceColumn < 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = m_source->flags(m_source->index(sourceRow(index), g.sourceColumn)) | Qt::ItemNeverHasChildren;
    // A cell is editable only when the source allows it, the model is editable and the column is
    // not read-only.
    if (!m_editable || g.readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const GridColumn &g = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return g.caption;
    if (role == GridView::FieldNameRole)
        return g.name;
    // Other roles come from the source for bound columns, under the source's own section number.
    if (g.sourceColumn >= 0 && m_source)
        return m_source->headerData(g.sourceColumn, orientation, role);
    return QVariant();
}
