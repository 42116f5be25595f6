#include "platform/grid/GridTreeView.h"

#include "platform/grid/GridProxyModel.h"

#include <QApplication>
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

void GridTreeView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor) {
        // Delegate editors are children of the viewport; the focused one is the open editor.
        for (QWidget *w = QApplication::focusWidget(); w && w != viewport(); w = w->parentWidget())
            if (w->parentWidget() == viewport())
                editor = w;
    }
    if (editor) {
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
