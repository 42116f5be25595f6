/*
 * Holds the template under design and makes every change to it as an undoable edit of its XML
 * tree. Each change runs inside edit(), which serialises the whole file before and after the
 * change, parses the template again from the new bytes, and pushes a SnapshotCommand holding both
 * copies. Undo and redo reload one of the two copies and emit changed. Look-ups walk the parsed
 * pages, bands and objects by name without regard to case, while changes go to the XML nodes found
 * by name. Two tables map band and object kinds to their element names, name prefixes and designer
 * captions.
 */
#include "platform/report/ReportDesignDocument.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportDesignXml.h"
#include "platform/report/ReportObjectReader.h"

#include <QUndoCommand>

#include <algorithm>

namespace {

// One undo step: the whole file before and after the edit. The edit is already done when the step is pushed.
class SnapshotCommand : public QUndoCommand
{
public:
    // The constructor leaves the document as it is, because the edit is already applied when the
    // command is made.
    SnapshotCommand(ReportDesignDocument *document, const QString &text, QByteArray before, QByteArray after, int mergeId)
        : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)), mergeId_(mergeId)
    {
    }

    void undo() override { document_->restore(before_); }
    void redo() override
    {
        // QUndoStack::push calls redo at once. done_ skips that first call, since the change is
        // already in place, and later redos reload the after-copy.
        if (done_)
            document_->restore(after_);
        done_ = true;
    }
    int id() const override { return mergeId_; }
    // QUndoStack calls this only for a command whose id matches this one and is not -1. The step
    // keeps its own before-copy and takes the newer after-copy, so a run of nudges undoes in one
    // step.
    bool mergeWith(const QUndoCommand *other) override
    {
        after_ = static_cast<const SnapshotCommand *>(other)->after_;
        return true;
    }

private:
    ReportDesignDocument *document_;
    QByteArray before_, after_;
    int mergeId_;
    bool done_ = false;
};

struct BandInfo
{
    BandKind kind;
    const char *element;
    const char *prefix;
    int rank;   // where the band sits among the others on the designer page
    const char *text;
};

// In the order the designer offers them.
const BandInfo Bands[] = {
    {BandKind::ReportTitle, "TfrxReportTitle", "ReportTitle", 0, "Report Title"},
    {BandKind::PageHeader, "TfrxPageHeader", "PageHeader", 1, "Page Header"},
    {BandKind::ColumnHeader, "TfrxColumnHeader", "ColumnHeader", 2, "Column Header"},
    {BandKind::Header, "TfrxHeader", "Header", 2, "Header"},
    {BandKind::GroupHeader, "TfrxGroupHeader", "GroupHeader", 3, "Group Header"},
    {BandKind::MasterData, "TfrxMasterData", "MasterData", 4, "Master Data"},
    {BandKind::DetailData, "TfrxDetailData", "DetailData", 5, "Detail Data"},
    {BandKind::GroupFooter, "TfrxGroupFooter", "GroupFooter", 6, "Group Footer"},
    {BandKind::Footer, "TfrxFooter", "Footer", 6, "Footer"},
    {BandKind::Summary, "TfrxReportSummary", "ReportSummary", 7, "Report Summary"},
    {BandKind::PageFooter, "TfrxPageFooter", "PageFooter", 8, "Page Footer"},
    {BandKind::Child, "TfrxChild", "Child", 5, "Child"},
};

const BandInfo &bandInfo(BandKind kind)
{
    return *std::find_if(std::begin(Bands), std::end(Bands), [kind](const BandInfo &b) { return b.kind == kind; });
}

struct ObjectInfo
{
    ObjectKind kind;
    const char *element;
    const char *prefix;
    const char *text;
};

const ObjectInfo Objects[] = {
    {ObjectKind::Memo, "TfrxMemoView", "Memo", "Text"},          {ObjectKind::Line, "TfrxLineView", "Line", "Line"},
    {ObjectKind::Shape, "TfrxShapeView", "Shape", "Shape"},       {ObjectKind::Picture, "TfrxPictureView", "Picture", "Picture"},
    {ObjectKind::CheckBox, "TfrxCheckBoxView", "CheckBox", "Check Box"}, {ObjectKind::Barcode, "TfrxBarCodeView", "BarCode", "Barcode"},
};

