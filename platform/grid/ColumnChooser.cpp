/*
 * Keeps a checkable list in step with a GridView's columns. refresh reads the columns in view
 * order with their captions and visibility. A tick change is written back through
 * setColumnVisible, and the grid's columnsChanged signal runs refresh again. m_filling marks the
 * item edits refresh makes itself, so they are not sent back to the grid.
 */
#include "platform/grid/ColumnChooser.h"

#include "platform/grid/GridView.h"

#include <QListWidget>
#include <QVBoxLayout>

ColumnChooser::ColumnChooser(GridView *grid)
    : QDialog(grid, Qt::Tool)
    , m_grid(grid)
    , m_list(new QListWidget(this))
{
    setWindowTitle(tr("Customize Columns"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(220, 300);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_filling)
            m_grid->setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    connect(grid, &GridView::columnsChanged, this, &ColumnChooser::refresh);
    refresh();
}

void ColumnChooser::refresh()
{
    // Set before any setCheckState, so itemChanged signals fired by refresh itself do not call
    // setColumnVisible and loop back through columnsChanged.
    m_filling = true;
    const QList<int> columns = m_grid->columnsInViewOrder();
    // Items are updated in place while the columns stay the same: a refresh may run inside an item's own signal.
    bool same = m_list->count() == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = m_list->item(i)->data(Qt::UserRole).toInt() == columns[i];
    if (!same) {
        m_list->clear();
        for (int column : columns) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, column);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < columns.size(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setText(m_grid->columnCaption(columns[i]));
        item->setCheckState(m_grid->isColumnVisible(columns[i]) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}
