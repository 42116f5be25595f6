#pragma once

#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QObject>
#include <QUndoStack>

#include <functional>

// The template under design. Every edit goes to the template's XML tree, so parts of the file the designer does not
// know stay as they were; after an edit the typed model is read again from the tree. Each edit is one undo step
// that holds the file before and after it (templates are small), so undo gives back exactly the earlier file.
//
// Bands and objects are named by their Name attribute, which is unique in a template; names outlive the re-read of
// the model, pointers into it do not.
class ReportDesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit ReportDesignDocument(ReportTemplate &report, QObject *parent = nullptr);

    // A new report: one A4 portrait page, margins of 10 mm, no bands.
    static QByteArray emptyReport();
    // The designer's defaults for new text objects.
    static QString defaultFontName() { return QStringLiteral("Arial"); }
    static constexpr int DefaultFontHeight = -13;   // pixels at 96 dpi: 10 points

    // Starts over on the template as it stands (an empty template becomes emptyReport()); clears the undo stack.
    void reset();
    ReportTemplate &reportTemplate() { return report_; }
    QUndoStack *undoStack() { return &undo_; }
    QByteArray data() const { return report_.saveToData(); }
    bool isModified() const { return !undo_.isClean(); }
    void setSaved() { undo_.setClean(); }

    // --- look-ups (null when missing)
    const ReportPage *page() const;   // the first report page
    const ReportBand *band(const QString &name) const;
    const ReportObject *object(const QString &name) const;
    const ReportBand *bandOfObject(const QString &objectName) const;
    XmlNode *node(const QString &name) const;   // a band, an object or the page
    QString uniqueName(const QString &prefix) const;
    double pageContentWidth() const;             // pixels between the margins

    // --- edits (one undo step each; `mergeId` >= 0 joins consecutive steps of the same kind, as arrow keys do)
    // Runs `change` on the tree; no step is made when the file did not change.
    void edit(const QString &text, const std::function<void()> &change, int mergeId = -1);
    void setAttribute(const QString &name, const QString &attribute, const QString &value);
    void setObjectText(const QString &name, const QString &text);
    // Positions and sizes of objects, relative to the band given with each (an object may change band).
    struct Placement
    {
        QString band;
        QRectF rect;
    };
    void placeObjects(const QHash<QString, Placement> &placements, const QString &text, int mergeId = -1);
    void setBandHeight(const QString &name, double height);
    // A new band in its place among the others (title first, page footer last); returns its name.
    QString addBand(BandKind kind, const QString &dataSet = QString());
    // A new object in a band; a text object gets `text`, a barcode its data. Returns its name.
    QString addObject(const QString &band, ObjectKind kind, const QRectF &rect, const QString &text = QString());
    // A text object showing a field: [Dataset."field"], bound to the field.
    QString addFieldObject(const QString &band, const QString &dataSet, const QString &field, const QPointF &at);
    // Removes bands (with their objects) and objects.
    void removeItems(const QStringList &names);
    // Switches the page between portrait and landscape (paper sides swap).
    void setOrientation(bool landscape);

    // Restores the file of an undo step.
    void restore(const QByteArray &data);

signals:
    void changed();

private:
    void reload(const QByteArray &data);
    void restackBands();
    void listDataSet(const QString &dataSet);

    ReportTemplate &report_;
    QUndoStack undo_;
};

// The bands a designer offers, in its order, and how it names the kinds of bands and objects.
QList<BandKind> design_band_kinds();
QString design_band_text(BandKind kind);
QString design_object_text(ObjectKind kind);

// Colours as the file writes them (0xBBGGRR; "none" for an invalid colour) and as the designer shows them.
QString report_color_value(const QColor &color);
QString report_color_text(const QColor &color);
