#include "app/ui/layouts/PageSplitter.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSplitterHandle>

namespace {
// The bar is 9 pixels thick, outline included.
constexpr int kThickness = 9;

// The bar draws its own outline over the page's colour. A style sheet would do the same, but it would also keep the
// page's panel colour (the theme) from reaching the panes.
class OutlinedHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
}

PageSplitter::PageSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(kThickness);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    connect(this, &QSplitter::splitterMoved, this, [this](int pos, int) {
        if (!applying_)
            place(pos);
    });
}

QSplitterHandle *PageSplitter::createHandle()
{
    return new OutlinedHandle(orientation(), this);
}

void PageSplitter::setBound(Bound bound)
{
    bound_ = std::move(bound);
    apply();
}

void PageSplitter::setGrowShare(double share)
{
    growShare_ = qBound(0.0, share, 1.0);
}

void PageSplitter::place(int position)
{
    position_ = position;
    exact_ = position;
    if (!isVisible() || testAttribute(Qt::WA_PendingResizeEvent))
        placedExtent_ = -1;   // the extent it is meant for comes with the layout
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
    if (growShare_ > 0.0 && placedExtent_ > 0 && total != placedExtent_) {
        exact_ += growShare_ * (total - placedExtent_);
        position_ = qRound(exact_);
    }
    placedExtent_ = total;
    if (bound_) {
        const int bounded = bound_(position_, total);
        if (bounded != position_)
            exact_ = bounded;
        position_ = bounded;
    }
    const int first = qBound(0, position_, qMax(0, total - kThickness));
    applying_ = true;
    setSizes({first, qMax(0, total - first - kThickness)});
    applying_ = false;
    // The panes' minimum sizes may keep the bar from where it was asked to go: its position is where it stands.
    if (const int shown = sizes().value(0, first); shown != first) {
        position_ = shown;
        exact_ = shown;
    }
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
