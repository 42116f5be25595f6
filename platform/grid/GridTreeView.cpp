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

namespace {

// Set on the editors a model reset took from the view.
const char *const kReleased = "gridEditorReleased";

bool released(const QWidget *editor)
{
    return editor && editor->property(kReleased).toBool();
}

}  // namespace

void GridTreeView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, &QAbstractItemModel::modelAboutToBeReset, this, &GridTreeView::releaseEditors);
    QTreeView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &GridTreeView::releaseEditors);
}

// A reset lets go of every cell editor (the viewport's own child widgets); they are marked, since the delegate may
// still be on its way to commit and close one of them.
void GridTreeView::releaseEditors()
{
    for (QWidget *editor : viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        editor->setProperty(kReleased, true);
}

void GridTreeView::commitData(QWidget *editor)
{
    if (!released(editor))
        QTreeView::commitData(editor);
}

void GridTreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!released(editor))
        QTreeView::closeEditor(editor, hint);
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
        if (editor->isHidden() || released(editor))
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);   // nothing when the commit rearranged the grid
    }
}

bool GridTreeView::openEditor(const QModelIndex &index)
{
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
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
