/*
 * Draws prepared report pages with QPainter, both on screen and on paged output devices. Item
 * coordinates are page pixels at 96 dpi. paint_report scales the painter by the device dpi / 96,
 * and deviceFont divides point sizes by dpi / 96, so text keeps its size relative to the page
 * under that scale. paint_report_page draws items in list order: each item's fill, then its
 * content, then its frame. Lines and shapes skip the separate fill and frame because they use the
 * frame pen themselves. paint_report sets each page's size and orientation before beginning or
 * adding that page.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportRichText.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace {

// Inner padding of text within its box, in page pixels.
constexpr double GapX = 2, GapY = 1;

// On a 96 dpi device the size is unchanged. At 300 dpi a 9.75 pt font becomes 3.12 pt, which the
// painter's 300 / 96 scale brings back to 9.75 pt on the page. A missing device or a non-positive
// dpi counts as 96.
QFont deviceFont(const QPainter &painter, const QFont &font)
{
    QFont f = font;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    f.setPointSizeF(font.pointSizeF() * 96.0 / (dpi > 0 ? dpi : 96));
    return f;
}

// The width is at least 0.1, so a zero-width frame stays thin instead of becoming Qt's cosmetic
// pen. Flat caps keep lines from running past the corners.
QPen framePen(const ReportFrame &frame)
{
    QPen pen(frame.color.isValid() ? frame.color : QColor(Qt::black), std::max(0.1, frame.width));
    pen.setStyle(frame.style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintFrame(QPainter &painter, const PreparedItem &item)
{
    if (!item.frame.sides)
        return;
    painter.setPen(framePen(item.frame));
    const QRectF r = item.rect;
    if (item.frame.sides & ReportFrame::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame.sides & ReportFrame::Right) painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame.sides & ReportFrame::Top) painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame.sides & ReportFrame::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter &painter, const PreparedItem &item, const QString &text, const QRectF &rect)
{
    painter.setFont(deviceFont(painter, item.font));
    painter.setPen(item.color);
    // Word wrap is added to the alignment flags only when the item asks for it.
    const int flags = item.alignment | (item.wordWrap ? Qt::TextWordWrap : 0);
    painter.drawText(rect.adjusted(GapX, GapY, -GapX, -GapY), flags, text);
}

// A text object's text, turned about the box's centre when it is rotated (a quarter turn lays its lines along the
// box's height), rich when it allows tags; clipped to the box.
void paintTextObject(QPainter &painter, const PreparedItem &item, int pageNumber, int pageCount)
{
    painter.save();
    QRectF box = item.rect;
    if (item.rotation != 0) {
        // At 90 or 270 degrees the box's sides swap, so a 20 × 100 object lays lines up to 100
        // long. Other angles keep the object's size. Qt's rotate turns clockwise, so the negative
        // angle turns the text counter-clockwise.
        const bool quarter = item.rotation == 90 || item.rotation == 270;
        const QSizeF size = quarter ? item.rect.size().transposed() : item.rect.size();
        painter.translate(item.rect.center());
        painter.rotate(-item.rotation);
        box = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    // The clip reaches one pixel past the box so glyph edges on its border survive. save and
    // restore undo both the clip and the rotation.
    painter.setClipRect(box.adjusted(-1, -1, 1, 1));
    if (item.markup.isEmpty()) {
        paintText(painter, item, item.textOn(pageNumber, pageCount), box);
    } else {
        reportrich::paint(painter, item.markupOn(pageNumber, pageCount), deviceFont(painter, item.font), item.color,
                          box.adjusted(GapX, GapY, -GapX, -GapY), item.alignment, item.wordWrap);
    }
    painter.restore();
}

void paintShape(QPainter &painter, const PreparedItem &item)
{
    painter.setPen(framePen(item.frame));
    // An invalid fill draws only the outline. The brush is cleared at the end so later rectangles,
    // such as a check box, are not filled with it.
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
    const QRectF r = item.rect;
    if (item.shape == QLatin1String("skRoundRectangle"))
        painter.drawRoundedRect(r, std::min(r.width(), r.height()) / 4, std::min(r.width(), r.height()) / 4);
    else if (item.shape == QLatin1String("skEllipse"))
        painter.drawEllipse(r);
    else if (item.shape == QLatin1String("skTriangle"))
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
    else if (item.shape == QLatin1String("skDiamond"))
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
    else if (item.shape == QLatin1String("skDiagonal1"))
        painter.drawLine(r.bottomLeft(), r.topRight());
    else if (item.shape == QLatin1String("skDiagonal2"))
        painter.drawLine(r.topLeft(), r.bottomRight());
    else
        painter.drawRect(r);
    painter.setBrush(Qt::NoBrush);
}

void paintPicture(QPainter &painter, const PreparedItem &item)
{
    if (item.image.isNull())
        return;
    QRectF target = item.rect;
    // Fits the image inside the box while keeping its proportions, placed top-left unless centred;
    // for example 200 × 100 into 50 × 50 draws 50 × 25. Otherwise the image is stretched to the
    // box.
    if (item.keepAspectRatio) {
        QSizeF size = item.image.size();
        size.scale(item.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(item.rect.topLeft(), size);
        if (item.center)
            target.moveCenter(item.rect.center());
    }
    painter.drawImage(target, item.image);
}

void paintCheckBox(QPainter &painter, const PreparedItem &item)
{
    // The box is a square of the shorter side, centred in the item, and the mark is inset by a
    // fifth of that side.
    const double side = std::min(item.rect.width(), item.rect.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(item.rect.center());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box);
    if (!item.checked)
        return;
    const QRectF in = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
    painter.setPen(QPen(Qt::black, std::max(1.0, side / 10)));
    if (item.cross) {
        painter.drawLine(in.topLeft(), in.bottomRight());
        painter.drawLine(in.topRight(), in.bottomLeft());
    } else {
        // The tick runs from the left middle down to the bottom centre and up to the top right.
        painter.drawPolyline(QPolygonF({QPointF(in.left(), in.center().y()), QPointF(in.center().x(), in.bottom()),
                                        in.topRight()}));
    }
}

void paintBarcode(QPainter &painter, const PreparedItem &item)
{
    // A missing shape or an encoding error draws the error text in red over the box. With no shape
    // the text is empty, and only the frame drawn afterwards shows.
    if (!item.barcode || !item.barcode->error.isEmpty()) {
        PreparedItem message = item;
        message.color = Qt::red;
        paintText(painter, message, item.barcode ? item.barcode->error : QString(), item.rect);
        return;
    }
    const BarcodeShape &shape = *item.barcode;
    QRectF bars = item.rect;
    // One line of text plus padding is taken from the bottom, and the bars fill what remains above
    // it.
    if (item.showText) {
        const QFontMetricsF metrics(deviceFont(painter, item.font), painter.device());
        const double textHeight = metrics.height() + 2 * GapY;
        paintText(painter, item, item.text, QRectF(bars.left(), bars.bottom() - textHeight, bars.width(), textHeight));
        bars.setBottom(bars.bottom() - textHeight);
    }
    if (shape.size.isEmpty() || bars.height() <= 0)
        return;
    // Scales the shape's units to the box. A square shape uses the smaller scale on both axes,
    // anchored at the top left.
    double sx = bars.width() / shape.size.width(), sy = bars.height() / shape.size.height();
    if (shape.square)
        sx = sy = std::min(sx, sy);
    QPainterPath path;
    for (const QRectF &bar : shape.bars)
        path.addRect(QRectF(bars.left() + bar.x() * sx, bars.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy));
    painter.fillPath(path, Qt::black);
}

}  // namespace

void paint_report_page(QPainter &painter, const PreparedPage &page, int pageNumber, int pageCount)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &item : page.items) {
        // Shapes take their fill through the brush, so the fill follows the shape's outline rather
        // than its bounding rectangle.
        if (item.fill.isValid() && item.kind != PreparedItem::Shape)
            painter.fillRect(item.rect, item.fill);
        switch (item.kind) {
        case PreparedItem::Text: paintTextObject(painter, item, pageNumber, pageCount); break;
        case PreparedItem::Line:
            painter.setPen(framePen(item.frame));
            painter.drawLine(QLineF(item.rect.topLeft(), item.rect.bottomRight()));
            // continue skips paintFrame, because lines and shapes have already drawn with the
            // frame pen.
            continue;
        case PreparedItem::Shape: paintShape(painter, item); continue;
        case PreparedItem::Picture: paintPicture(painter, item); break;
        case PreparedItem::CheckBox: paintCheckBox(painter, item); break;
        case PreparedItem::Barcode: paintBarcode(painter, item); break;
        }
        paintFrame(painter, item);
    }
}

bool paint_report(QPagedPaintDevice &device, const PreparedReport &report, QString *error)
{
    if (report.pageCount() == 0) {
        if (error)
            *error = QStringLiteral("The report has no pages");
        return false;
    }
    QPainter painter;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage &page = report.pages[size_t(i)];
        // The size as portrait plus an orientation: Qt turns a landscape page itself.
        const bool landscape = page.paper.width() > page.paper.height();
        const QPageSize size(landscape ? page.paper.transposed() : page.paper, QPageSize::Millimeter);
        const QPageLayout::Orientation orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        device.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
        // The layout is set before begin or newPage so that the page being started takes it. The
        // first page begins the painter and later pages call newPage.
        if (i == 0 ? !painter.begin(&device) : !device.newPage()) {
            if (error)
                *error = QStringLiteral("The output device cannot be painted on");
            return false;
        }
        // Resetting the transform keeps the scale from compounding across pages; at 1200 dpi it is
        // 12.5.
        painter.resetTransform();
        const double scale = device.logicalDpiX() / 96.0;
        painter.scale(scale, scale);
        paint_report_page(painter, page, i + 1, report.pageCount());
    }
    if (painter.isActive())
        painter.end();
    return true;
}
