#pragma once

#include <QPointer>
#include <QWidget>

// The view the ribbon's File button opens: it lies over its window from just below the ribbon's tab row to the
// bottom, holding a view the application supplies, and follows the window's size while open.
class ApplicationMenu : public QWidget
{
    Q_OBJECT

public:
    explicit ApplicationMenu(QWidget *anchor);

    void setView(QWidget *view);
    QWidget *view() const { return m_view; }
    void open();
    void close();
    bool isOpen() const { return m_open; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_anchor;   // the tab row; the menu starts below it
    QPointer<QWidget> m_view;
    bool m_open = false;
};
