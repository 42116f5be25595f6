/*
 * Draws the designer's bands and objects as graphics items and turns mouse drags into resizes and
 * moves. A band item paints a coloured caption above its origin and a white body with grid dots
 * below it, and its bottom edge resizes it. An object item paints one PreparedItem, built once by
 * design_look, through the report painter. Its moves snap to the canvas grid unless Ctrl is held,
 * and its right and bottom edges resize it. On release, both kinds hand the result to the canvas
 * through a queued call rather than a direct one.
 */
#include "platform/report/ReportDesignItems.h"

#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportDesignCanvas.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportPainter.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

namespace {

constexpr double EdgeGrip = 5;   // pixels inside an edge that grab it for resizing

// Bands that share a role share one caption colour, and any kind not listed gets the last one.
QColor bandColor(BandKind kind)
{
    switch (kind) {
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::Header:
    case BandKind::Footer: return QColor(0xD6, 0xE6, 0xF5);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: return QColor(0xE2, 0xEF, 0xD9);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::ColumnHeader: return QColor(0xF2, 0xE6, 0xD0);
    default: return QColor(0xE8, 0xE3, 0xF0);
    }
}

// The commit lambda must capture by value, because the item that built it may already be gone when
// it runs.
void commitLater(ReportDesignCanvas *canvas, std::function<void(ReportDesignCanvas *)> commit)
{
    // The commit rebuilds the page, which deletes this item: it runs once the mouse event is over.
    QMetaObject::invokeMethod(canvas, [c = QPointer<ReportDesignCanvas>(canvas), commit = std::move(commit)] {
        // A null QPointer means the canvas was destroyed before the queued call ran, so nothing is
        // committed.
        if (c)
            commit(c);
    }, Qt::QueuedConnection);
}

// This reads the keyboard state now, not the event's, so pressing or releasing Ctrl in the middle
// of a drag switches snapping at once.
bool fineMove()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

}  // namespace

// --- bands

ReportBandItem::ReportBandItem(ReportDesignCanvas *canvas, const ReportBand &band, double width)
    : canvas_(canvas), name_(band.name), kind_(band.kind), width_(width), height_(band.height)
{
    // For a band Band1 with data set Orders, the caption is "<kind>: Band1  (Orders)". A group
    // header with no data set shows its condition instead.
    caption_ = QStringLiteral("%1: %2").arg(design_band_text(band.kind), band.name);
    if (!band.dataSet.isEmpty())
        caption_ += QStringLiteral("  (%1)").arg(band.dataSet);
    else if (band.kind == BandKind::GroupHeader && !band.condition.isEmpty())
        caption_ += QStringLiteral("  (%1)").arg(band.condition);
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
}

QRectF ReportBandItem::boundingRect() const
{
    // The caption lies above the origin, so the rect starts at -CaptionHeight. The body starts at
    // 0, the file's band top, and 2 extra pixels cover the grip below the bottom line.
    return QRectF(0, -CaptionHeight, width_, CaptionHeight + height_ + 2);
}

void ReportBandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF caption(0, -CaptionHeight, width_, CaptionHeight);
    painter->fillRect(caption, isSelected() ? bandColor(kind_).darker(125) : bandColor(kind_));
    QFont font = painter->font();
    font.setPixelSize(11);
    font.setBold(isSelected());
    painter->setFont(font);
    painter->setPen(QColor(0x30, 0x30, 0x40));
    painter->drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);

    const QRectF body(0, 0, width_, height_);
    painter->fillRect(body, Qt::white);
    // Grid dots every two steps: enough to see where objects snap without hiding them.
    const double step = canvas_->gridSize() * 2;
    painter->setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
    QVector<QPointF> dots;
    // Starting at one step keeps dots off the edges. With a grid of 4, dots fall every 8 pixels.
    for (double y = step; y < height_; y += step)
        for (double x = step; x < width_; x += step)
            dots.append(QPointF(x, y));
    painter->drawPoints(dots.constData(), int(dots.size()));
    painter->setPen(QPen(bandColor(kind_).darker(140), 1, Qt::DashLine));
    painter->drawLine(QPointF(0, height_), QPointF(width_, height_));
}

bool ReportBandItem::onBottomEdge(const QPointF &pos) const
{
    // The grip runs from 3 pixels above the bottom line to 2 below it, so height 100 grabs y from
    // 97 to 102.
    return pos.y() >= height_ - 3 && pos.y() <= height_ + 2;
}

void ReportBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(onBottomEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// The caption selects the band; a press on its body is left to the page, which draws a selection rectangle.
void ReportBandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    resizing_ = event->button() == Qt::LeftButton && onBottomEdge(event->pos());
    // An ignored press passes to the items beneath. A press on the caption (negative y) or on the
    // grip goes to the base class, which selects the band.
    if (!resizing_ && event->pos().y() >= 0) {
        event->ignore();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void ReportBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!resizing_)
        return QGraphicsItem::mouseMoveEvent(event);
    // This must come before height_ changes, or the scene keeps the old bounding rect and leaves
    // traces.
    prepareGeometryChange();
    // Heights clamp at zero, so dragging above the band top gives an empty band, not a negative
    // one.
    height_ = std::max(0.0, fineMove() ? event->pos().y() : canvas_->snapped(event->pos().y()));
    update();
}

void ReportBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base release runs first so Qt finishes its own handling before this item is queued for
    // replacement.
    QGraphicsItem::mouseReleaseEvent(event);
    if (!resizing_)
        return;
    resizing_ = false;
    commitLater(canvas_, [name = name_, height = height_](ReportDesignCanvas *c) { c->commitBandHeight(name, height); });
}

// --- objects

PreparedItem design_look(const ReportObject &o)
{
    PreparedItem item;
    // The rect sits at the origin because the item's pos carries the object's place in its band.
    item.rect = QRectF(QPointF(0, 0), o.rect.size());
    item.font = o.font;
    item.color = o.fontColor;
    item.alignment = o.alignment;
    item.wordWrap = o.wordWrap;
    item.fill = o.fill;
    item.frame = o.frame;
    switch (o.kind) {
    case ObjectKind::Memo: {
        item.kind = PreparedItem::Text;
        item.text = o.text;
        // A field's expression is longer than the values it stands for: shown on one line, cut at the edge.
        const bool oneExpression = o.text.startsWith(o.openDelimiter) && o.text.endsWith(o.closeDelimiter)
                                   && o.text.count(o.openDelimiter) == 1;
        item.wordWrap = o.wordWrap && !oneExpression;
        break;
    }
    case ObjectKind::Line: item.kind = PreparedItem::Line; item.diagonal = o.diagonal; break;
    case ObjectKind::Shape: item.kind = PreparedItem::Shape; item.shape = o.shape; break;
    case ObjectKind::Picture:
        item.kind = PreparedItem::Picture;
        item.image = o.storedImage;
        item.keepAspectRatio = o.keepAspectRatio;
        item.center = o.center;
        break;
    case ObjectKind::CheckBox:
        item.kind = PreparedItem::CheckBox;
        // A check box is always drawn checked so its mark can be seen while designing.
        item.checked = true;
        item.cross = o.checkCross;
        break;
    case ObjectKind::Barcode: {
        item.kind = PreparedItem::Barcode;
        // Data from an expression is not known here: the bars show a sample of the kind.
        const bool literal = !o.text.isEmpty() && !o.text.contains(QLatin1Char('['));
        item.text = o.text.isEmpty() ? o.expression : o.text;
        // Text "ABC" encodes ABC. Empty text or "[Code]" encodes 12345678, while the label still
        // shows the text or the expression.
        item.barcode = encode_barcode(o.barType, literal ? o.text : QStringLiteral("12345678"));
        item.showText = o.showText;
        break;
    }
    }
    return item;
}

ReportObjectItem::ReportObjectItem(ReportDesignCanvas *canvas, const ReportObject &object, ReportBandItem *band)
    : QGraphicsItem(band), canvas_(canvas), name_(object.name), kind_(object.kind), size_(object.rect.size()),
      look_(design_look(object))
{
    // The position is set before ItemSendsGeometryChanges, so the file's position is kept
    // unsnapped. It is relative to the parent band.
    setPos(object.rect.topLeft());
    // Without ItemSendsGeometryChanges, itemChange would not receive ItemPositionChange and moves
    // would not snap.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setToolTip(object.text.isEmpty() ? object.name : QStringLiteral("%1: %2").arg(object.name, object.text));
}

QString ReportObjectItem::bandName() const
{
    // The band under the object's centre decides. If the centre lies outside every band, the
    // object stays with its current parent.
    const ReportBandItem *band = canvas_->bandAt(mapToScene(QRectF(QPointF(), size_).center()));
    return band ? band->name() : static_cast<const ReportBandItem *>(parentItem())->name();
}

