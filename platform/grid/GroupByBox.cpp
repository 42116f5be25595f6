/*
 * Shows the current grouping as a row of buttons and turns drops and clicks into signals for the
 * owner to act on. setGroups rebuilds every button from scratch, so the owner calls it again after
 * handling columnDropped, groupOrderToggled or groupRemoved. Drops are taken only from the object
 * given to setDragSource, carrying a column number under the header's column MIME type.
 */
#include "platform/grid/GroupByBox.h"

#include "platform/grid/FilterHeader.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

GroupByBox::GroupByBox(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_hint(new QLabel(tr("Drag a column header here to group by that column"), this))
{
    setObjectName(QStringLiteral("GroupByBox"));
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->addWidget(m_hint);
    // The stretch stays last; setGroups inserts every button before it, so the buttons pack to the
    // left after the hint.
    m_layout->addStretch(1);
}

void GroupByBox::setGroups(const QList<int> &columns, const QList<QPair<QString, Qt::SortOrder>> &groups)
{
    // Rebuilt on each call, so no lambda keeps a column from an earlier grouping; `columns` needs
    // at least as many entries as `groups`.
    qDeleteAll(m_items);
    m_items.clear();
    m_hint->setVisible(groups.isEmpty());
    for (int i = 0; i < groups.size(); ++i) {
        const int column = columns[i];
        auto *item = new QToolButton(this);
        item->setObjectName(QStringLiteral("GridGroupByBox"));   // the grid's command of that name
        item->setText(groups[i].first + (groups[i].second == Qt::AscendingOrder ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC")));
        item->setToolTip(tr("Click to reverse the order"));
        connect(item, &QToolButton::clicked, this, [this, column] { emit groupOrderToggled(column); });
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("GridGroupByBox"));
        remove->setText(QStringLiteral("\u00D7"));
        remove->setToolTip(tr("Ungroup"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, column] { emit groupRemoved(column); });
        // count() - 1 is the stretch's slot, so each pair lands just before it and the outermost
        // group stays leftmost.
        m_layout->insertWidget(m_layout->count() - 1, item);
        m_layout->insertWidget(m_layout->count() - 1, remove);
        m_items << item << remove;
    }
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == m_dragSource && event->mimeData()->hasFormat(QString::fromLatin1(FilterHeader::ColumnMimeType)))
        event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    if (event->source() != m_dragSource)
        return;
    bool ok = false;
    const int column = event->mimeData()->data(QString::fromLatin1(FilterHeader::ColumnMimeType)).toInt(&ok);
    if (!ok)
        return;
    // The drop point picks the level: before the first listed column whose button lies right of it.
    int level = 0;
    // m_items alternates caption and close buttons, so only even indexes are tested; with three
    // groups and a drop right of the first two captions' centres, level ends as 2.
    for (int i = 0; i < m_items.size(); i += 2)
        if (m_items[i]->geometry().center().x() < event->position().x())
            level = i / 2 + 1;
    event->acceptProposedAction();
    emit columnDropped(column, level);
}
