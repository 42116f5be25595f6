/*
 * An overlay laid over the anchor's top-level window, from the anchor's bottom edge to the
 * window's bottom at full width. open() moves it to the anchor's current window, watches that
 * window for resizes to refit itself, and shows the view; close() stops watching and hides it.
 */
#include "platform/ribbon/ApplicationMenu.h"

#include <QEvent>
#include <QVBoxLayout>

ApplicationMenu::ApplicationMenu(QWidget *anchor)
    : QWidget(anchor->window())
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("ApplicationMenu"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void ApplicationMenu::setView(QWidget *view)
{
    // The previous view is only detached, not deleted; whoever set it keeps it.
    if (m_view && m_view != view)
        m_view->setParent(nullptr);
    m_view = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
    }
}

void ApplicationMenu::open()
{
    // The ribbon may have been put into a window after it was built: follow it there.
    if (parentWidget() != m_anchor->window())
        setParent(m_anchor->window());
    window()->installEventFilter(this);
    m_open = true;
    place();
    show();
    raise();
    if (m_view)
        m_view->setFocus();
}

void ApplicationMenu::close()
{
    m_open = false;
    window()->removeEventFilter(this);
    hide();
}

void ApplicationMenu::place()
{
    QWidget *host = parentWidget();
    const int top = m_anchor->mapTo(host, QPoint(0, m_anchor->height())).y();
    // With the anchor below the window's bottom, the height is clamped to 0 rather than going
    // negative.
    setGeometry(0, top, host->width(), qMax(0, host->height() - top));
}

bool ApplicationMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (m_open && watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
