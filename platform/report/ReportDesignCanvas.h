#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <QStringList>

class ReportBandItem;
class ReportDesignDocument;
class ReportObjectItem;

// The page of the template under design: bands one under the other between the page margins, objects on them.
// Select with the mouse (click, Ctrl+click, rubber band), move by dragging or with the arrow keys, resize by the
// right and bottom edges or with Shift and the arrow keys; positions snap to the grid unless Ctrl is held or
// snapping is off. Delete removes the selection. A dataset field dropped on a band becomes a text object there.
class ReportDesignCanvas : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr const char *FieldMimeType = "application/x-tarnwick-report-field";

    explicit ReportDesignCanvas(ReportDesignDocument *document, QWidget *parent = nullptr);
    ~ReportDesignCanvas() override;

    // Reads the page again from the document, keeping the selection by name.
    void rebuild();

    // The selection in the order it was made (the first is the one others align to).
    QStringList selectedNames() const { return selection_; }
    void select(const QStringList &names);
    QString currentBand() const;   // the selected band, or the band of the first selected object

    double gridSize() const { return grid_; }
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool snap) { snap_ = snap; }
    double snapped(double value) const;
    void setZoom(double zoom);
    double zoom() const { return zoom_; }

    ReportBandItem *bandItem(const QString &name) const;
    ReportObjectItem *objectItem(const QString &name) const;
    // The band under a point of the page (its caption counts), or null.
    ReportBandItem *bandAt(const QPointF &scenePos) const;

    // Called by the items when the mouse is released: the dragged or resized objects and bands go to the document.
    void commitObjectGeometry();
    void commitBandHeight(const QString &band, double height);

    // Moves (or with `resize`, sizes) the selected objects by a step.
    void nudge(double dx, double dy, bool resize);
    // Drops a field as a text object on the band under `scenePos`; returns its name.
    QString dropField(const QString &dataSet, const QString &field, const QPointF &scenePos);

signals:
    void selectionChanged(const QStringList &names);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    void sceneSelectionChanged();

    ReportDesignDocument *document_;
    QRectF paper_;
    QHash<QString, ReportBandItem *> bands_;
    QHash<QString, ReportObjectItem *> objects_;
    QStringList selection_;
    double grid_ = 4;
    bool snap_ = true;
    bool rebuilding_ = false;
    double zoom_ = 1;
};
