#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// Text objects that allow tags: <b>, <i>, <u>, <s>, <strike>, <sub>, <sup>, <br> and <font color=...> in the
// template's own text are drawn as such; any other tag, and every value from the data, is text. The markup is
// Qt's rich text, built here from escaped pieces only.
namespace reportrich {

// The template's text as markup: the known tags kept (a colour by name, #RRGGBB or the file's clRed names),
// everything else escaped, line ends as breaks.
QString literal(const QString &text);
// A value: escaped whole.
QString value(const QString &text);
// The template's text without the known tags, as the text exports and the search show it.
QString plain(const QString &text);
// Placeholders for the page number and the total, filled in when the page is painted.
QString pagePlaceholder();
QString totalPagesPlaceholder();
QString fill(const QString &markup, int page, int total);

// The height the markup takes at that width (the template's pixels, measured on `device`).
double height(const QString &markup, const QFont &font, double width, bool wordWrap, const QPaintDevice *device);
// Paints the markup into `rect`, aligned as a text object aligns its text; `font` is sized for the painter's device.
void paint(QPainter &painter, const QString &markup, const QFont &font, const QColor &color, const QRectF &rect,
           int alignment, bool wordWrap);

}  // namespace reportrich
