/*
 * Lines up or resizes rectangles against the first in the list; the first goes through the same
 * step, which leaves it where it was.
 */
#include "platform/report/ReportDesignAlign.h"

QList<QRectF> align_rects(const QList<QRectF> &rects, DesignAlign how)
{
    if (rects.isEmpty())
        return rects;
    const QRectF first = rects.first();
    QList<QRectF> result;
    for (QRectF r : rects) {
        switch (how) {
        case DesignAlign::Left: r.moveLeft(first.left()); break;
        case DesignAlign::Right: r.moveRight(first.right()); break;
        case DesignAlign::Top: r.moveTop(first.top()); break;
        case DesignAlign::Bottom: r.moveBottom(first.bottom()); break;
        // Only the horizontal centre moves; each keeps its own vertical centre.
        case DesignAlign::CenterHorizontally: r.moveCenter(QPointF(first.center().x(), r.center().y())); break;
        case DesignAlign::CenterVertically: r.moveCenter(QPointF(r.center().x(), first.center().y())); break;
        // setWidth keeps the left edge, so the right edge is the one that moves.
        case DesignAlign::SameWidth: r.setWidth(first.width()); break;
        case DesignAlign::SameHeight: r.setHeight(first.height()); break;
        }
        result.append(r);
    }
    return result;
}
