/*
 * Builds a grid widget from a proxy model, a tree view with a filter header, a group-by box and a
 * filter box, and maps its API (source rows and grid columns) onto these parts. Every change of
 * sorting or grouping passes through setSortingAndGrouping, which commits any open cell editor,
 * hands both lists to the proxy in one call, and emits a signal only for a list that really
 * changed. The proxy's arrangementChanged then redraws the header's sort indicators and the
 * group-by box. User actions from the header, the group-by box, the filter box and the header menu
 * first pass passGate under a name of their own. Proxy resets are bracketed by saveViewState and
 * restoreViewState, and the source model's own reset announcement reaches handOverBeforeReset.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/ColumnChooser.h"
#include "platform/grid/FilterBox.h"
#include "platform/grid/FilterHeader.h"
#include "platform/grid/GridItemDelegate.h"
#include "platform/grid/GridLayout.h"
#include "platform/grid/GridProxyModel.h"
#include "platform/grid/GridTheme.h"
#include "platform/grid/GridTreeView.h"
#include "platform/grid/GroupByBox.h"
#include "platform/grid/LockedLook.h"
#include "platform/system/MessageSeam.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
using SortKey = GridProxyModel::SortKey;

// Keeps the list order, which is the sort priority or grouping level, so converting back and forth
// loses nothing.
QList<QPair<int, Qt::SortOrder>> toPairs(const QList<SortKey> &keys)
{
    QList<QPair<int, Qt::SortOrder>> pairs;
    for (const SortKey &k : keys)
        pairs.append({k.column, k.order});
    return pairs;
}

QList<SortKey> toKeys(const QList<QPair<int, Qt::SortOrder>> &pairs)
{
    QList<SortKey> keys;
    for (const auto &p : pairs)
        keys.append({p.first, p.second});
    return keys;
}

// Linear search; the position it returns is the column's priority in a sort list or its level in a
// group list, and -1 when the column is absent.
int indexOfColumn(const QList<QPair<int, Qt::SortOrder>> &list, int column)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].first == column)
            return i;
    return -1;
}

Qt::SortOrder reversed(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}
}

// m_header is parented to the tree and installed as its header below; all the parts are child
// objects, so Qt deletes them with the view.
GridView::GridView(QWidget *parent)
    : QWidget(parent)
    , m_proxy(new GridProxyModel(this))
    , m_tree(new GridTreeView(this))
    , m_header(new FilterHeader(m_tree))
    , m_groupBox(new GroupByBox(this))
    , m_filterBox(new FilterBox(this))
{
    // From top to bottom: the group-by box, the tree with stretch 1 so it takes all spare height,
    // and the filter box.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_filterBox);

    m_tree->setHeader(m_header);
    m_tree->setModel(m_proxy);
    // The delegate works on the proxy and is owned by the tree.
    auto *delegate = new GridItemDelegate(m_proxy, m_tree);
    m_tree->setItemDelegate(delegate);
    connect(delegate, &GridItemDelegate::valueRefused, this, [this](const QModelIndex &index, const QString &text) {
        // Said once the editor has closed, not while it is handing its text over; then the cell opens again with
        // the text as typed, so nothing typed is lost.
        const QString title = QStringLiteral("Error: Value not valid for field ") + fieldName(index.column());
        // For caption "Price" and typed text "abc" the body reads "Price: abc".
        const QString body = columnCaption(index.column()) + QStringLiteral(": ") + text;
        // A persistent index follows the row if it moves before the queued call runs, and becomes
        // invalid if the row is removed.
        const QPersistentModelIndex cell(index);
        QMetaObject::invokeMethod(this, [this, title, body, cell, text] {
            refusedValueMessage()(title, body);
            // The editor is not reopened when the cell is gone or editing was turned off in the
            // meantime.
            if (!cell.isValid() || !isEditingEnabled())
                return;
            m_tree->setCurrentIndex(cell);
            m_tree->edit(cell);
            // Only a line edit gets the typed text back; any other kind of editor opens with the
            // cell's stored value.
            if (auto *edit = qobject_cast<QLineEdit *>(m_tree->indexWidget(cell))) {
                edit->setText(text);
                edit->setModified(true);
            }
        }, Qt::QueuedConnection);
    });
    // Expand arrows are off while nothing is grouped; refreshDecorations turns them on when groups
    // exist.
    m_tree->setRootIsDecorated(false);
    // The tree view makes its header unclickable while its own sorting is off; the grid sorts by itself.
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    // The group-by box accepts columns dragged from this header.
    m_groupBox->setDragSource(m_header);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    m_header->setStretchLastSection(false);
    connectParts();
    m_tree->installEventFilter(this);
    // The proxy starts editable, so this call turns editing off and sets the edit triggers to
    // none.
    setMultiSelect(false);
    setEditingEnabled(false);
    refreshDecorations();
}

namespace {

// A function-local static gives one hook shared by every grid view, created on first use.
GridView::RefusedValueMessage &refused_value_message()
{
    static GridView::RefusedValueMessage message;
    return message;
}

}  // namespace

// Storing an empty function brings back the default message.
void GridView::setRefusedValueMessage(RefusedValueMessage message)
{
    refused_value_message() = std::move(message);
}

// The installed hook takes (title, text), while the fallback passes them to seam::plainMessage as
// (text, title).
GridView::RefusedValueMessage GridView::refusedValueMessage()
{
    if (refused_value_message())
        return refused_value_message();
    return [](const QString &title, const QString &text) { seam::plainMessage(text, title); };
}

void GridView::connectParts()
{
    // An open editor hands its value over first, since the new filter may hide the row being
    // edited.
    connect(m_header, &FilterHeader::filterEdited, this, [this](int column, const QString &text) {
        m_tree->commitOpenEditor();
        if (passGate("GridFilterRow"))
            m_proxy->setFilterText(column, text);
    });
    connect(m_header, &FilterHeader::sectionClickedWith, this, [this](int column, Qt::KeyboardModifiers modifiers) {
        if (passGate("GridHeaderClick"))
            headerClicked(column, modifiers);
    });
    connect(m_header, &QWidget::customContextMenuRequested, this, &GridView::showHeaderMenu);
    connect(m_header, &QHeaderView::sectionMoved, this, &GridView::columnsChanged);
    // The filter editors sit over the header sections, so they are placed again whenever
    // horizontal scrolling moves those sections.
    connect(m_tree->horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &FilterHeader::placeEditors);
    connect(m_groupBox, &GroupByBox::columnDropped, this, [this](int column, int level) {
        if (passGate("GridGroupByBox"))
            groupByColumn(column, level);
    });
    connect(m_groupBox, &GroupByBox::groupRemoved, this, [this](int column) {
        if (passGate("GridGroupByBox"))
            ungroupColumn(column);
    });
    // Only the clicked level's order turns round; an ungrouped column leaves the lists as they
    // are, and no signal follows.
    connect(m_groupBox, &GroupByBox::groupOrderToggled, this, [this](int column) {
        if (!passGate("GridGroupByBox"))
            return;
        auto groups = groupColumns();
        if (int i = indexOfColumn(groups, column); i >= 0)
            groups[i].second = reversed(groups[i].second);
        setSortingAndGrouping(sortColumns(), groups);
    });
    connect(m_filterBox, &FilterBox::clearRequested, this, [this] {
        if (passGate("GridFilterBox"))
            clearFilter();
    });

    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::saveViewState);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &GridView::restoreViewState);
    connect(m_proxy, &GridProxyModel::filterChanged, this, [this] {
        updateFilterBox();
        emit filterChanged();
    });
    connect(m_proxy, &GridProxyModel::arrangementChanged, this, &GridView::refreshDecorations);
    // Group rows have source row -1 and are not passed on as cell clicks; the same holds for
    // double clicks below.
    connect(m_tree, &GridTreeView::cellClicked, this, [this](const QModelIndex &index, Qt::MouseButton button) {
        if (const int row = m_proxy->sourceRow(index); row >= 0)
            emit cellClicked(row, index.column(), button);
    });
    connect(m_tree, &GridTreeView::cellDoubleClicked, this, [this](const QModelIndex &index) {
        if (const int row = m_proxy->sourceRow(index); row >= 0)
            emit cellDoubleClicked(row, index.column());
    });
    // Focus put back after a reset is not news: the model's owner decides where its current record is.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_inReset)
            return;
        // Fires for a data row and, with -1, when nothing is current; moving onto a group row
        // sends nothing.
        if (m_proxy->sourceRow(current) >= 0 || !current.isValid())
            emit focusedRowChanged(m_proxy->sourceRow(current));
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &GridView::selectionChanged);
    // The records' keys are noted as the user selects: by the time a model says it is being reset, its rows may
    // already be gone (a dataset closed).
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &GridView::noteSelectedKeys);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &GridView::noteSelectedKeys);
}

GridView::~GridView() = default;

// The open editor is committed while the old model is still in place.
void GridView::setModel(QAbstractItemModel *model)
{
    m_tree->commitOpenEditor();
    // The old model's reset hook is cut, so only the current model reaches handOverBeforeReset.
    if (QAbstractItemModel *old = m_proxy->sourceModel())
        disconnect(old, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::handOverBeforeReset);
    // The model's own announcement comes before its rows change; the arrangement hears of the reset only after.
    if (model)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::handOverBeforeReset);
    m_proxy->setSourceModel(model);
    // The proxy takes its columns from the new source, so the column set may have changed.
    emit columnsChanged();
}

QAbstractItemModel *GridView::model() const { return m_proxy->sourceModel(); }
QTreeView *GridView::treeView() const { return m_tree; }

// ---- columns ----

int GridView::columnCount() const { return m_proxy->columnCount(); }
int GridView::columnOfField(const QString &name) const { return m_proxy->columnOfName(name); }
// These read m_columns without a range check of their own, so column must lie in
// 0..columnCount()-1.
QString GridView::fieldName(int column) const { return m_proxy->gridColumn(column).name; }
QString GridView::columnCaption(int column) const { return m_proxy->gridColumn(column).caption; }
const GridColumn &GridView::gridColumn(int column) const { return m_proxy->gridColumn(column); }
QString GridView::cellText(int sourceRow, int column) const { return m_proxy->cellText(sourceRow, column); }

// An out-of-range column is ignored; each per-column setter below goes through here.
void GridView::changeColumn(int column, const std::function<void(GridColumn &)> &change)
{
    if (column < 0 || column >= columnCount())
        return;
    m_proxy->changeColumn(column, change);
}

// The group-by box names groups by caption (see refreshDecorations), and the filter box text is
// rebuilt as well.
void GridView::setColumnCaption(int column, const QString &caption)
{
    changeColumn(column, [&caption](GridColumn &c) { c.caption = caption; });
    updateFilterBox();
    refreshDecorations();
    emit columnsChanged();
}

bool GridView::isColumnVisible(int column) const { return !m_tree->isColumnHidden(column); }

void GridView::setColumnVisible(int column, bool visible)
{
    // Asking for the state the column already has changes nothing and emits nothing.
    if (column < 0 || column >= columnCount() || isColumnVisible(column) == visible)
        return;
    // The width is read before hiding, while the header still holds it; it is kept by field name
    // until the column shows again.
    if (!visible)
        m_hiddenWidths.insert(fieldName(column), columnWidth(column));
    m_tree->setColumnHidden(column, !visible);
    // Hiding a column of width 120 stores 120; setColumnWidth while hidden replaces it; showing
    // resizes the section to it and removes the entry.
    if (visible && m_hiddenWidths.contains(fieldName(column)))
        m_header->resizeSection(column, m_hiddenWidths.take(fieldName(column)));
    emit columnsChanged();
}

// A hidden section has no size of its own in the header, so the grid keeps the width it will show with.
int GridView::columnWidth(int column) const
{
    // A hidden column with no stored width reports the header's default section size.
    if (!isColumnVisible(column))
        return m_hiddenWidths.value(fieldName(column), m_header->defaultSectionSize());
    return m_header->sectionSize(column);
}

void GridView::setColumnWidth(int column, int width)
{
    // Widths of zero or less are ignored.
    if (column < 0 || column >= columnCount() || width <= 0)
        return;
    if (isColumnVisible(column))
        m_header->resizeSection(column, width);
    else
        m_hiddenWidths.insert(fieldName(column), width);
}
int GridView::columnPosition(int column) const { return m_header->visualIndex(column); }

void GridView::moveColumn(int column, int position)
{
    if (column < 0 || column >= columnCount())
        return;
    // moveSection works on visual indices; the target is clamped, so with 5 columns position 99
    // becomes 4.
    m_header->moveSection(m_header->visualIndex(column), qBound(0, position, columnCount() - 1));
}

// Logical column numbers in on-screen order, hidden columns included.
QList<int> GridView::columnsInViewOrder() const
{
    QList<int> columns;
    for (int v = 0; v < m_header->count(); ++v)
        columns << m_header->logicalIndex(v);
    return columns;
}

int GridView::addUnboundColumn(const QString &name, const QString &caption)
{
    const int column = m_proxy->addUnboundColumn(name, caption);
    emit columnsChanged();
    return column;
}

void GridView::setColumnReadOnly(int column, bool readOnly) { changeColumn(column, [readOnly](GridColumn &c) { c.readOnly = readOnly; }); }
void GridView::setDisplayTextHook(int column, GridDisplayTextHook hook) { changeColumn(column, [&hook](GridColumn &c) { c.displayText = std::move(hook); }); }
void GridView::setContentStyleHook(int column, GridContentStyleHook hook) { changeColumn(column, [&hook](GridColumn &c) { c.contentStyle = std::move(hook); }); }
// The alignment is stored as a plain int in the column.
void GridView::setColumnAlignment(int column, Qt::Alignment alignment)
{
    changeColumn(column, [alignment](GridColumn &c) { c.alignment = int(alignment); });
}

void GridView::setImageItems(int column, const QList<GridImageItem> &items) { changeColumn(column, [&items](GridColumn &c) { c.imageItems = items; }); }
void GridView::setListItems(int column, const QStringList &items) { changeColumn(column, [&items](GridColumn &c) { c.listItems = items; }); }
void GridView::setMemoEditor(int column, bool on) { changeColumn(column, [on](GridColumn &c) { c.memoEditor = on; }); }

// ---- filtering ----

void GridView::setFilterRowVisible(bool visible)
{
    // Showing or hiding the filter row changes the header height, so the tree recomputes its
    // geometry and lays its rows out again.
    m_header->setFilterRowVisible(visible);
    m_tree->updateGeometry();
    m_tree->doItemsLayout();
}

bool GridView::isFilterRowVisible() const { return m_header->isFilterRowVisible(); }

void GridView::setColumnFilter(int column, const QString &text)
{
    if (column < 0 || column >= columnCount())
        return;
    m_tree->commitOpenEditor();
    // The header editor is given the same text, so it shows what the proxy filters by.
    m_header->setFilterText(column, text);
    m_proxy->setFilterText(column, text);
}

QString GridView::columnFilter(int column) const { return m_proxy->gridColumn(column).filterText; }

void GridView::clearFilter()
{
    m_tree->commitOpenEditor();
    // Each header editor is emptied first, then the proxy drops all filters in one call.
    for (int c = 0; c < columnCount(); ++c)
        m_header->setFilterText(c, QString());
    m_proxy->clearFilter();
}

bool GridView::isFiltered() const { return m_proxy->isFiltered(); }
QString GridView::filterText() const { return m_proxy->filterDescription(); }

void GridView::setFilterBoxMode(FilterBoxMode mode)
{
    m_filterBoxMode = mode;
    updateFilterBox();
}

bool GridView::isFilterBoxShown() const { return !m_filterBox->isHidden(); }

void GridView::toggleFilterBox()
{
    // Toggles between Always and Never only; from WhenFiltered it goes to Always.
    setFilterBoxMode(m_filterBoxMode == FilterBoxMode::Always ? FilterBoxMode::Never : FilterBoxMode::Always);
}

void GridView::updateFilterBox()
{
    const QString text = filterText();
    m_filterBox->setFilterText(text);
    // Always shows the box and WhenFiltered shows it only while a filter is on; any other mode
    // hides it.
    m_filterBox->setVisible(m_filterBoxMode == FilterBoxMode::Always
                            || (m_filterBoxMode == FilterBoxMode::WhenFiltered && isFiltered()));
}

// ---- sorting and grouping ----

void GridView::setSortingAndGrouping(const QList<QPair<int, Qt::SortOrder>> &sorting, const QList<QPair<int, Qt::SortOrder>> &grouping)
{
    // Every sort and grouping comes here, whoever asks (a header click or menu, the group-by box, a command, a
    // layout): a cell being typed in hands its value over while its row is still where it was.
    m_tree->commitOpenEditor();
    // The lists are compared after the proxy has taken them, so the signals follow what the proxy
    // actually holds.
    const auto oldSorting = sortColumns();
    const auto oldGrouping = groupColumns();
    m_proxy->setSortingAndGrouping(toKeys(sorting), toKeys(grouping));
    if (oldSorting != sortColumns())
        emit sortingChanged();
    if (oldGrouping != groupColumns())
        emit groupingChanged();
}

QList<QPair<int, Qt::SortOrder>> GridView::sortColumns() const { return toPairs(m_proxy->sorting()); }
QList<QPair<int, Qt::SortOrder>> GridView::groupColumns() const { return toPairs(m_proxy->grouping()); }

void GridView::sortByColumn(int column, Qt::SortOrder order, bool addToSorting)
{
    // An out-of-range column is ignored.
    if (column < 0 || column >= columnCount())
        return;
    auto groups = groupColumns();
    // A grouped column has its group order set instead of joining the sorting, so it stays either
    // grouped or sorted.
    if (int g = indexOfColumn(groups, column); g >= 0) {
        groups[g].second = order;
        setSortingAndGrouping(sortColumns(), groups);
        return;
    }
    // With sorting [(2,Asc),(5,Desc)], sorting by column 5 ascending with addToSorting gives
    // [(2,Asc),(5,Asc)]; without it, the result is [(5,Asc)].
    auto sorting = addToSorting ? sortColumns() : QList<QPair<int, Qt::SortOrder>>();
    if (int s = indexOfColumn(sorting, column); s >= 0)
        sorting[s].second = order;
    else
        sorting.append({column, order});
    setSortingAndGrouping(sorting, groups);
}

// The grouping is kept.
void GridView::clearSorting() { setSortingAndGrouping({}, groupColumns()); }

// A plain click sorts by the column alone (turning its order round when it already is the sort), Shift adds the
// column to the sorting, Ctrl takes it out; a grouped column turns its group order round.
void GridView::headerClicked(int column, Qt::KeyboardModifiers modifiers)
{
    // A grouped column wins over any modifier, and Ctrl wins over Shift when both are held.
    const auto sorting = sortColumns();
    const int s = indexOfColumn(sorting, column);
    if (int g = indexOfColumn(groupColumns(), column); g >= 0) {
        sortByColumn(column, reversed(groupColumns()[g].second));
    } else if (modifiers & Qt::ControlModifier) {
        auto rest = sorting;
        if (s >= 0)
            rest.removeAt(s);
        setSortingAndGrouping(rest, groupColumns());
    } else if (modifiers & Qt::ShiftModifier) {
        sortByColumn(column, s >= 0 ? reversed(sorting[s].second) : Qt::AscendingOrder, true);
    } else {
        // Only a one-key sorting on this very column flips; sorting [(3,Asc)] and a click on 3
        // gives [(3,Desc)], while a click on 4 gives [(4,Asc)].
        const bool alone = sorting.size() == 1 && s == 0;
        sortByColumn(column, alone ? reversed(sorting[0].second) : Qt::AscendingOrder);
    }
}

void GridView::groupByColumn(int column, int level)
{
    // Grouping turned off, an out-of-range column or an unbound one (sourceColumn below 0) is
    // ignored.
    if (!m_groupingEnabled || column < 0 || column >= columnCount() || m_proxy->gridColumn(column).sourceColumn < 0)
        return;
    auto groups = groupColumns();
    auto sorting = sortColumns();
    Qt::SortOrder order = Qt::AscendingOrder;
    // The column leaves the sorting, or an earlier level, and keeps its order; with groups
    // [(1,Asc)], sorting [(4,Desc)] and level 0, the result is groups [(4,Desc),(1,Asc)] and empty
    // sorting.
    if (int s = indexOfColumn(sorting, column); s >= 0)
        order = sorting.takeAt(s).second;
    if (int g = indexOfColumn(groups, column); g >= 0)
        order = groups.takeAt(g).second;
    // A negative level appends; a level past the end is clamped to the end.
    groups.insert(level < 0 ? groups.size() : qMin(level, int(groups.size())), {column, order});
    setSortingAndGrouping(sorting, groups);
}

void GridView::ungroupColumn(int column)
{
    auto groups = groupColumns();
    if (int g = indexOfColumn(groups, column); g >= 0) {
        auto sorting = sortColumns();
        // The column goes to the end of the sorting, so it has the lowest priority; an ungrouped
        // column changes nothing.
        sorting.append(groups.takeAt(g));   // the column stays sorted as it was
        setSortingAndGrouping(sorting, groups);
    }
}

void GridView::clearGrouping()
{
    // All group columns join the end of the sorting in level order.
    auto sorting = sortColumns();
    sorting.append(groupColumns());
    setSortingAndGrouping(sorting, {});
}

void GridView::setGroupByBoxVisible(bool visible)
{
    // The wish is kept apart from the shown state, so turning grouping on again brings the box
    // back if it was wanted.
    m_groupBoxVisible = visible;
    m_groupBox->setVisible(visible && m_groupingEnabled);
}

bool GridView::isGroupByBoxVisible() const { return m_groupBoxVisible && m_groupingEnabled; }

void GridView::setGroupingEnabled(bool enabled)
{
    m_groupingEnabled = enabled;
    // Turning grouping off moves its columns into the sorting.
    if (!enabled)
        clearGrouping();
    setGroupByBoxVisible(m_groupBoxVisible);
}

void GridView::expandAllGroups() { m_tree->expandAll(); }

void GridView::refreshDecorations()
{
    QHash<int, Qt::SortOrder> indicators;
    // Grouped and sorted columns both get an indicator; group keys go in first.
    for (const auto &[column, order] : groupColumns() + sortColumns())
        indicators.insert(column, order);
    m_header->setSortIndicators(indicators);
    QList<int> columns;
    QList<QPair<QString, Qt::SortOrder>> groups;
    for (const auto &[column, order] : groupColumns()) {
        columns << column;
        groups.append({columnCaption(column), order});
    }
    m_groupBox->setGroups(columns, groups);
    // Expand arrows appear only while some column is grouped.
    m_tree->setRootIsDecorated(!groups.isEmpty());
}

// ---- editing and selection ----

void GridView::setEditingEnabled(bool enabled)
{
    // A read-only grid refuses to turn editing on.
    if (enabled && m_readOnly)
        return;
    if (!enabled)
        m_tree->commitOpenEditor();
    // Worked out before setEditable, so editingChanged fires only on a real change.
    const bool changed = m_proxy->isEditable() != enabled;
    m_proxy->setEditable(enabled);
    m_tree->setEditTriggers(enabled ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                    : QAbstractItemView::NoEditTriggers);
    if (changed)
        emit editingChanged(enabled);
}

bool GridView::isEditingEnabled() const { return m_proxy->isEditable(); }

void GridView::setReadOnly(bool readOnly)
{
    // Editing is switched off while m_readOnly still holds its old value; clearing read-only does
    // not turn editing back on.
    if (readOnly)
        setEditingEnabled(false);
    m_readOnly = readOnly;
    show_locked(m_tree->viewport(), readOnly);
}

void GridView::commitEdit() { m_tree->commitOpenEditor(); }

bool GridView::editCell(int sourceRow, int column)
{
    const QModelIndex index = m_proxy->indexOfSourceRow(sourceRow, column);
    // The index is invalid when the row is filtered out, and then nothing happens.
    if (!isEditingEnabled() || !index.isValid())
        return false;
    setFocusedSourceRow(sourceRow);
    // NoUpdate makes the cell current without changing the selection.
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_tree->scrollTo(index);
    m_tree->setFocus(Qt::OtherFocusReason);
    // False when the cell takes no editor.
    return m_tree->openEditor(index);
}

// ---- layouts, themes, chooser, menus ----

void GridView::storeLayout(IniFile &ini, const QString &viewName, bool withFilter) const
{
    GridLayout::store(*this, ini, viewName, withFilter);
}

void GridView::restoreLayout(const IniFile &ini, const QString &viewName, bool withFilter)
{
    GridLayout::restore(*this, ini, viewName, withFilter);
}

void GridView::setTheme(int theme)
{
    // Indexes outside the three themes are ignored.
    if (!GridTheme::isValid(theme))
        return;
    m_theme = theme;
    const GridTheme t = GridTheme::of(theme);
    m_header->setStyleSheet(t.headerStyleSheet());
    // Each box starts from this widget's own palette, so a switch from Blue to Silver drops the
    // blue instead of keeping it.
    for (QWidget *box : {static_cast<QWidget *>(m_groupBox), static_cast<QWidget *>(m_filterBox)}) {
        QPalette p = palette();
        if (t.boxes.isValid())
            p.setColor(QPalette::Window, t.boxes);
        box->setPalette(p);
    }
    QPalette p = m_tree->palette();
    p.setColor(QPalette::Highlight, t.selection);
    p.setColor(QPalette::HighlightedText, t.selectionText);
    m_tree->setPalette(p);
    // The proxy paints group rows with this colour, and the viewport repaints to show it.
    m_proxy->setGroupRowBackground(t.groupRow);
    m_tree->viewport()->update();
}

ColumnChooser *GridView::columnChooser()
{
    // Made on first use, owned by this view, and reused afterwards.
    if (!m_chooser)
        m_chooser = new ColumnChooser(this);
    return m_chooser;
}

void GridView::showColumnChooser()
{
    // Refreshed before showing, since columns may have changed since it was last open.
    columnChooser()->refresh();
    m_chooser->show();
    m_chooser->raise();
}

void GridView::showHeaderMenu(const QPoint &pos)
{
    // -1 when the click is past the last section; the items for a single column are then left out.
    const int column = m_header->logicalIndexAt(pos);
    QMenu menu(this);
    // Every item is a command of the grid: the gate first, then the item's work.
    const auto add = [this, &menu](const QString &text, const std::function<void()> &work) {
        QAction *item = menu.addAction(text, this, [this, work] {
            if (passGate("GridHeaderMenu"))
                work();
        });
        item->setObjectName(QStringLiteral("GridHeaderMenu"));
        return item;
    };
    if (column >= 0) {
        add(tr("Sort Ascending"), [this, column] { sortByColumn(column, Qt::AscendingOrder); });
        add(tr("Sort Descending"), [this, column] { sortByColumn(column, Qt::DescendingOrder); });
    }
    add(tr("Clear Sorting"), [this] { clearSorting(); });
    menu.addSeparator();
    if (m_groupingEnabled) {
        // The item is offered only for a column that is not yet grouped.
        if (column >= 0 && indexOfColumn(groupColumns(), column) < 0)
            add(tr("Group By This Column"), [this, column] { groupByColumn(column); });
        add(tr("Clear Grouping"), [this] { clearGrouping(); });
        QAction *box = add(tr("Group By Box"), [this] { setGroupByBoxVisible(!isGroupByBoxVisible()); });
        box->setCheckable(true);
        box->setChecked(isGroupByBoxVisible());
        menu.addSeparator();
    }
    if (column >= 0)
        add(tr("Hide This Column"), [this, column] { setColumnVisible(column, false); });
    add(tr("Column Chooser"), [this] { showColumnChooser(); });
    add(tr("Clear Filter"), [this] { clearFilter(); });
    // exec blocks until the menu closes; the menu lives on the stack and is destroyed on return.
    menu.exec(m_header->mapToGlobal(pos));
}
