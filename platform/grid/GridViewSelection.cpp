// The grid's rows as the user chose them and works on them: the selection, the focused row, the row keys (Insert,
// Ctrl+Del), the rows by their keys, and how they come back when the model is read again or re-arranged.
#include "platform/grid/GridView.h"

#include "platform/grid/FilterHeader.h"
#include "platform/grid/GridProxyModel.h"
#include "platform/grid/GridTreeView.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QScrollBar>

void GridView::setMultiSelect(bool on)
{
    m_tree->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool GridView::isMultiSelect() const { return m_tree->selectionMode() == QAbstractItemView::ExtendedSelection; }

QList<int> GridView::selectedSourceRows() const
{
    QList<QPair<int, int>> byPosition;   // (place in view order, source row)
    for (const QModelIndex &index : m_tree->selectionModel()->selectedRows()) {
        const int row = m_proxy->sourceRow(index);
        if (row >= 0)
            byPosition.append({m_proxy->positionOfSourceRow(row), row});
    }
    std::sort(byPosition.begin(), byPosition.end());
    QList<int> rows;
    for (const auto &p : byPosition)
        rows << p.second;
    return rows;
}

int GridView::focusedSourceRow() const { return m_proxy->sourceRow(m_tree->currentIndex()); }

void GridView::setFocusedSourceRow(int sourceRow, bool select)
{
    const QModelIndex index = m_proxy->indexOfSourceRow(sourceRow, qMax(0, m_header->logicalIndex(0)));
    if (!index.isValid())
        return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_tree->expand(p);
    const auto flags = select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
    // A grid not shown yet lays out its rows (every one of them) when it is shown, and scrolls to its current row
    // then: focusing a row before that does not lay them all out once more.
    if (!m_tree->isVisible()) {
        m_tree->setAllColumnsShowFocus(false);   // else the row's whole width is measured, which lays out the rows
        m_tree->selectionModel()->setCurrentIndex(index, flags);
        m_tree->setAllColumnsShowFocus(true);
        return;
    }
    m_tree->selectionModel()->setCurrentIndex(index, flags);
    m_tree->scrollTo(index);
}

bool GridView::requestInsertRow()
{
    if (!m_inserting)
        return false;
    emit rowInsertRequested(false);
    return true;
}

bool GridView::requestAppendRow()
{
    if (!m_appending)
        return false;
    emit rowInsertRequested(true);
    return true;
}

bool GridView::requestDeleteRow()
{
    const int row = focusedSourceRow();
    if (!m_deleting || row < 0)
        return false;
    emit rowDeleteRequested(row);
    return true;
}

// The grid's own row keys, before the tree view takes them (Insert would otherwise start a cell edit). Keys typed
// into an open cell editor go to the editor, not here.
bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier)
            return requestInsertRow();
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier)
            return requestDeleteRow();
    }
    return QWidget::eventFilter(watched, event);
}

bool GridView::focusPrior() { return focusStep(-1); }
bool GridView::focusNext() { return focusStep(1); }

// Steps through the rows in view order, group rows skipped; with no focused row the first row gets the focus.
bool GridView::focusStep(int step)
{
    const auto &order = m_proxy->visibleSourceRows();
    const int at = m_proxy->positionOfSourceRow(focusedSourceRow());
    const int next = at < 0 ? 0 : at + step;
    if (next < 0 || next >= int(order.size()) || (at < 0 && order.empty()))
        return false;
    setFocusedSourceRow(order[size_t(next)]);
    return true;
}

void GridView::clearSelection() { m_tree->selectionModel()->clearSelection(); }

