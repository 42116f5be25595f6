#pragma once

#include "platform/report/PreparedReport.h"

#include <QGraphicsItem>

class ReportDesignCanvas;

// What the designer's page shows: each band as a strip with its caption above it, each object as the engine would
// paint it with its text as written ([expressions] unresolved). Objects are children of their band, so their
// positions are the file's (relative to the band). Moving goes through Qt's item dragging, snapped to the grid;
// the right and bottom edges of an object and the bottom edge of a band resize it. What the mouse did is handed
// to the canvas when the button is released.

class ReportBandItem : public QGraphicsItem
{
public:
    static constexpr double CaptionHeight = 18;

    ReportBandItem(ReportDesignCanvas *canvas, const ReportBand &band, double width);

    QString name() const { return name_; }
    double height() const { return height_; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool onBottomEdge(const QPointF &pos) const;

    ReportDesignCanvas *canvas_;
    QString name_, caption_;
    BandKind kind_;
    double width_, height_;
    bool resizing_ = false;
};

class ReportObjectItem : public QGraphicsItem
{
public:
    ReportObjectItem(ReportDesignCanvas *canvas, const ReportObject &object, ReportBandItem *band);

    QString name() const { return name_; }
    ObjectKind kind() const { return kind_; }
    // The object's place now (its band may have changed by a drag), relative to that band.
    QString bandName() const;
    QRectF placeInBand() const;
    QSizeF size() const { return size_; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    int edgesAt(const QPointF &pos) const;   // 1 right, 2 bottom

    ReportDesignCanvas *canvas_;
    QString name_;
    ObjectKind kind_;
    QSizeF size_;
    PreparedItem look_;   // the object as painted, at (0, 0)
    int resizing_ = 0;
};

// The object as the page shows it in the designer.
PreparedItem design_look(const ReportObject &object);
