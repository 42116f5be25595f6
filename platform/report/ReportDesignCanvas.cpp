/*
 * Shows the page under design as a graphics scene that is built again from the document each time
 * the document changes, and sends edits made with the mouse, the keys and drops back to the
 * document. rebuild stacks one band item per band down the page, with a caption strip above each,
 * and keeps name-to-item maps in lower case so that look-ups ignore case. The selection is kept
 * apart from the scene's own as a list of names in pick order. rebuilding_ mutes the scene's
 * selection signal while the code changes the selection itself. Geometry goes back as placements,
 * and the document's changed signal then rebuilds the scene.
 */
#include "platform/report/ReportDesignCanvas.h"

#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignItems.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <cmath>

ReportDesignCanvas::ReportDesignCanvas(ReportDesignDocument *document, QWidget *parent)
    : QGraphicsView(parent), document_(document)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setScene(new QGraphicsScene(this));
    setDragMode(RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(scene(), &QGraphicsScene::selectionChanged, this, &ReportDesignCanvas::sceneSelectionChanged);
    connect(document_, &ReportDesignDocument::changed, this, &ReportDesignCanvas::rebuild);
    rebuild();
}

// The scene goes after this view's members and reports its items' going as a selection change: not to us.
ReportDesignCanvas::~ReportDesignCanvas()
{
    disconnect(scene(), nullptr, this, nullptr);
    delete scene();
}

double ReportDesignCanvas::snapped(double value) const
{
    // Rounds to the nearest grid step: with a grid of 4, 10.1 gives 12 (10.1 / 4 = 2.525, rounded
    // to 3) and 9.9 gives 8.
    return snap_ ? std::round(value / grid_) * grid_ : value;
}

void ReportDesignCanvas::setZoom(double zoom)
{
    // The zoom stays between a quarter and four times. The transform is reset before scaling, so
    // repeated zooms do not multiply.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    resetTransform();
    scale(zoom_, zoom_);
}

void ReportDesignCanvas::rebuild()
{
    // Clearing the scene deletes every item and fires selection changes; rebuilding_ keeps them
    // from overwriting selection_.
    rebuilding_ = true;
    scene()->clear();
    bands_.clear();
    objects_.clear();
    const ReportPage *page = document_->page();
    if (page) {
        paper_ = QRectF(0, 0, mm_to_px(page->paper.width()), mm_to_px(page->paper.height()));
        const double x = mm_to_px(page->leftMargin), width = document_->pageContentWidth();
        double y = mm_to_px(page->topMargin);
        for (const ReportBand &band : page->bands) {
            // Each band sits under its caption strip, and the next caption starts 8 pixels below
            // this band's bottom, so the first band's top is the top margin plus CaptionHeight.
            y += ReportBandItem::CaptionHeight;
            auto *bandItem = new ReportBandItem(this, band, width);
            bandItem->setPos(x, y);
            scene()->addItem(bandItem);
            bands_.insert(band.name.toLower(), bandItem);
            for (const ReportObject &object : band.objects)
                objects_.insert(object.name.toLower(), new ReportObjectItem(this, object, bandItem));
            y += band.height + 8;
        }
        // The paper grows past its set height when the stacked bands need more room, so the
        // background covers them all.
        paper_.setHeight(std::max(paper_.height(), y + mm_to_px(page->bottomMargin)));
    }
    // The 24-pixel border around the paper leaves room for its shadow and edges.
    scene()->setSceneRect(paper_.adjusted(-24, -24, 24, 24));
    const QStringList before = selection_;
    selection_.clear();
    // The selection is restored by name. Names that no longer exist, such as a deleted object,
    // drop out, and the signal is sent only if the list changed.
    for (const QString &name : before) {
        // Band names are tried first, so a name held by both a band and an object picks the band.
        QGraphicsItem *item = bandItem(name) ? static_cast<QGraphicsItem *>(bandItem(name)) : objectItem(name);
        if (item) {
            item->setSelected(true);
            selection_.append(name);
        }
    }
    rebuilding_ = false;
    if (selection_ != before)
        emit selectionChanged(selection_);
}

