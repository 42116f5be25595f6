#pragma once

#include <QTreeView>

// The grid's rows and cells. It adds to the plain tree view what the grid needs from it: which mouse button
// clicked a cell, committing an open editor on request, and group rows drawn across all columns.
class GridTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit GridTreeView(QWidget *parent = nullptr);

    void commitOpenEditor();   // an open cell editor hands its value to the model and closes
    bool openEditor(const QModelIndex &index);   // false when the cell takes no editor (editing off, read-only)
    bool isEditorOpen() const { return state() == QAbstractItemView::EditingState; }
    void spanGroupRows(const QModelIndex &parent = QModelIndex());
    void setModel(QAbstractItemModel *model) override;

signals:
    void cellClicked(const QModelIndex &index, Qt::MouseButton button);
    // Also when the double click opens a cell editor (the plain view's doubleClicked is not sent then).
    void cellDoubleClicked(const QModelIndex &index);

protected slots:
    // An editor the view let go when its model was reset (a value that moves its row rearranges the whole grid,
    // even while that editor is handing the value over) is neither committed nor closed a second time.
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void releaseEditors();
};
