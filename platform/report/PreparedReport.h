#pragma once

#include "platform/report/ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// A prepared report: pages of placed items, ready to paint, print or export. Positions are on the page in pixels
// at 96 dpi, the template's unit. Page numbers and the total are kept as placeholders until the pages are painted,
// so a text showing "Page 3 of 12" needs the data walked only once.

// A barcode as zint encoded it: bars in the symbol's own units.
struct BarcodeShape
{
    QList<QRectF> bars;
    QSizeF size;
    bool square = false;   // a matrix symbol (QR, Data Matrix) keeps its proportions; bars stretch to the width
    QString error;   // why the data could not be encoded
};

struct PreparedItem
{
    enum Kind { Text, Line, Shape, Picture, CheckBox, Barcode };
    Kind kind = Text;
    QRectF rect;

    // Text: the resolved text, or runs when it holds the page number or the total.
    struct Run
    {
        enum Kind { Literal, Page, TotalPages };
        Kind kind = Literal;
        QString text;
    };
    QString text;
    QList<Run> runs;
    QFont font;
    QColor color = Qt::black;
    int alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    int rotation = 0;     // degrees counter-clockwise, about the rectangle's centre
    QString markup;       // rich text as drawn (empty: the text is drawn plain); text and runs hold it plain

    QColor fill;
    ReportFrame frame;

    QString shape;        // Shape
    bool diagonal = false;
    QImage image;         // Picture
    bool keepAspectRatio = true, center = false;
    bool checked = false, cross = true;   // CheckBox
    std::shared_ptr<const BarcodeShape> barcode;   // Barcode, with `text` under it when shown
    bool showText = true;

    // The first item of a printed group header carries the header's entry in the outline: its nesting (0 for the
    // outermost group) and its text. -1: no entry.
    int outlineLevel = -1;
    QString outlineText;

    // The text as printed on page `page` (1-based) of `total`.
    QString textOn(int page, int total) const;
    QString markupOn(int page, int total) const;
};

struct PreparedPage
{
    QSizeF paper;   // millimetres
    QSizeF size;    // pixels at 96 dpi
    std::vector<PreparedItem> items;
};

// One group header in the outline: where it was printed and the headers of the groups inside it.
struct OutlineEntry
{
    QString text;
    int page = 0;    // 0-based
    double top = 0;  // on the page, pixels
    QList<OutlineEntry> children;
};

struct PreparedReport
{
    std::vector<PreparedPage> pages;
    QString title;   // kept with a saved prepared report
    int pageCount() const { return int(pages.size()); }
    // The group headers as a tree, in print order, from the marks the layout left on their items.
    QList<OutlineEntry> outline() const;
};

// Millimetres to the template's pixels.
inline double mm_to_px(double mm) { return mm * 96.0 / 25.4; }
