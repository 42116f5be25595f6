#pragma once

#include <QDialog>

class GridView;
class QListWidget;

// A small window listing a grid's columns in their order on screen; ticking one shows it, unticking hides it.
class ColumnChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ColumnChooser(GridView *grid);

    QListWidget *list() const { return m_list; }
    void refresh();   // re-reads the columns, their captions and visibility

private:
    GridView *m_grid;
    QListWidget *m_list;
    bool m_filling = false;
};
