#pragma once

#include "platform/report/XmlTree.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The template of a banded report, read from a `*.fr3` file: a report of pages, each page a stack of bands, each
// band a set of objects placed relative to it. Units are those of the file: positions and sizes in pixels at 96 dpi,
// paper sizes and margins in millimetres, fonts by pixel height.
//
// The model is a typed view over the file's XML tree; the tree stays the source of what is saved. Elements the
// engine cannot render are kept in the tree untouched, listed in unsupported(), and written back as they were;
// the one edit made through the model (setObjectText) changes one attribute of one element.

enum class BandKind {
    ReportTitle, PageHeader, PageFooter, ColumnHeader, MasterData, DetailData, GroupHeader, GroupFooter, Summary,
    Child, Header, Footer   // Header and Footer: above the first and after the last row of the data band they frame
};

enum class ObjectKind { Memo, Line, Shape, Picture, CheckBox, Barcode };

// How a value is turned into text (the display format of a text object).
struct ValueFormat
{
    enum Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Text;
    QString format;                       // "%2.2f", "#,##0.00", "dd.mm.yyyy", "No,Yes"
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
};

struct ReportFrame
{
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0;
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Memo;
    XmlNode *node = nullptr;
    QString name;
    QRectF rect;                 // relative to the band
    bool visible = true;

    // Text objects (and the text under a barcode).
    QString text;                // as written, with [expressions]
    bool allowExpressions = true;
    QString openDelimiter = QStringLiteral("["), closeDelimiter = QStringLiteral("]");
    QFont font;                  // point size set from the file's pixel height
    QColor fontColor = Qt::black;
    int alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    enum Stretch { DontStretch, ActualHeight, MaxHeight };
    Stretch stretch = DontStretch;
    bool shift = true;           // moves down when a text object above it grows (ShiftMode other than smDontShift)
    ValueFormat format;

    QColor fill;                 // invalid: no fill
    ReportFrame frame;

    // Data binding of a whole object (memo, picture, check box, barcode).
    QString dataSet, dataField;
    QString expression;          // check box, barcode: Ds."field" without delimiters

    // Kind-specific.
    bool diagonal = false;       // line
    QString shape;               // skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, ...
    QString fileLink;            // picture: a file, or an [expression] giving one
    QImage storedImage;          // picture stored in the template (null: none, or a form not shown)
    QString storedClass;         // its class as the file names it; empty when the template stores none
    bool keepAspectRatio = true, center = false;
    bool checked = false;        // check box without data
    bool checkCross = true;      // csCross, else a tick
    QString barType;             // bcCode128, bcCode39, bcCodeEAN13, bcCodeQR, ...
    bool showText = true;
    bool html = false;           // text: <b>, <i>, <u>, <s>, <font color>, <sub>, <sup> of the text are drawn
    int rotation = 0;            // text: degrees counter-clockwise
};

// A subreport object: the bands of the page it names are printed in its place.
struct ReportSubreport
{
    QString name, page;
    QRectF rect;                 // relative to the band
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    XmlNode *node = nullptr;
    QString name;
    double top = 0, height = 0;
    bool visible = true;
    QString dataSet;             // data bands: the user name of the dataset
    int rowCount = 0;            // data band without dataset: prints this many rows
    QString condition;           // group header
    QString child;               // name of a child band printed right after this one
    bool startNewPage = false;
    bool keepTogether = false;
    bool stretched = false;
    bool printOnFirstPage = true, printOnLastPage = true;
    bool reprintOnNewPage = false;   // data header: printed again at the top of each page its rows run on to
    QList<ReportObject> objects;
    QList<ReportSubreport> subreports;   // only those drawn in place
};

struct ReportPage
{
    XmlNode *node = nullptr;
    QString name;
    QSizeF paper{210, 297};      // millimetres, as the page is printed
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    bool titleBeforeHeader = true;
    QImage background;           // stretched over the whole paper of every page
    bool subreport = false;      // named by a subreport object: printed in its place, never as pages of its own
    QList<ReportBand> bands;     // in designer order (by Top)
};

// Paper, orientation and margins of a report's pages, as a page setup changes them.
struct ReportPageSetup
{
    QSizeF paper{210, 297};   // millimetres, as printed (landscape: wider than high)
    int paperSize = 9;        // the file's paper number: 9 A4, 8 A3, 11 A5, 1 Letter, 5 Legal, 256 any other size
    bool landscape = false;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
};

// Larger than any template the designer writes, pictures stored in it included.
constexpr qint64 TemplateFileLimit = 32 * 1024 * 1024;

class ReportTemplate
{
public:
    ReportTemplate();
    ~ReportTemplate();
    ReportTemplate(const ReportTemplate &) = delete;
    ReportTemplate &operator=(const ReportTemplate &) = delete;

    // False, with errorString(), for a file that is missing, no XML or not a report; the template is then empty.
    // The file passes the check of every file read (a pipe, a device, a folder or a file over TemplateFileLimit is
    // refused unopened, and the reason given).
    bool load(const QString &path);
    bool loadFromData(const QByteArray &bytes);
    // Atomic; false with errorString() when the file cannot be written.
    bool save(const QString &path);
    QByteArray saveToData() const;
    void clear();

    QString fileName() const { return fileName_; }
    QString errorString() const { return error_; }
    bool isEmpty() const { return pages_.isEmpty(); }
    const QList<ReportPage> &pages() const { return pages_; }
    // What the engine cannot render, one entry each ("Chart1 (TfrxChartView)"); kept and saved unchanged.
    QStringList unsupported() const { return unsupported_; }

    // Changes the text of a text object and writes it to the element's own text attribute; false when no text
    // object has that name.
    bool setObjectText(const QString &objectName, const QString &text);

    // The first report page's setup; setPageSetup() gives every report page that setup, in the file's attributes.
    ReportPageSetup pageSetup() const;
    void setPageSetup(const ReportPageSetup &setup);

    // The report page of that name (any case); null when there is none.
    const ReportPage *page(const QString &name) const;

    // The user names of the datasets the template's bands and objects refer to.
    QStringList dataSetNames() const;

    // True when the file writes its positions and sizes with a decimal comma, as the designer does in many Windows
    // locales; numbers changed in it are written in the same form.
    bool decimalComma() const { return decimalComma_; }

    // The file's root element, for the designer's edits (re-read the template after changing it).
    XmlNode *rootNode() const { return document_.root(); }

private:
    void build();
    void readPage(XmlNode *node);
    static void readPageGeometry(ReportPage &page);
    void stretchAcross(ReportPage &page, double factor);   // band contents across a new width
    ReportBand readBand(XmlNode *node, BandKind kind, const XmlNode *page);
    void listUnsupportedParts(const ReportObject &object);
    void resolveSubreports();

    XmlDocument document_;
    QList<ReportPage> pages_;
    QStringList unsupported_;
    QString fileName_, error_;
    bool decimalComma_ = false;
};

// A check box's expression the engine evaluates: a field, or a field compared with a constant.
bool check_box_expression_known(const QString &expression);

// Colour of the file (a number: 0xBBGGRR, negative for a system colour); invalid for "none".
QColor report_color(const QString &value, const QColor &fallback = QColor());
