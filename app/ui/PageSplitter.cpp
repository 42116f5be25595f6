/*
 * Keeps the splitter bar at a stored position run through the page's bound, and turns it into pane
 * sizes whenever the bar is placed, dragged, resized or shown. Each of these paths ends in
 * apply(), which bounds position_, sets both pane sizes and emits placed. applying_ marks
 * apply()'s own setSizes, so the splitterMoved it triggers is not fed back into place().
 */
#include "app/ui/PageSplitter.h"

#include <QResizeEvent>

PageSplitter::PageSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(9);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    setStyleSheet(QStringLiteral("QSplitter::handle { background: transparent; border: 1px solid rgb(128, 128, 128); }"));
    // A drag is stored through place(), so the bound also holds for the user's moves.
    connect(this, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (!applying_)
            place(pos);
    });
}

void PageSplitter::setBound(Bound bound)
{
    bound_ = std::move(bound);
    apply();
}

void PageSplitter::place(int position)
{
    position_ = position;
    apply();
}

int PageSplitter::position() const
{
    return position_;
}

int PageSplitter::extent() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

void PageSplitter::apply()
{
    // A splitter not yet laid out has no true extent: bounding against it would lose the stored position.
    if (count() < 2 || !isVisible() || testAttribute(Qt::WA_PendingResizeEvent))
        return;
    const int total = extent();
    if (bound_)
        position_ = bound_(position_, total);
    // Example: extent 500 and handle 9 clamp the first pane to 0..491; the second pane gets what
    // is left after the handle.
    const int first = qBound(0, position_, qMax(0, total - handleWidth()));
    applying_ = true;
    setSizes({first, qMax(0, total - first - handleWidth())});
    applying_ = false;
    emit placed(position_);
}

void PageSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    apply();
}

void PageSplitter::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    apply();
}
