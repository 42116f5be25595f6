#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;
class QToolButton;

// One captioned group of a ribbon page: tool buttons and any other small widgets, stacked three to a column as a
// desktop ribbon's small buttons are, the group's caption underneath. A group is never squeezed: it keeps the width
// its captions need, and the page scrolls when the window is narrower than its groups.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowsPerColumn = 3;

    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QToolButton *addButton(const QString &caption, const QIcon &icon = QIcon(), const QString &objectName = QString());
    void addWidget(QWidget *widget);
    QString caption() const;
    void setCaption(const QString &caption);

private:
    QGridLayout *m_cells;
    QLabel *m_caption;
    int m_count = 0;
};