const ObjectInfo &objectInfo(ObjectKind kind)
{
    return *std::find_if(std::begin(Objects), std::end(Objects), [kind](const ObjectInfo &o) { return o.kind == kind; });
}

// Whitespace written with new elements keeps the file's nesting: bands sit four spaces in and
// objects six.
const QString BandIndent = QStringLiteral("\n    "), ObjectIndent = QStringLiteral("\n      ");
constexpr double BandGap = 20;   // pixels between bands in the file, as designers leave them

}  // namespace

ReportDesignDocument::ReportDesignDocument(ReportTemplate &report, QObject *parent) : QObject(parent), report_(report)
{
    reset();
}

QByteArray ReportDesignDocument::emptyReport()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
        "<TfrxReport Version=\"6.9\" DotMatrixReport=\"False\" PreviewOptions.Buttons=\"4095\" PreviewOptions.Zoom=\"1\" "
        "PrintOptions.Printer=\"Default\" ScriptLanguage=\"PascalScript\" ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\">\n"
        "  <Datasets/>\n"
        "  <Variables/>\n"
        "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
        "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
        "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" Orientation=\"poPortrait\">\n"
        "  </TfrxReportPage>\n"
        "</TfrxReport>\n");
}

// Nothing loaded: a new report. A template without a report page (only dialogs, say) keeps all it has and gets a
// page to design on.
void ReportDesignDocument::reset()
{
    // With no root element the template is empty, so it is loaded from the minimal file above.
    if (!report_.rootNode()) {
        report_.loadFromData(emptyReport());
    } else if (report_.pages().isEmpty()) {
        // The added page gets A4 portrait paper with 10 mm margins, the same as the empty report.
        auto page = designxml::element(QStringLiteral("TfrxReportPage"),
                                       {{QStringLiteral("Name"), uniqueName(QStringLiteral("Page"))}, {QStringLiteral("PaperWidth"), QStringLiteral("210")},
                                        {QStringLiteral("PaperHeight"), QStringLiteral("297")}, {QStringLiteral("PaperSize"), QStringLiteral("9")},
                                        {QStringLiteral("LeftMargin"), QStringLiteral("10")}, {QStringLiteral("RightMargin"), QStringLiteral("10")},
                                        {QStringLiteral("TopMargin"), QStringLiteral("10")}, {QStringLiteral("BottomMargin"), QStringLiteral("10")},
                                        {QStringLiteral("Orientation"), QStringLiteral("poPortrait")}});
        designxml::insertElement(report_.rootNode(), std::move(page), QStringLiteral("\n  "), QStringLiteral("\n"));
        // Parsing again makes the new page appear in pages().
        reload(data());
    }
    // Loading or resetting clears the undo history, so no step can reach back into another file.
    undo_.clear();
    emit changed();
}

void ReportDesignDocument::reload(const QByteArray &data)
{
    report_.loadFromData(data);
}

void ReportDesignDocument::restore(const QByteArray &data)
{
    reload(data);
    emit changed();
}

// --- look-ups

const ReportPage *ReportDesignDocument::page() const
{
    // Only the first report page is shown and edited.
    return report_.pages().isEmpty() ? nullptr : &report_.pages().first();
}

