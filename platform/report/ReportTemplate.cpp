/*
 * Loads a report template's XML into pages, bands, objects and subreports, keeps the parsed
 * document for saving, and lists what this engine does not handle. load reads the file and
 * loadFromData converts and parses it. build then walks the root: readPage for each page, readBand
 * for each known band and read_report_object for each object, each noting unsupported parts.
 * resolveSubreports then decides which subreports print in place. Pages, bands and objects keep
 * pointers to their nodes in document_, so setPageSetup, stretchAcross and setObjectText change
 * both the parsed values and the XML that saveToData writes.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/ini/ReadFile.h"
#include "platform/ini/ReplaceFile.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportComparison.h"
#include "platform/report/ReportDesignXml.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFileText.h"
#include "platform/report/ReportObjectReader.h"
#include "platform/report/ReportStoredPicture.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

const QString ReportRoot = QStringLiteral("TfrxReport");

struct BandName
{
    const char *element;
    BandKind kind;
};

// Maps band element names to their kinds; any other child element of a page is listed as
// unsupported.
const BandName BandNames[] = {
    {"TfrxReportTitle", BandKind::ReportTitle}, {"TfrxPageHeader", BandKind::PageHeader},
    {"TfrxPageFooter", BandKind::PageFooter},   {"TfrxColumnHeader", BandKind::ColumnHeader},
    {"TfrxMasterData", BandKind::MasterData},   {"TfrxDetailData", BandKind::DetailData},
    {"TfrxGroupHeader", BandKind::GroupHeader}, {"TfrxGroupFooter", BandKind::GroupFooter},
    {"TfrxReportSummary", BandKind::Summary},   {"TfrxChild", BandKind::Child},
    {"TfrxHeader", BandKind::Header},           {"TfrxFooter", BandKind::Footer},
};


// A script that does more than the designer's empty "begin end." is not run by this engine.
bool hasScript(const XmlNode *root)
{
    QString script = root->attribute(QStringLiteral("ScriptText.Text")).simplified().toLower();
    // After simplifying, lowercasing and removing spaces, "begin\n  end." becomes "beginend.", so
    // the designer's empty script does not count as a script.
    script.remove(QLatin1Char(' '));
    return !script.isEmpty() && script != QLatin1String("beginend.");
}

// Columns side by side are not laid out: the page or band prints in one column.
QString columnsPart(const XmlNode *node)
{
    // Columns is read clamped to 0..1000 and ColumnWidth to 0..1e5. A node is listed when it has
    // more than one column or a positive width; only the attributes present are named, e.g.
    // "Band1: columns (Columns=2)".
    const double columns = report_number(node, "Columns", 0, 0, 1000);
    const double width = report_number(node, "ColumnWidth", 0, 0, 1e5);
    if (columns <= 1 && width <= 0)
        return {};
    QStringList set;
    for (const char *name : {"Columns", "ColumnWidth"})
        if (node->hasAttribute(QLatin1String(name)))
            set.append(QStringLiteral("%1=%2").arg(QLatin1String(name), node->attribute(QLatin1String(name))));
    return QStringLiteral("%1: columns (%2)").arg(node->attribute(QStringLiteral("Name")), set.join(QStringLiteral(", ")));
}

// Highlights (a look that applies under a condition) are not drawn: the object prints in its plain look. Older
// files keep one in Highlight.* attributes, later ones as child elements.
QStringList highlightConditions(const XmlNode *node)
{
    QStringList conditions;
    // The single older attribute and each child condition are all collected, so an object may be
    // listed more than once.
    const QString single = node->attribute(QStringLiteral("Highlight.Condition")).trimmed();
    if (!single.isEmpty())
        conditions.append(single);
    for (const XmlNode *child : node->elements()) {
        QList<XmlNode *> items;
        if (child->name == QLatin1String("Highlights"))
            items = child->elements();
        else if (child->name == QLatin1String("TfrxHighlight"))
            items = {const_cast<XmlNode *>(child)};
        for (const XmlNode *item : items)
            conditions.append(item->attribute(QStringLiteral("Condition")).trimmed());
    }
    return conditions;
}

}  // namespace

ReportTemplate::ReportTemplate() = default;
ReportTemplate::~ReportTemplate() = default;

void ReportTemplate::clear()
{
    // Assigning a fresh document drops every node pointer held by the pages, so pages_ must be
    // cleared along with it.
    document_ = XmlDocument();
    pages_.clear();
    unsupported_.clear();
    fileName_.clear();
    decimalComma_ = false;
}

bool ReportTemplate::load(const QString &path)
{
    clear();
    QByteArray bytes;
    QString why;
    // TemplateFileLimit bounds how much is read; on failure the reason from the reader goes into
    // error_.
    if (!readfile::read(path, &bytes, &why, TemplateFileLimit)) {
        error_ = QStringLiteral("The report file %1 cannot be read (%2).").arg(path, why);
        return false;
    }
    if (!loadFromData(bytes))
        return false;
    // The file name is taken only after a successful parse, so a failed load leaves it empty.
    fileName_ = path;
    return true;
}

bool ReportTemplate::loadFromData(const QByteArray &bytes)
{
    clear();
    error_.clear();
    // Files of the Windows designer may hold bytes of its code page and bare "&": read as their author meant them.
    const QByteArray text = reportfiletext::toUtf8(bytes);
    QString error, again;
    // On a parse error the text is parsed again with bare ampersands escaped. The retry is skipped
    // when escaping changes nothing, and the error reported is always the one from the first
    // parse.
    if (!document_.parse(text, &error)) {
        const QByteArray escaped = reportfiletext::escapeBareAmpersands(text);
        if (escaped == text || !document_.parse(escaped, &again)) {
            error_ = QStringLiteral("The report file is not readable (%1)").arg(error);
            return false;
        }
    }
    // Any other root is rejected and the document is reset, so a file that is not a template is
    // never kept.
    if (document_.root()->name != ReportRoot) {
        error_ = QStringLiteral("The file is not a report template (its root element is %1)").arg(document_.root()->name);
        document_ = XmlDocument();
        return false;
    }
    build();
    return true;
}

QByteArray ReportTemplate::saveToData() const
{
    return document_.write();
}

bool ReportTemplate::save(const QString &path)
{
    QString why;
    if (!replace_file(path, saveToData(), false, &why)) {
        error_ = QStringLiteral("Cannot save the report file. %1").arg(why);
        return false;
    }
    fileName_ = path;
    return true;
}

void ReportTemplate::build()
{
    XmlNode *root = document_.root();
    // Whether the file writes decimals with a comma; every number written back later follows it.
    decimalComma_ = report_uses_decimal_comma(root);
    if (hasScript(root))
        unsupported_.append(QStringLiteral("report script (not run)"));
    // Only TfrxReportPage elements become pages; other Tfrx elements except TfrxDataPage are
    // listed, and children without the Tfrx prefix are ignored.
    for (XmlNode *child : root->elements()) {
        if (child->name == QLatin1String("TfrxReportPage"))
            readPage(child);
        else if (child->name.startsWith(QLatin1String("Tfrx")) && child->name != QLatin1String("TfrxDataPage"))
            unsupported_.append(QStringLiteral("%1 (%2)").arg(child->attribute(QStringLiteral("Name")), child->name));
    }
    // Runs last, because subreports name pages that may come later in the file.
    resolveSubreports();
}

const ReportPage *ReportTemplate::page(const QString &name) const
{
    // Names compare without case and an empty name never matches. The pointer points into pages_
    // and is only good while pages_ is not changed.
    for (const ReportPage &p : pages_)
        if (!name.isEmpty() && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

namespace {

// Bands a subreport can print in its object's place: no page header, page footer or column header of its own.
bool flowsInPlace(BandKind kind)
{
    return kind != BandKind::PageHeader && kind != BandKind::PageFooter && kind != BandKind::ColumnHeader;
}

}  // namespace

// A page named by a subreport object is never printed as pages of its own. The subreport is drawn in its object's
// place when it is the only subreport of a band that flows with the data, the only one naming that page, and the
// page holds bands that can flow there and no subreport itself; otherwise it is listed.
void ReportTemplate::resolveSubreports()
{
    // Keys are lowercased so names match without case; a subreport naming its own page is not
    // counted.
    QHash<QString, int> named;   // how many subreport objects of other pages name each page
    for (const ReportPage &p : pages_)
        for (const ReportBand &b : p.bands)
            for (const ReportSubreport &s : b.subreports)
                if (s.page.compare(p.name, Qt::CaseInsensitive) != 0)
                    ++named[s.page.toLower()];
    for (ReportPage &p : pages_)
        p.subreport = named.contains(p.name.toLower());
    for (ReportPage &p : pages_)
        for (ReportBand &b : p.bands) {
            QList<ReportSubreport> drawn;
            for (const ReportSubreport &s : b.subreports) {
                const ReportPage *target = page(s.page);
                // With page A holding a data band whose one subreport names page B, B is drawn in
                // place when no other subreport names B and B's bands have no page header, footer,
                // column header or subreport. A second subreport naming B would list both.
                const bool fits = target && target != &p && !p.subreport && named.value(s.page.toLower()) == 1
                                  && b.subreports.size() == 1 && flowsInPlace(b.kind)
                                  && std::all_of(target->bands.begin(), target->bands.end(), [](const ReportBand &t) {
                                         return flowsInPlace(t.kind) && t.subreports.isEmpty();
                                     });
                if (fits)
                    drawn.append(s);
                else
                    unsupported_.append(QStringLiteral("%1: subreport of page %2 (not drawn)").arg(s.name, s.page));
            }
            // Only the subreports that fit stay on the band; the others are listed and then
            // dropped.
            b.subreports = drawn;
        }
}

void ReportTemplate::readPage(XmlNode *node)
{
    ReportPage page;
    page.node = node;
    page.name = node->attribute(QStringLiteral("Name"));
    readPageGeometry(page);
    page.titleBeforeHeader = report_flag(node, "TitleBeforeHeader", true);
    if (node->hasAttribute(QStringLiteral("BackPicture.PropData"))) {
        // An image that does not load is listed with its class name; simplified removes the double
        // space left when the class name is empty.
        const StoredPicture background = read_stored_picture(node->attribute(QStringLiteral("BackPicture.PropData")));
        page.background = background.image;
        if (background.image.isNull())
            unsupported_.append(QStringLiteral("%1: background picture %2 (not shown)").arg(page.name, background.className).simplified());
    }
    const QString columns = columnsPart(node);
    if (!columns.isEmpty())
        unsupported_.append(columns);
    for (XmlNode *child : node->elements()) {
        const auto *known = std::find_if(std::begin(BandNames), std::end(BandNames),
                                         [child](const BandName &b) { return child->name == QLatin1String(b.element); });
        if (known != std::end(BandNames))
            page.bands.append(readBand(child, known->kind, node));
        else
            unsupported_.append(QStringLiteral("%1 (%2)").arg(child->attribute(QStringLiteral("Name")), child->name));
    }
    // A stable sort by Top keeps bands with equal Top in file order.
    std::stable_sort(page.bands.begin(), page.bands.end(),
                     [](const ReportBand &a, const ReportBand &b) { return a.top < b.top; });
    pages_.append(page);
}

// Paper from 1 cm to 3 m; margins leave at least a third of it.
void ReportTemplate::readPageGeometry(ReportPage &page)
{
    const XmlNode *node = page.node;
    // Paper defaults to 210 by 297 and is clamped to 10..3000. A 210-wide page allows side margins
    // of up to 70 each.
    page.paper = QSizeF(report_number(node, "PaperWidth", 210, 10, 3000), report_number(node, "PaperHeight", 297, 10, 3000));
    const double side = page.paper.width() / 3, end = page.paper.height() / 3;
    page.leftMargin = report_number(node, "LeftMargin", 10, 0, side);
    page.topMargin = report_number(node, "TopMargin", 10, 0, end);
    page.rightMargin = report_number(node, "RightMargin", 10, 0, side);
    page.bottomMargin = report_number(node, "BottomMargin", 10, 0, end);
}

ReportPageSetup ReportTemplate::pageSetup() const
{
    ReportPageSetup setup;
    // Without pages the default setup is returned; otherwise the first page alone gives the setup.
    if (pages_.isEmpty())
        return setup;
    const ReportPage &page = pages_.first();
    setup.paper = page.paper;
    // A missing PaperSize reads as 256, and any value is clamped to 0..1000.
    setup.paperSize = int(report_number(page.node, "PaperSize", 256, 0, 1000));
    const QString orientation = page.node->attribute(QStringLiteral("Orientation"));
    // Without an Orientation attribute, a page wider than it is tall counts as landscape;
    // otherwise only "poLandscape" does.
    setup.landscape = orientation.isEmpty() ? page.paper.width() > page.paper.height()
                                            : orientation == QLatin1String("poLandscape");
    setup.leftMargin = page.leftMargin;
    setup.topMargin = page.topMargin;
    setup.rightMargin = page.rightMargin;
    setup.bottomMargin = page.bottomMargin;
    return setup;
}

void ReportTemplate::setPageSetup(const ReportPageSetup &setup)
{
    // The setup is applied to every page, not only the first one it was read from.
    for (ReportPage &page : pages_) {
        XmlNode *node = page.node;
        // The bands span the width between the margins: on another width (landscape, other paper or margins) what
        // they hold spreads across it in proportion, as laid out, previewed and saved; text keeps its size.
        const double before = page.paper.width() - page.leftMargin - page.rightMargin;
        // A 190 content width going to 277 gives a factor of about 1.458.
        const double after = setup.paper.width() - setup.leftMargin - setup.rightMargin;
        // The tolerance keeps rounding noise from rewriting every object when the width has not
        // really changed.
        if (before > 0 && after > 0 && std::abs(after / before - 1) > 1e-9)
            stretchAcross(page, after / before);
        designxml::setNumber(node, QStringLiteral("PaperWidth"), setup.paper.width(), decimalComma_);
        designxml::setNumber(node, QStringLiteral("PaperHeight"), setup.paper.height(), decimalComma_);
        node->setAttribute(QStringLiteral("PaperSize"), QString::number(setup.paperSize));
        node->setAttribute(QStringLiteral("Orientation"),
                           setup.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        designxml::setNumber(node, QStringLiteral("LeftMargin"), setup.leftMargin, decimalComma_);
        designxml::setNumber(node, QStringLiteral("TopMargin"), setup.topMargin, decimalComma_);
        designxml::setNumber(node, QStringLiteral("RightMargin"), setup.rightMargin, decimalComma_);
        designxml::setNumber(node, QStringLiteral("BottomMargin"), setup.bottomMargin, decimalComma_);
        // The page is read back from the attributes just written, so the clamps in
        // readPageGeometry also apply to the new setup.
        readPageGeometry(page);
    }
}

void ReportTemplate::stretchAcross(ReportPage &page, double factor)
{
    // Only attributes already present are rewritten; each is read clamped to ±1e5, scaled and
    // written in the file's decimal style.
    const auto scale = [this, factor](XmlNode *node, const char *attribute) {
        if (node->hasAttribute(QLatin1String(attribute)))
            designxml::setNumber(node, QLatin1String(attribute), report_number(node, attribute, 0, -1e5, 1e5) * factor,
                                 decimalComma_);
    };
    // Only horizontal values scale: band Width, every child element's Left and Width, and the
    // parsed rectangles of objects and subreports. Tops and heights stay as they are.
    for (ReportBand &band : page.bands) {
        scale(band.node, "Width");
        for (XmlNode *child : band.node->elements()) {
            scale(child, "Left");
            scale(child, "Width");
        }
        for (ReportObject &object : band.objects)
            object.rect = QRectF(object.rect.left() * factor, object.rect.top(), object.rect.width() * factor,
                                 object.rect.height());
        for (ReportSubreport &subreport : band.subreports)
            subreport.rect = QRectF(subreport.rect.left() * factor, subreport.rect.top(),
                                    subreport.rect.width() * factor, subreport.rect.height());
    }
}

ReportBand ReportTemplate::readBand(XmlNode *node, BandKind kind, const XmlNode *page)
{
    ReportBand band;
    band.kind = kind;
    band.node = node;
    band.name = node->attribute(QStringLiteral("Name"));
    // Visible, PrintOnFirstPage and PrintOnLastPage default to true when absent, and the other
    // flags default to false.
    band.top = report_number(node, "Top", 0, -1e5, 1e5);
    band.height = report_number(node, "Height", 0, 0, 1e5);
    band.visible = report_flag(node, "Visible", true);
    band.dataSet = node->attribute(QStringLiteral("DataSetName"));
    band.rowCount = int(report_number(node, "RowCount", 0, 0, 1000));
    band.condition = node->attribute(QStringLiteral("Condition"));
    band.child = node->attribute(QStringLiteral("Child"));
    band.startNewPage = report_flag(node, "StartNewPage", false);
    band.keepTogether = report_flag(node, "KeepTogether", false);
    band.stretched = report_flag(node, "Stretched", false);
    band.printOnFirstPage = report_flag(node, "PrintOnFirstPage", true);
    band.printOnLastPage = report_flag(node, "PrintOnLastPage", true);
    if (kind == BandKind::GroupHeader) {
        QString condition = band.condition.trimmed();
        // One pair of enclosing brackets is removed, so "[X]" is parsed as "X"; anything other
        // than a single data field is listed.
        if (condition.startsWith(QLatin1Char('[')) && condition.endsWith(QLatin1Char(']')))
            condition = condition.mid(1, condition.size() - 2);
        if (ReportExpression::parse(condition).kind != ReportExpression::DataField)
            unsupported_.append(QStringLiteral("%1: condition %2").arg(band.name, band.condition));
    }
    const QString columns = columnsPart(node);
    if (!columns.isEmpty())
        unsupported_.append(columns);
    // Group headers are not printed again at the top of each page their data runs on to; data headers are.
    band.reprintOnNewPage = report_flag(node, "ReprintOnNewPage", false);
    // ReprintOnNewPage is still stored for every band, but it is listed unless the band is a data
    // header.
    if (band.reprintOnNewPage && kind != BandKind::Header)
        unsupported_.append(QStringLiteral("%1: ReprintOnNewPage").arg(band.name));
    for (XmlNode *child : node->elements()) {
        ReportObject object;
        // Subreports are kept apart from objects, with their name, target page and a rectangle
        // read with the same clamps as objects.
        if (child->name == QLatin1String("TfrxSubreport")) {
            band.subreports.append({child->attribute(QStringLiteral("Name")), child->attribute(QStringLiteral("Page")),
                                    QRectF(report_number(child, "Left", 0, -1e5, 1e5), report_number(child, "Top", 0, -1e5, 1e5),
                                           report_number(child, "Width", 0, 0, 1e5), report_number(child, "Height", 0, 0, 1e5))});
        } else if (read_report_object(child, &object, {node, page})) {
            listUnsupportedParts(object);
            for (const QString &condition : highlightConditions(child))
                unsupported_.append(QStringLiteral("%1: highlight condition %2").arg(object.name, condition));
            band.objects.append(object);
        } else {
            unsupported_.append(QStringLiteral("%1 (%2)").arg(child->attribute(QStringLiteral("Name")), child->name));
        }
    }
    return band;
}

// Expressions and bar types the engine does not know print as written (or as Code 128); they are listed.
void ReportTemplate::listUnsupportedParts(const ReportObject &object)
{
    if (object.kind == ObjectKind::Barcode && !is_known_bar_type(object.barType))
        unsupported_.append(QStringLiteral("%1: bar type %2").arg(object.name, object.barType));
    // Barcodes print across their box whatever their rotation.
    if (object.kind == ObjectKind::Barcode && int(report_number(object.node, "Rotation", 0, -3600, 3600)) % 360 != 0)
        unsupported_.append(QStringLiteral("%1: rotation %2").arg(object.name, object.node->attribute(QStringLiteral("Rotation"))));
    // A picture counts as not shown only when stored data is present and no image was read from
    // it.
    if (object.kind == ObjectKind::Picture && object.node->hasAttribute(QStringLiteral("Picture.PropData"))
        && object.storedImage.isNull())
        unsupported_.append(QStringLiteral("%1: picture %2 (not shown)").arg(object.name, object.storedClass).simplified());
    // A check box takes its state from a field or a comparison; any other expression leaves it empty.
    if (object.kind == ObjectKind::CheckBox && (object.dataSet.isEmpty() || object.dataField.isEmpty())
        && !object.expression.trimmed().isEmpty() && !check_box_expression_known(object.expression))
        unsupported_.append(QStringLiteral("%1: expression %2").arg(object.name, object.expression));
    // Only memos and barcodes that allow expressions have their text split; each expression part
    // the parser cannot classify is listed with its delimiters.
    if ((object.kind != ObjectKind::Memo && object.kind != ObjectKind::Barcode) || !object.allowExpressions)
        return;
    for (const MemoSegment &part : split_memo_text(object.text, object.openDelimiter, object.closeDelimiter))
        if (part.isExpression && part.expression.kind == ReportExpression::Unknown)
            unsupported_.append(QStringLiteral("%1: expression %2%3%4").arg(object.name, object.openDelimiter, part.text,
                                                                           object.closeDelimiter));
}

bool ReportTemplate::setObjectText(const QString &objectName, const QString &text)
{
    // The first memo with the name, compared without case, across all pages is changed, in both
    // the parsed object and its XML node. Returns false when no memo matches.
    for (ReportPage &page : pages_)
        for (ReportBand &band : page.bands)
            for (ReportObject &object : band.objects)
                if (object.kind == ObjectKind::Memo && object.name.compare(objectName, Qt::CaseInsensitive) == 0) {
                    object.text = text;
                    write_report_object_text(object.node, text);
                    return true;
                }
    return false;
}

QStringList ReportTemplate::dataSetNames() const
{
    QStringList names;
    // Names are kept in order of first appearance; a name differing only in case from an earlier
    // one is dropped.
    auto add = [&names](const QString &name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    };
    for (const ReportPage &page : pages_)
        for (const ReportBand &band : page.bands) {
            add(band.dataSet);
            for (const ReportObject &object : band.objects) {
                add(object.dataSet);
                if (object.kind == ObjectKind::Memo && object.allowExpressions)
                    for (const MemoSegment &part : split_memo_text(object.text, object.openDelimiter, object.closeDelimiter))
                        add(part.expression.dataSet);
                // The object's expression is read both as a single field and as a comparison, and
                // data sets from either are added.
                add(ReportExpression::parse(object.expression).dataSet);
                if (const auto comparison = ReportComparison::parse(object.expression))
                    for (const QString &name : comparison->dataSets())
                        add(name);
            }
        }
    return names;
}

bool check_box_expression_known(const QString &expression)
{
    QString text = expression.trimmed();
    // One pair of enclosing brackets is removed first, as for group conditions.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    return ReportExpression::parse(text).kind == ReportExpression::DataField || ReportComparison::parse(text).has_value();
}

QColor report_color(const QString &value, const QColor &fallback)
{
    bool ok = false;
    // Only decimal integers are read; any other text returns the fallback.
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (!ok)
        return fallback;
    if (number == 0x1FFFFFFF)   // "none"
        return QColor();
    // Only the low byte of a negative number is used: -16777211 has a low byte of 5 and gives
    // white, and an unlisted byte gives black.
    if (number < 0) {
        // System colours: the window's and the text's.
        switch (number & 0xFF) {
        case 5: return QColor(Qt::white);          // window
        case 15: return QColor(0xF0, 0xF0, 0xF0);  // button face
        default: return QColor(Qt::black);
        }
    }
    // Other numbers are read as 0xBBGGRR: 255 gives red and 16711680 gives blue.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}
