#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

// One captioned group of a ribbon page: tool buttons (icon above caption) and any other small widgets in a row,
// the group's caption underneath.
class RibbonGroup : public QFrame
{
    Q_OBJECT

public:
    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QToolButton *addButton(const QString &caption, const QIcon &icon = QIcon(), const QString &objectName = QString());
    void addWidget(QWidget *widget);
    QString caption() const;
    void setCaption(const QString &caption);

private:
    QHBoxLayout *m_row;
    QLabel *m_caption;
};