const ReportBand *ReportDesignDocument::band(const QString &name) const
{
    for (const ReportPage &p : report_.pages())
        for (const ReportBand &b : p.bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

const ReportObject *ReportDesignDocument::object(const QString &name) const
{
    const ReportBand *b = bandOfObject(name);
    if (!b)
        return nullptr;
    for (const ReportObject &o : b->objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const ReportBand *ReportDesignDocument::bandOfObject(const QString &objectName) const
{
    for (const ReportPage &p : report_.pages())
        for (const ReportBand &b : p.bands)
            for (const ReportObject &o : b.objects)
                if (o.name.compare(objectName, Qt::CaseInsensitive) == 0)
                    return &b;
    return nullptr;
}

XmlNode *ReportDesignDocument::node(const QString &name) const
{
    // An empty name matches no node.
    return name.isEmpty() ? nullptr : designxml::findNamed(report_.rootNode(), name);
}

QString ReportDesignDocument::uniqueName(const QString &prefix) const
{
    // Tries Prefix1, Prefix2 and so on until a name is free regardless of case: with Memo1 and
    // memo2 taken, Memo3 is returned.
    const QSet<QString> names = designxml::names(report_.rootNode());
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name.toLower()))
            return name;
    }
}

double ReportDesignDocument::pageContentWidth() const
{
    const ReportPage *p = page();
    // With no page, 190 mm is used: 210 mm paper less two 10 mm margins, as in the empty report.
    return p ? mm_to_px(p->paper.width() - p->leftMargin - p->rightMargin) : mm_to_px(190);
}

// --- edits

void ReportDesignDocument::edit(const QString &text, const std::function<void()> &change, int mergeId)
{
    const QByteArray before = data();
    change();
    const QByteArray after = data();
    // An edit that leaves the serialised file unchanged pushes no undo step and emits nothing.
    if (before == after)
        return;
    // Parsing the new bytes again refreshes the page, band and object data that the look-ups read.
    reload(after);
    undo_.push(new SnapshotCommand(this, text, before, after, mergeId));
    emit changed();
}

void ReportDesignDocument::setAttribute(const QString &name, const QString &attribute, const QString &value)
{
    XmlNode *n = node(name);
    // The name Report falls back to the root element when no node carries it.
    if (!n && name == QLatin1String("Report"))
        n = report_.rootNode();
    if (!n)
        return;
    edit(QStringLiteral("Change %1 of %2").arg(attribute, name), [n, &attribute, &value] { n->setAttribute(attribute, value); });
}

void ReportDesignDocument::setObjectText(const QString &name, const QString &text)
{
    XmlNode *n = node(name);
    const ReportObject *o = object(name);
    if (!n || !o)
        return;
    // Memo text is written through write_report_object_text; other kinds keep their text in the
    // Text attribute.
    if (o->kind == ObjectKind::Memo)
        edit(QStringLiteral("Change text of %1").arg(name), [n, &text] { write_report_object_text(n, text); });
    else
        edit(QStringLiteral("Change text of %1").arg(name), [n, &text] { n->setAttribute(QStringLiteral("Text"), text); });
}

void ReportDesignDocument::placeObjects(const QHash<QString, Placement> &placements, const QString &text, int mergeId)
{
    edit(text, [this, &placements] {
        for (auto it = placements.begin(); it != placements.end(); ++it) {
            XmlNode *n = node(it.key());
            XmlNode *target = node(it.value().band);
            if (!n || !target)
                continue;
            // An object whose target band differs from its current parent element is moved into
            // the target band's element before its rectangle is set.
            XmlNode *parent = designxml::parentOf(report_.rootNode(), n);
            if (parent && parent != target)
                designxml::insertElement(target, designxml::takeElement(parent, n), ObjectIndent, BandIndent);
            designxml::setRect(n, it.value().rect, report_.decimalComma());
        }
    }, mergeId);
}

void ReportDesignDocument::setBandHeight(const QString &name, double height)
{
    XmlNode *n = node(name);
    if (!n || !band(name))
        return;
    edit(QStringLiteral("Change height of %1").arg(name), [this, n, height] {
        // A negative height is stored as 0. The tree is parsed again before restacking, so
        // restackBands reads the new height.
        designxml::setNumber(n, QStringLiteral("Height"), std::max(0.0, height), report_.decimalComma());
        reload(data());
        restackBands();
    });
}

// Bands keep the order of the page and get tops one under the other, so the engine's order (by top) is the
// designer's.
void ReportDesignDocument::restackBands()
{
    const ReportPage *p = page();
    if (!p)
        return;
    // Example: bands 22 and 40 high get tops 0 and 42, and a third band would start at 102.
    double top = 0;
    for (const ReportBand &b : p->bands) {
        designxml::setNumber(b.node, QStringLiteral("Top"), top, report_.decimalComma());
        top += b.height + BandGap;
    }
}

QString ReportDesignDocument::addBand(BandKind kind, const QString &dataSet)
{
    const ReportPage *p = page();
    if (!p)
        return {};
    const BandInfo &info = bandInfo(kind);
    const QString name = uniqueName(QLatin1String(info.prefix));
    edit(QStringLiteral("Add %1").arg(name), [&] {
        // Its top goes just under the last band that comes before it, so the re-read puts it in its place.
        double top = -1;
        // Takes the top of the last band, in page order, whose rank is not above the new one's,
        // plus 0.5 so the new band sorts just after it; a band of equal rank comes before the new
        // one. With no such band, -1 puts the new band first.
        for (const ReportBand &b : p->bands)
            if (bandInfo(b.kind).rank <= info.rank)
                top = b.top + 0.5;
        auto element = designxml::element(QLatin1String(info.element), {{QStringLiteral("Name"), name},
                                                                          {QStringLiteral("Top"), designxml::number(top, report_.decimalComma())},
                                                                          {QStringLiteral("Height"), QStringLiteral("22")},
                                                                          {QStringLiteral("Left"), QStringLiteral("0")},
                                                                          {QStringLiteral("Width"), designxml::number(pageContentWidth(), report_.decimalComma())}});
        if (!dataSet.isEmpty())
            element->setAttribute(QStringLiteral("DataSetName"), dataSet);
        // A group header starts with an empty Condition for the user to fill in.
        if (kind == BandKind::GroupHeader)
            element->setAttribute(QStringLiteral("Condition"), QString());
        designxml::insertElement(p->node, std::move(element), BandIndent, QStringLiteral("\n  "));
        if (!dataSet.isEmpty())
            listDataSet(dataSet);
        // The tree is parsed again before restackBands so that the new band is in page() when tops
        // are given out.
        reload(data());
        restackBands();
    });
    // The name is returned only if the band exists once the edit is parsed, else an empty string.
    return band(name) ? name : QString();
}

QString ReportDesignDocument::addObject(const QString &bandName, ObjectKind kind, const QRectF &rect, const QString &text)
{
    XmlNode *parent = node(bandName);
    if (!parent || !band(bandName))
        return {};
    const ObjectInfo &info = objectInfo(kind);
    const QString name = uniqueName(QLatin1String(info.prefix));
    edit(QStringLiteral("Add %1").arg(name), [&] {
        auto element = designxml::element(QLatin1String(info.element), {{QStringLiteral("Name"), name}});
        designxml::setRect(element.get(), rect, report_.decimalComma());
        designxml::setDefaults(element.get(), kind, text);
        designxml::insertElement(parent, std::move(element), ObjectIndent, BandIndent);
    });
    return object(name) ? name : QString();
}

QString ReportDesignDocument::addFieldObject(const QString &bandName, const QString &dataSet, const QString &field,
                                             const QPointF &at)
{
    const ReportBand *b = band(bandName);
    if (!b)
        return {};
    // The text shows the field as [Ds."field"], the form expressions use.
    const QString text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
    // Height is the band's height capped at 18 and at least 1; width is 120, or the content width
    // if that is narrower. Example: a band 40 high, a drop at (600, 30) and a content width of 700
    // give x 580 and y 22.
    const double height = std::min(18.0, std::max(b->height, 1.0));
    const double width = std::min(120.0, pageContentWidth());
    const QRectF rect(std::clamp(at.x(), 0.0, pageContentWidth() - width), std::clamp(at.y(), 0.0, std::max(0.0, b->height - height)),
                      width, height);
    XmlNode *parent = b->node;
    const QString name = uniqueName(QStringLiteral("Memo"));
    edit(QStringLiteral("Add field %1").arg(field), [&] {
        auto element = designxml::element(QStringLiteral("TfrxMemoView"), {{QStringLiteral("Name"), name}});
        designxml::setRect(element.get(), rect, report_.decimalComma());
        element->setAttribute(QStringLiteral("DataSetName"), dataSet);
        element->setAttribute(QStringLiteral("DataField"), field);
        designxml::setDefaults(element.get(), ObjectKind::Memo, text);
        designxml::insertElement(parent, std::move(element), ObjectIndent, BandIndent);
        // The dataset is also listed in the report's dataset list.
        listDataSet(dataSet);
    });
    return object(name) ? name : QString();
}

void ReportDesignDocument::listDataSet(const QString &dataSet)
{
    XmlNode *root = report_.rootNode();
    XmlNode *list = nullptr;
    // The last Datasets child of the root is used; without one nothing is listed.
    for (XmlNode *child : root->elements())
        if (child->name == QLatin1String("Datasets"))
            list = child;
    if (!list)
        return;
    // A dataset already listed, whatever its case, is not added again.
    for (XmlNode *item : list->elements())
        if (item->attribute(QStringLiteral("DataSetName")).compare(dataSet, Qt::CaseInsensitive) == 0)
            return;
    list->children.push_back(designxml::element(QStringLiteral("item"), {{QStringLiteral("DataSetName"), dataSet}}));
}

void ReportDesignDocument::removeItems(const QStringList &names)
{
    if (names.isEmpty())
        return;
    edit(names.size() == 1 ? QStringLiteral("Delete %1").arg(names.first()) : QStringLiteral("Delete %1 items").arg(names.size()),
         [&] {
             for (const QString &name : names) {
                 XmlNode *n = node(name);
                 // Names that are neither bands nor objects, such as a page or the report, are
                 // skipped.
                 const bool isItem = n && (band(name) || object(name));
                 XmlNode *parent = isItem ? designxml::parentOf(report_.rootNode(), n) : nullptr;
                 if (parent)
                     designxml::takeElement(parent, n);
             }
         });
}

void ReportDesignDocument::setOrientation(bool landscape)
{
    const ReportPage *p = page();
    if (!p)
        return;
    edit(QStringLiteral("Change orientation"), [&] {
        // The sides are sorted rather than swapped, so asking for the current orientation changes
        // nothing, and edit pushes no step.
        const double longSide = std::max(p->paper.width(), p->paper.height());
        const double shortSide = std::min(p->paper.width(), p->paper.height());
        p->node->setAttribute(QStringLiteral("Orientation"), landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        designxml::setNumber(p->node, QStringLiteral("PaperWidth"), landscape ? longSide : shortSide, report_.decimalComma());
        designxml::setNumber(p->node, QStringLiteral("PaperHeight"), landscape ? shortSide : longSide, report_.decimalComma());
        // Every band gets the new content width: A4 landscape with 10 mm margins gives 277 mm.
        const double width = mm_to_px((landscape ? longSide : shortSide) - p->leftMargin - p->rightMargin);
        for (const ReportBand &b : p->bands)
            designxml::setNumber(b.node, QStringLiteral("Width"), width, report_.decimalComma());
    });
}

QList<BandKind> design_band_kinds()
{
    QList<BandKind> kinds;
    // The kinds come in the table's order, the order the designer offers them.
    for (const BandInfo &band : Bands)
        kinds.append(band.kind);
    return kinds;
}

QString design_band_text(BandKind kind)
{
    return QLatin1String(bandInfo(kind).text);
}

QString design_object_text(ObjectKind kind)
{
    return QLatin1String(objectInfo(kind).text);
}

QString report_color_value(const QColor &color)
{
    // An invalid colour is written as a fixed special number rather than as a packed colour.
    if (!color.isValid())
        return QString::number(0x1FFFFFFF);
    // Red goes in the low byte, then green, then blue: pure blue (0, 0, 255) gives 16711680.
    return QString::number(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QString report_color_text(const QColor &color)
{
    // Gives #rrggbb text, or an empty string for an invalid colour.
    return color.isValid() ? color.name() : QString();
}
