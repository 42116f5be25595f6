#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

class QHBoxLayout;
class QLabel;

// The strip above the grid that lists the columns the rows are grouped by. A column header dropped on it groups by
// that column; a click on a listed column turns its order round, its close button ungroups it.
class GroupByBox : public QFrame
{
    Q_OBJECT

public:
    explicit GroupByBox(QWidget *parent = nullptr);

    // (caption, order) of every grouped column, outermost first; `columns` gives their grid columns.
    void setGroups(const QList<int> &columns, const QList<QPair<QString, Qt::SortOrder>> &groups);
    void setDragSource(const QObject *header) { m_dragSource = header; }

signals:
    void columnDropped(int column, int level);
    void groupOrderToggled(int column);
    void groupRemoved(int column);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QLabel *m_hint;
    QList<QWidget *> m_items;
    const QObject *m_dragSource = nullptr;
};
