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
    m_filling = true;
    m_list->clear();
    for (int column : m_grid->columnsInViewOrder()) {
        auto *item = new QListWidgetItem(m_grid->columnCaption(column), m_list);
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid->isColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}
