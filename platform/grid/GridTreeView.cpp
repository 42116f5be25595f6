#include "platform/grid/GridTreeView.h"

#include "platform/grid/GridProxyModel.h"

#include <QKeyEvent>
#include <QMouseEvent>

GridTreeView::GridTreeView(QWidget *parent)
    : QTreeView(parent)
{
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(false);
    setExpandsOnDoubleClick(true);
}

// Shift+Del clears a status (image) cell that may be edited, as its drop-down's empty item does.
void GridTreeView::keyPressEvent(QKeyEvent *event)
{
    auto *grid = qobject_cast<GridProxyModel *>(model());
    const QModelIndex index = currentIndex();
    if (grid && index.isValid() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ShiftModifier
        && state() != QAbstractItemView::EditingState && !grid->gridColumn(index.column()).imageItems.isEmpty()
        && (grid->flags(index) & Qt::ItemIsEditable) && (editTriggers() != QAbstractItemView::NoEditTriggers)) {
        grid->setData(index, QVariant());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void GridTreeView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // Cell editors are the viewport's own child widgets; nothing else lives there.
    const auto editors = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (editor->isHidden())
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridTreeView::spanGroupRows(const QModelIndex &parent)
{
    auto *grid = qobject_cast<GridProxyModel *>(model());
    if (!grid)
        return;
    const int rows = grid->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = grid->index(r, 0, parent);
        if (!grid->isGroupRow(index))
            return;   // a node holds either groups or rows
        setFirstColumnSpanned(r, parent, true);
        spanGroupRows(index);
    }
}

void GridTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseReleaseEvent(event);
    if (index.isValid())
        emit cellClicked(index, event->button());
}

void GridTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit cellDoubleClicked(index);
}