void ReportDesignCanvas::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(0x8A, 0x8F, 0x99));
    // The shadow is offset 4 pixels down and right and drawn before the paper, so only its edge
    // shows.
    painter->fillRect(paper_.translated(4, 4), QColor(0x5A, 0x5E, 0x66));
    painter->fillRect(paper_, QColor(0xFB, 0xFB, 0xFB));
    if (const ReportPage *page = document_->page()) {
        // The margins are drawn as a dashed outline inside the paper.
        const QRectF inside = paper_.adjusted(mm_to_px(page->leftMargin), mm_to_px(page->topMargin),
                                              -mm_to_px(page->rightMargin), -mm_to_px(page->bottomMargin));
        painter->setPen(QPen(QColor(0xC0, 0xC4, 0xCC), 0, Qt::DashLine));
        painter->drawRect(inside);
    }
}

ReportBandItem *ReportDesignCanvas::bandItem(const QString &name) const
{
    return bands_.value(name.toLower());
}

ReportObjectItem *ReportDesignCanvas::objectItem(const QString &name) const
{
    return objects_.value(name.toLower());
}

ReportBandItem *ReportDesignCanvas::bandAt(const QPointF &scenePos) const
{
    // The hit area runs from the caption above the band's top to 4 pixels below its bottom, across
    // the page content width. Neighbouring areas do not overlap, because rebuild leaves 8 pixels
    // between bands.
    for (ReportBandItem *band : bands_)
        if (QRectF(band->scenePos().x(), band->scenePos().y() - ReportBandItem::CaptionHeight, document_->pageContentWidth(),
                   ReportBandItem::CaptionHeight + band->height() + 4)
                .contains(scenePos))
            return band;
    return nullptr;
}

void ReportDesignCanvas::sceneSelectionChanged()
{
    if (rebuilding_)
        return;
    // Objects and bands are not chosen together (a rectangle drawn over a band touches the band too): objects win.
    QStringList selected, bands;
    QList<QGraphicsItem *> bandItems;
    for (QGraphicsItem *item : scene()->selectedItems()) {
        if (auto *band = dynamic_cast<ReportBandItem *>(item)) {
            bands.append(band->name());
            bandItems.append(band);
        } else if (auto *object = dynamic_cast<ReportObjectItem *>(item)) {
            selected.append(object->name());
        }
    }
    // If any object is picked, the scene's band selections are cleared too. This is done under
    // rebuilding_, so the selection changes it fires do not come back into this handler.
    if (selected.isEmpty()) {
        selected = bands;
    } else {
        rebuilding_ = true;
        for (QGraphicsItem *band : bandItems)
            band->setSelected(false);
        rebuilding_ = false;
    }
    // Names picked earlier keep their place and new ones go to the end, so the first pick stays
    // the alignment reference: a selection of [A, B] with the scene now holding {B, C, A} gives
    // [A, B, C].
    QStringList ordered;
    for (const QString &name : selection_)
        if (selected.contains(name))
            ordered.append(name);
    for (const QString &name : selected)
        if (!ordered.contains(name))
            ordered.append(name);
    if (ordered == selection_)
        return;
    selection_ = ordered;
    emit selectionChanged(selection_);
}

void ReportDesignCanvas::select(const QStringList &names)
{
    // Replaces the selection with the given names without reacting to the scene's own signal, and
    // scrolls each item into view.
    rebuilding_ = true;
    scene()->clearSelection();
    selection_.clear();
    for (const QString &name : names) {
        QGraphicsItem *item = bandItem(name) ? static_cast<QGraphicsItem *>(bandItem(name)) : objectItem(name);
        if (!item)
            continue;
        item->setSelected(true);
        // The item's own name is stored rather than the text given, so the case follows the
        // document.
        selection_.append(bandItem(name) ? bandItem(name)->name() : objectItem(name)->name());
        ensureVisible(item);
    }
    rebuilding_ = false;
    // Emitted even when the list is unchanged.
    emit selectionChanged(selection_);
}

QString ReportDesignCanvas::currentBand() const
{
    if (selection_.isEmpty())
        return {};
    // A selected band is the answer itself; otherwise the band holding the first selected object
    // is used.
    if (document_->band(selection_.first()))
        return selection_.first();
    const ReportBand *band = document_->bandOfObject(selection_.first());
    return band ? band->name : QString();
}

