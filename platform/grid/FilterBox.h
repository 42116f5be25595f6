#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The line under the grid that reads the active filter back to the user, with a button that clears it.
class FilterBox : public QFrame
{
    Q_OBJECT

public:
    explicit FilterBox(QWidget *parent = nullptr);

    void setFilterText(const QString &text);   // empty: no filter
    QString filterText() const;
    QToolButton *clearButton() const { return m_clear; }

signals:
    void clearRequested();

private:
    QToolButton *m_clear;
    QLabel *m_text;
};
