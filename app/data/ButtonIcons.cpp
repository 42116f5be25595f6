/*
 * Draws the settings frame's two report-button glyphs at run time instead of loading image files.
 * image builds a QIcon holding the same drawing at 16, 24 and 32 pixels. For each size, draw makes
 * a transparent square pixmap and scales the 16-unit grid onto it before calling the folder or the
 * pencil routine.
 */
#include "app/data/ButtonIcons.h"

#include <QPainter>
#include <QPolygonF>
#include <QPixmap>

namespace {

// Both drawings on a 16-unit grid, scaled to the pixmap.
void drawFolder(QPainter &p)
{
    const QColor outline(0x8A, 0x61, 0x16);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(QColor(0xE8, 0xB8, 0x4A));
    // The folder's back with its tab.
    p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(QColor(0xFA, 0xD7, 0x73));
    p.drawPolygon(QPolygonF({{3.5, 7.5}, {15, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));   // the opened front leaf
}

void drawPencilOnPage(QPainter &p)
{
    p.setPen(QPen(QColor(0x60, 0x6C, 0x7C), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 9, 13));
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xBA), 0.8));
    for (double y : {4.5, 6.5, 8.5})
        p.drawLine(QPointF(4, y), QPointF(10, y));
    // The pencil gets its own frame: the origin moves onto the page and turns 45 degrees. That way
    // the shaft, eraser and tip are plain axis-aligned shapes centred on x = 0.
    p.translate(10.5, 9.5);
    p.rotate(45);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.7));
    p.setBrush(QColor(0xF2, 0xB1, 0x2E));
    p.drawRect(QRectF(-1.4, -6.5, 2.8, 8));   // the shaft
    p.setBrush(QColor(0xE0, 0x6C, 0x6C));
    p.drawRect(QRectF(-1.4, -8, 2.8, 1.5));   // the eraser
    p.setBrush(QColor(0xF5, 0xDE, 0xB3));
    p.drawPolygon(QPolygonF({{-1.4, 1.5}, {1.4, 1.5}, {0, 4.5}}));   // the sharpened tip
}

QPixmap draw(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At 24 pixels the factor is 1.5, so the folder's leaf corner at 15 units lands at 22.5
    // pixels.
    p.scale(size / 16.0, size / 16.0);
    // Any index but 0 draws the pencil; image passes only 0 and 1, having refused the rest.
    if (index == 0)
        drawFolder(p);
    else
        drawPencilOnPage(p);
    return pixmap;
}

}  // namespace

namespace ButtonIcons {

QIcon image(int index)
{
    if (index < 0 || index >= Count)
        return {};
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(draw(index, size));
    return icon;
}

}  // namespace ButtonIcons