void ReportDesignCanvas::commitObjectGeometry()
{
    QHash<QString, ReportDesignDocument::Placement> placements;
    bool resized = false;
    // Every object item is checked against the document, not only the selected ones. Only those
    // whose rectangle or band differs are sent, all in one placeObjects call, which makes one undo
    // step.
    for (ReportObjectItem *item : objects_) {
        const ReportObject *object = document_->object(item->name());
        const ReportBand *band = document_->bandOfObject(item->name());
        if (!object || !band)
            continue;
        const QRectF rect = item->placeInBand();
        const QString bandName = item->bandName();
        if (rect == object->rect && bandName.compare(band->name, Qt::CaseInsensitive) == 0)
            continue;
        placements.insert(item->name(), {bandName, rect});
        // Any change of size labels the whole step Resize.
        resized = resized || rect.size() != object->rect.size();
    }
    if (!placements.isEmpty())
        document_->placeObjects(placements, resized ? QStringLiteral("Resize") : QStringLiteral("Move"));
}

void ReportDesignCanvas::commitBandHeight(const QString &band, double height)
{
    document_->setBandHeight(band, height);
}

void ReportDesignCanvas::nudge(double dx, double dy, bool resize)
{
    QHash<QString, ReportDesignDocument::Placement> placements;
    for (const QString &name : selection_) {
        const ReportObject *object = document_->object(name);
        if (!object)
            continue;
        QRectF rect = object->rect;
        if (resize) {
            // Shrinking stops at a width of 1 and a height of 0.
            rect.setWidth(std::max(1.0, rect.width() + dx));
            rect.setHeight(std::max(0.0, rect.height() + dy));
        } else {
            rect.translate(dx, dy);
            // Moves are clamped at the band's left and top edges; nothing limits them on the right
            // or at the bottom.
            rect.moveTo(std::max(0.0, rect.left()), std::max(0.0, rect.top()));
        }
        placements.insert(name, {document_->bandOfObject(name)->name, rect});
    }
    // Steps of one key on one selection make one undo step.
    const int mergeId = int(qHash(selection_.join(QLatin1Char('\n'))) & 0x3FFFFFF) * 2 + (resize ? 1 : 0);
    // The hash is masked to 26 bits so that doubling it still fits an int. The low bit keeps Move
    // and Resize steps from merging with each other.
    if (!placements.isEmpty())
        document_->placeObjects(placements, resize ? QStringLiteral("Resize") : QStringLiteral("Move"), mergeId);
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // With Ctrl held or snapping off, a key moves one pixel; otherwise it moves one grid step (4
    // by default).
    const double step = (event->modifiers() & Qt::ControlModifier) || !snap_ ? 1 : grid_;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: nudge(-step, 0, resize); return;
    case Qt::Key_Right: nudge(step, 0, resize); return;
    case Qt::Key_Up: nudge(0, -step, resize); return;
    case Qt::Key_Down: nudge(0, step, resize); return;
    // Delete removes the whole selection, bands as well as objects.
    case Qt::Key_Delete: document_->removeItems(selection_); return;
    default: QGraphicsView::keyPressEvent(event);
    }
}

QString ReportDesignCanvas::dropField(const QString &dataSet, const QString &field, const QPointF &scenePos)
{
    ReportBandItem *band = bandAt(scenePos);
    if (!band)
        return {};
    // The drop point is taken relative to the band and snapped. A drop on the caption has a
    // negative y, so y is clamped to 0.
    const QPointF at = scenePos - band->scenePos();
    const QString name =
        document_->addFieldObject(band->name(), dataSet, field, QPointF(snapped(at.x()), snapped(std::max(0.0, at.y()))));
    if (!name.isEmpty())
        select({name});
    return name;
}

void ReportDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // A drag is accepted only over a band, so the cursor shows where a drop can land.
    if (event->mimeData()->hasFormat(QLatin1String(FieldMimeType)) && bandAt(mapToScene(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDesignCanvas::dropEvent(QDropEvent *event)
{
    // The payload is UTF-8 text holding the dataset and the field on two lines; anything else is
    // refused.
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(QLatin1String(FieldMimeType))).split(QLatin1Char('\n'));
    if (parts.size() != 2 || dropField(parts[0], parts[1], mapToScene(event->position().toPoint())).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}
