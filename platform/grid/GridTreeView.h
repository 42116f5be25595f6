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
    void spanGroupRows(const QModelIndex &parent = QModelIndex());

signals:
    void cellClicked(const QModelIndex &index, Qt::MouseButton button);
    // Also when the double click opens a cell editor (the plain view's doubleClicked is not sent then).
    void cellDoubleClicked(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
