#pragma once

#include <QList>
#include <QRectF>

// Aligning and sizing several objects: each is lined up with (or sized like) the first one selected, as designers
// do, so the first pick is the reference and stays where it is.
enum class DesignAlign { Left, Right, Top, Bottom, CenterHorizontally, CenterVertically, SameWidth, SameHeight };

QList<QRectF> align_rects(const QList<QRectF> &rects, DesignAlign how);