QRectF ReportObjectItem::placeInBand() const
{
    const ReportBandItem *band = canvas_->bandAt(mapToScene(QRectF(QPointF(), size_).center()));
    QPointF at = band ? scenePos() - band->scenePos() : pos();
    // An object centred in a band but dragged 5 pixels above its top gets y 0, so a stored place
    // is never negative.
    at = QPointF(std::max(0.0, at.x()), std::max(0.0, at.y()));
    return QRectF(at, size_);
}

QRectF ReportObjectItem::boundingRect() const
{
    // The 3-pixel margin covers the corner handles, which reach 2.5 pixels out, and the edge
    // grips, which reach 3 pixels out.
    return QRectF(QPointF(), size_).adjusted(-3, -3, 3, 3);
}

void ReportObjectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF rect(QPointF(), size_);
    // The rect is updated on every paint so a resize drag shows the new size before it is
    // committed.
    look_.rect = rect;
    PreparedPage page;
    page.items.push_back(look_);
    painter->save();
    paint_report_page(*painter, page, 1, 1);
    painter->restore();
    if (kind_ == ObjectKind::Picture && look_.image.isNull()) {
        painter->setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
        painter->drawLine(rect.topLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomLeft());
    }
    // Objects without a frame still show where they are.
    if (look_.frame.sides == 0 && kind_ != ObjectKind::Line) {
        painter->setPen(QPen(QColor(0xB0, 0xB8, 0xC8), 0, Qt::DotLine));
        painter->drawRect(rect);
    }
    if (!isSelected())
        return;
    painter->setPen(QPen(QColor(0x1E, 0x6F, 0xD9), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    painter->setBrush(QColor(0x1E, 0x6F, 0xD9));
    // Each handle is a 5-pixel square centred on its corner.
    for (const QPointF &corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        painter->drawRect(QRectF(corner - QPointF(2.5, 2.5), QSizeF(5, 5)));
}

QVariant ReportObjectItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange && !fineMove()) {
        const QPointF p = value.toPointF();
        // Snapping works in parent coordinates, so the grid counts from the band's top-left
        // corner, not the scene's.
        return QPointF(canvas_->snapped(p.x()), canvas_->snapped(p.y()));
    }
    return QGraphicsItem::itemChange(change, value);
}

int ReportObjectItem::edgesAt(const QPointF &pos) const
{
    // Only a selected object offers grips, so a first press on an edge selects it instead of
    // resizing it.
    if (!isSelected())
        return 0;
    int edges = 0;
    // For width 100, x from 95 to 103 grabs the right edge. A line has no bottom grip, so only its
    // width can be dragged.
    if (pos.x() >= size_.width() - EdgeGrip && pos.x() <= size_.width() + 3)
        edges |= 1;
    if (kind_ != ObjectKind::Line && pos.y() >= size_.height() - EdgeGrip && pos.y() <= size_.height() + 3)
        edges |= 2;
    return edges;
}

void ReportObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const int edges = edgesAt(event->pos());
    setCursor(edges == 3 ? Qt::SizeFDiagCursor : edges == 1 ? Qt::SizeHorCursor : edges == 2 ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void ReportObjectItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the left button resizes. Accepting the press makes this item the grabber, so later
    // moves reach mouseMoveEvent without Qt's dragging.
    resizing_ = event->button() == Qt::LeftButton ? edgesAt(event->pos()) : 0;
    if (resizing_)
        event->accept();
    else
        QGraphicsItem::mousePressEvent(event);
}

void ReportObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!resizing_)
        return QGraphicsItem::mouseMoveEvent(event);
    // Each side stays at least 1 pixel, so an object cannot be dragged to nothing.
    auto side = [this](double v) { return std::max(1.0, fineMove() ? v : canvas_->snapped(v)); };
    prepareGeometryChange();
    if (resizing_ & 1)
        size_.setWidth(side(event->pos().x()));
    if (resizing_ & 2)
        size_.setHeight(side(event->pos().y()));
    update();
}

void ReportObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!resizing_)
        QGraphicsItem::mouseReleaseEvent(event);
    resizing_ = 0;
    // A commit is queued after every release, even a click that moved nothing. It passes nothing
    // from this item.
    commitLater(canvas_, [](ReportDesignCanvas *c) { c->commitObjectGeometry(); });
}