void GridView::selectSourceRow(int sourceRow)
{
    const QModelIndex index = m_proxy->indexOfSourceRow(sourceRow);
    if (index.isValid())
        m_tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

const std::vector<int> &GridView::visibleSourceRows() const { return m_proxy->visibleSourceRows(); }
int GridView::visibleRowCount() const { return int(m_proxy->visibleSourceRows().size()); }

int GridView::keySourceColumn() const
{
    const int column = m_keyField.isEmpty() ? -1 : columnOfField(m_keyField);
    return column < 0 ? -1 : m_proxy->gridColumn(column).sourceColumn;
}

QVariant GridView::keyOfRow(int sourceRow, int sourceColumn) const
{
    if (sourceColumn < 0 || sourceRow < 0 || !model() || sourceRow >= model()->rowCount())
        return {};
    return model()->index(sourceRow, sourceColumn).data(Qt::EditRole);
}

// The saved records by key among the model's rows as they are now. Rows that still hold their keys (a sort, a
// filter, a grouping) are taken as they are; only a changed model costs one pass over its rows.
void GridView::rowsFromKeys()
{
    const int key = keySourceColumn();
    if (key < 0)
        return;
    bool same = keyOfRow(m_savedFocus, key) == m_savedFocusKey && m_savedSelection.size() == m_savedSelectionKeys.size();
    for (int i = 0; same && i < m_savedSelection.size(); ++i)
        same = keyOfRow(m_savedSelection[i], key) == m_savedSelectionKeys[i];
    if (same)
        return;
    QHash<QString, int> rowOfKey;
    const int rows = model() ? model()->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        rowOfKey.insert(keyOfRow(row, key).toString(), row);
    m_savedFocus = m_savedFocusKey.isNull() ? -1 : rowOfKey.value(m_savedFocusKey.toString(), -1);
    m_savedSelection.clear();
    for (const QVariant &key : std::as_const(m_savedSelectionKeys))
        if (const int row = rowOfKey.value(key.toString(), -1); row >= 0)
            m_savedSelection << row;
}

void GridView::noteSelectedKeys()
{
    const int key = keySourceColumn();
    if (m_inReset || key < 0)
        return;
    m_focusKey = keyOfRow(focusedSourceRow(), key);
    m_selectionKeys.clear();
    for (int row : selectedSourceRows())
        m_selectionKeys << keyOfRow(row, key);
}

// Rows are re-arranged by a model reset; the focused and selected rows, and the columns by field name, come back.
void GridView::saveViewState()
{
    handOverBeforeReset();
    m_inReset = true;
    // A model emptied for a moment (closed, then opened again) keeps what was saved before it emptied. (The source
    // already holds its new rows here; the arrangement still shows the old, empty one.)
    if (m_restorePending && m_proxy->visibleSourceRows().empty())
        return;
    m_savedFocus = focusedSourceRow();
    m_savedSelection = selectedSourceRows();
    m_savedFocusKey = m_focusKey;
    m_savedSelectionKeys = m_selectionKeys;
    m_savedNames.clear();
    m_savedPositions.clear();
    m_savedWidths.clear();
    m_savedHidden.clear();
    for (int c = 0; c < columnCount(); ++c) {
        m_savedNames << fieldName(c);
        m_savedPositions << columnPosition(c);
        m_savedWidths << columnWidth(c);
        m_savedHidden << !isColumnVisible(c);
    }
}

// A model announces its reset before its rows change (Qt's rule): a cell being typed in hands its value to its row
// then. A model that tells only after its rows changed (a dataset read again) may already hold another record in
// that row: the value goes nowhere rather than onto that record - the owner of such a model hands typed values over
// before it reads (its commands store what was typed first).
void GridView::handOverBeforeReset()
{
    const int key = keySourceColumn();
    const int row = focusedSourceRow();
    if (key >= 0 && (row < 0 || !m_focusKey.isValid() || keyOfRow(row, key) != m_focusKey))
        return;
    m_tree->commitOpenEditor();
}

void GridView::restoreViewState()
{
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names << fieldName(c);
    if (names != m_savedNames) {
        QList<QPair<int, int>> placed;   // (old position, column)
        for (int c = 0; c < columnCount(); ++c) {
            const int old = m_savedNames.indexOf(names[c]);
            placed.append({old < 0 ? int(m_savedNames.size()) + c : m_savedPositions[old], c});
            if (old >= 0) {
                m_tree->setColumnHidden(c, m_savedHidden[old]);
                setColumnWidth(c, m_savedWidths[old]);
            }
        }
        std::sort(placed.begin(), placed.end());
        for (int i = 0; i < placed.size(); ++i)
            moveColumn(placed[i].second, i);
        emit columnsChanged();
    }
    m_tree->spanGroupRows();
    for (int c = 0; c < columnCount(); ++c)
        m_header->setFilterText(c, columnFilter(c));
    const bool empty = !model() || model()->rowCount() == 0;
    m_restorePending = empty && (m_savedFocus >= 0 || !m_savedSelection.isEmpty());
    if (!empty) {
        rowsFromKeys();
        if (!m_savedSelection.isEmpty() && m_tree->selectionMode() != QAbstractItemView::SingleSelection)
            reselect();
        if (m_savedFocus >= 0)
            setFocusedSourceRow(m_savedFocus, m_tree->selectionMode() == QAbstractItemView::SingleSelection
                                                  && m_savedSelection.contains(m_savedFocus));
    }
    m_inReset = false;
    noteSelectedKeys();
    refreshDecorations();
    updateFilterBox();
}

// Rows next to each other in one group become one range, so a large selection comes back in a few ranges.
void GridView::reselect()
{
    QList<int> positions;
    for (int row : std::as_const(m_savedSelection))
        if (const int p = m_proxy->positionOfSourceRow(row); p >= 0)
            positions << p;
    std::sort(positions.begin(), positions.end());
    const auto &order = m_proxy->visibleSourceRows();
    QItemSelection selection;
    QModelIndex first, last;
    for (int p : std::as_const(positions)) {
        const QModelIndex index = m_proxy->indexOfSourceRow(order[size_t(p)]);
        if (last.isValid() && index.parent() == last.parent() && index.row() == last.row() + 1) {
            last = index;
            continue;
        }
        if (first.isValid())
            selection.select(first, last.siblingAtColumn(columnCount() - 1));
        first = last = index;
    }
    if (first.isValid())
        selection.select(first, last.siblingAtColumn(columnCount() - 1));
    m_tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}
