#pragma once

#include <QHash>
#include <QHeaderView>
#include <QList>

class QLineEdit;

// The grid's column header with a filter row under it: one editor laid under each section, kept in step with the
// sections as they are resized, moved, hidden and scrolled. It also draws a sort arrow on every sorted column (the
// plain header knows only one), tells the modifiers of a section click, and lets a section be dragged out of the
// header (onto the group-by box).
class FilterHeader : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr const char *ColumnMimeType = "application/x-tarnwick-grid-column";

    explicit FilterHeader(QWidget *parent = nullptr);

    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const { return m_filterRowVisible; }
    void setFilterText(int logicalIndex, const QString &text);   // no filterEdited signal
    QString filterText(int logicalIndex) const;
    QLineEdit *filterEditor(int logicalIndex) const;

    void setSortIndicators(const QHash<int, Qt::SortOrder> &indicators);

    void placeEditors();   // after the sections scrolled sideways

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

signals:
    void filterEdited(int logicalIndex, const QString &text);
    void sectionClickedWith(int logicalIndex, Qt::KeyboardModifiers modifiers);

protected:
    void updateGeometries() override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void createEditors();
    int editorHeight() const;

    QList<QLineEdit *> m_editors;
    QHash<int, Qt::SortOrder> m_indicators;
    bool m_filterRowVisible = true;
    int m_pressedSection = -1;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_ignoreRelease = false;
};
