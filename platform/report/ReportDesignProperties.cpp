/*
 * Builds the rows of the designer's property table for the selected object, band or page, reads
 * each row's current value out of the template's XML and writes edited values back.
 * design_properties picks a row list from the kind of item a name resolves to. Each DesignProperty
 * carries the attribute, editor kind and fallback that design_property_value and
 * set_design_property then use together. Both go through targetNode, which prefers the report root
 * for onRoot rows, then the named element, then the page element. Writing converts the edited
 * value to the file's text form first, then applies it to each matching element inside one
 * document edit.
 */
#include "platform/report/ReportDesignProperties.h"

#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignXml.h"
#include "platform/report/ReportObjectReader.h"

#include <QRegularExpression>

#include <cmath>

namespace {

using P = DesignProperty;

// The helpers below fill the DesignProperty fields in declaration order: label, attribute, editor,
// choices, values, fallback.
P text(const QString &label, const QString &attribute, const QString &fallback = {})
{
    return P{label, attribute, P::Text, {}, {}, fallback};
}
P number(const QString &label, const QString &attribute, const QString &fallback = QStringLiteral("0"))
{
    return P{label, attribute, P::Number, {}, {}, fallback};
}
P flag(const QString &label, const QString &attribute, bool fallback)
{
    // The fallback uses the file's "True"/"False" spelling, which design_property_value compares
    // against to pick the default for report_flag.
    return P{label, attribute, P::Flag, {}, {}, fallback ? QStringLiteral("True") : QStringLiteral("False")};
}
P choice(const QString &label, const QString &attribute, const QStringList &choices, const QStringList &values)
{
    // The first stored value is the fallback, so `values` must not be empty; a missing attribute
    // reads as the first choice.
    return P{label, attribute, P::Choice, choices, values, values.first()};
}
P color(const QString &label, const QString &attribute, const QString &fallback)
{
    return P{label, attribute, P::Color, {}, {}, fallback};
}
P bit(const QString &label, const QString &attribute, int value)
{
    // Bit rows have no fallback; several rows share one attribute and each tests only its own bit.
    P p{label, attribute, P::Bit, {}, {}, {}};
    p.bit = value;
    return p;
}

// Black and None are the colour fallbacks; None is what a fill reads as when its attribute is
// missing.
const QString Black = QStringLiteral("0"), None = QString::number(0x1FFFFFFF);

QList<P> placeRows()
{
    // Position and visibility rows; design_properties puts them before each object kind's own
    // rows.
    return {P{QStringLiteral("Name"), QStringLiteral("Name"), P::Name, {}, {}, {}}, number(QStringLiteral("Left"), QStringLiteral("Left")),
            number(QStringLiteral("Top"), QStringLiteral("Top")), number(QStringLiteral("Width"), QStringLiteral("Width")),
            number(QStringLiteral("Height"), QStringLiteral("Height")), flag(QStringLiteral("Visible"), QStringLiteral("Visible"), true)};
}

QList<P> dataRows()
{
    // A DataSet row reads its attribute text unchanged, as a Text row does.
    return {P{QStringLiteral("Dataset"), QStringLiteral("DataSetName"), P::DataSet, {}, {}, {}}, text(QStringLiteral("Field"), QStringLiteral("DataField"))};
}

QList<P> fontRows()
{
    return {choice(QStringLiteral("Font"), QStringLiteral("Font.Name"),
                   {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
                    QStringLiteral("Verdana"), QStringLiteral("Tahoma")},
                   {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
                    QStringLiteral("Verdana"), QStringLiteral("Tahoma")}),
            P{QStringLiteral("Font size"), QStringLiteral("Font.Height"), P::FontSize, {}, {}, QStringLiteral("-13")},
            bit(QStringLiteral("Bold"), QStringLiteral("Font.Style"), 1), bit(QStringLiteral("Italic"), QStringLiteral("Font.Style"), 2),
            bit(QStringLiteral("Underline"), QStringLiteral("Font.Style"), 4),
            color(QStringLiteral("Font colour"), QStringLiteral("Font.Color"), Black)};
}

QList<P> frameRows(bool sides)
{
    QList<P> rows;
    // Side bits 1, 2, 4 and 8 follow the order ftLeft, ftRight, ftTop, ftBottom in bits(); lines
    // and shapes ask for no sides and get only width and colour.
    if (sides)
        rows = {bit(QStringLiteral("Frame left"), QStringLiteral("Frame.Typ"), 1), bit(QStringLiteral("Frame right"), QStringLiteral("Frame.Typ"), 2),
                bit(QStringLiteral("Frame top"), QStringLiteral("Frame.Typ"), 4), bit(QStringLiteral("Frame bottom"), QStringLiteral("Frame.Typ"), 8)};
    rows += {number(QStringLiteral("Frame width"), QStringLiteral("Frame.Width"), QStringLiteral("1")),
             color(QStringLiteral("Frame colour"), QStringLiteral("Frame.Color"), Black)};
    return rows;
}

QList<P> memoRows()
{
    // The text row has no attribute: ObjectText is read from the parsed object and written through
    // write_report_object_text.
    QList<P> rows{P{QStringLiteral("Text"), QString(), P::ObjectText, {}, {}, {}}};
    rows += dataRows();
    rows += fontRows();
    rows += {choice(QStringLiteral("Horizontal alignment"), QStringLiteral("HAlign"),
                    {QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right"), QStringLiteral("Justify")},
                    {QStringLiteral("haLeft"), QStringLiteral("haCenter"), QStringLiteral("haRight"), QStringLiteral("haBlock")}),
             choice(QStringLiteral("Vertical alignment"), QStringLiteral("VAlign"),
                    {QStringLiteral("Top"), QStringLiteral("Centre"), QStringLiteral("Bottom")},
                    {QStringLiteral("vaTop"), QStringLiteral("vaCenter"), QStringLiteral("vaBottom")}),
             flag(QStringLiteral("Word wrap"), QStringLiteral("WordWrap"), true),
             choice(QStringLiteral("Stretch"), QStringLiteral("StretchMode"),
                    {QStringLiteral("None"), QStringLiteral("To its text"), QStringLiteral("To the band")},
                    {QStringLiteral("smDontStretch"), QStringLiteral("smActualHeight"), QStringLiteral("smMaxHeight")}),
             choice(QStringLiteral("Format"), QStringLiteral("DisplayFormat.Kind"),
                    {QStringLiteral("Text"), QStringLiteral("Number"), QStringLiteral("Date and time"), QStringLiteral("Yes/No")},
                    {QStringLiteral("fkText"), QStringLiteral("fkNumeric"), QStringLiteral("fkDateTime"), QStringLiteral("fkBoolean")}),
             text(QStringLiteral("Format string"), QStringLiteral("DisplayFormat.FormatStr"))};
    rows += frameRows(true);
    rows += color(QStringLiteral("Fill"), QStringLiteral("Fill.BackColor"), None);
    return rows;
}

QList<P> barcodeRows()
{
    // Barcodes keep their data in the Text attribute, so their ObjectText row names it and
    // set_design_property writes it directly for barcode elements.
    QList<P> rows{choice(QStringLiteral("Barcode kind"), QStringLiteral("BarType"),
                         {QStringLiteral("Code 128"), QStringLiteral("Code 39"), QStringLiteral("Code 93"), QStringLiteral("EAN-13"),
                          QStringLiteral("EAN-8"), QStringLiteral("UPC-A"), QStringLiteral("2 of 5 interleaved"),
                          QStringLiteral("Codabar"), QStringLiteral("QR Code"), QStringLiteral("Data Matrix"), QStringLiteral("PDF417")},
                         {QStringLiteral("bcCode128"), QStringLiteral("bcCode39"), QStringLiteral("bcCode93"), QStringLiteral("bcCodeEAN13"),
                          QStringLiteral("bcCodeEAN8"), QStringLiteral("bcCodeUPC_A"), QStringLiteral("bcCode_2_5_interleaved"),
                          QStringLiteral("bcCodeCodabar"), QStringLiteral("bcCodeQR"), QStringLiteral("bcCodeDataMatrix"),
                          QStringLiteral("bcCodePDF417")}),
                  P{QStringLiteral("Data"), QStringLiteral("Text"), P::ObjectText, {}, {}, {}},
                  text(QStringLiteral("Expression"), QStringLiteral("Expression"))};
    rows += dataRows();
    rows += flag(QStringLiteral("Show text"), QStringLiteral("ShowText"), true);
    rows += fontRows();
    return rows;
}

QList<P> objectRows(ObjectKind kind)
{
    // Each ObjectKind has a case; the final return only covers a value outside the enumeration.
    switch (kind) {
    case ObjectKind::Memo: return memoRows();
    case ObjectKind::Line: return QList<P>{flag(QStringLiteral("Diagonal"), QStringLiteral("Diagonal"), false)} + frameRows(false);
    case ObjectKind::Shape:
        return QList<P>{choice(QStringLiteral("Shape"), QStringLiteral("Shape"),
                               {QStringLiteral("Rectangle"), QStringLiteral("Rounded rectangle"), QStringLiteral("Ellipse"),
                                QStringLiteral("Triangle"), QStringLiteral("Diamond")},
                               {QStringLiteral("skRectangle"), QStringLiteral("skRoundRectangle"), QStringLiteral("skEllipse"),
                                QStringLiteral("skTriangle"), QStringLiteral("skDiamond")})}
               + frameRows(false) + QList<P>{color(QStringLiteral("Fill"), QStringLiteral("Fill.BackColor"), None)};
    case ObjectKind::Picture:
        return QList<P>{text(QStringLiteral("File"), QStringLiteral("FileLink"))} + dataRows()
               + QList<P>{flag(QStringLiteral("Keep aspect ratio"), QStringLiteral("KeepAspectRatio"), true),
                          flag(QStringLiteral("Centre"), QStringLiteral("Center"), false)}
               + frameRows(true);
    case ObjectKind::CheckBox:
        return QList<P>{text(QStringLiteral("Expression"), QStringLiteral("Expression"))} + dataRows()
               + QList<P>{flag(QStringLiteral("Checked"), QStringLiteral("Checked"), true),
                          choice(QStringLiteral("Mark"), QStringLiteral("CheckStyle"), {QStringLiteral("Cross"), QStringLiteral("Tick")},
                                 {QStringLiteral("csCross"), QStringLiteral("csCheck")})}
               + frameRows(true);
    case ObjectKind::Barcode: return barcodeRows();
    }
    return {};
}

QList<P> bandRows(BandKind kind)
{
    // Height uses the BandHeight editor, so a write goes through document.setBandHeight rather
    // than a plain attribute.
    QList<P> rows{P{QStringLiteral("Name"), QStringLiteral("Name"), P::Name, {}, {}, {}},
                  P{QStringLiteral("Height"), QStringLiteral("Height"), P::BandHeight, {}, {}, {}}};
    // Only data bands get a dataset and a row count, and only group headers a condition.
    if (kind == BandKind::MasterData || kind == BandKind::DetailData)
        rows += {P{QStringLiteral("Dataset"), QStringLiteral("DataSetName"), P::DataSet, {}, {}, {}},
                 number(QStringLiteral("Rows without dataset"), QStringLiteral("RowCount"))};
    if (kind == BandKind::GroupHeader)
        rows += {text(QStringLiteral("Condition"), QStringLiteral("Condition")),
                 flag(QStringLiteral("Keep together"), QStringLiteral("KeepTogether"), false)};
    rows += {flag(QStringLiteral("Start new page"), QStringLiteral("StartNewPage"), false),
             flag(QStringLiteral("Stretched"), QStringLiteral("Stretched"), false),
             flag(QStringLiteral("Visible"), QStringLiteral("Visible"), true)};
    if (kind == BandKind::PageHeader || kind == BandKind::PageFooter)
        rows += {flag(QStringLiteral("On first page"), QStringLiteral("PrintOnFirstPage"), true),
                 flag(QStringLiteral("On last page"), QStringLiteral("PrintOnLastPage"), true)};
    return rows;
}

QList<P> pageRows()
{
    // The report name lives on the template's root element, so the row is marked onRoot and
    // targetNode skips the page.
    P report = text(QStringLiteral("Report name"), QStringLiteral("ReportOptions.Name"));
    report.onRoot = true;
    return {report,
            P{QStringLiteral("Orientation"), QStringLiteral("Orientation"), P::Orientation, {QStringLiteral("Portrait"), QStringLiteral("Landscape")}, {}, {}},
            number(QStringLiteral("Paper width (mm)"), QStringLiteral("PaperWidth"), QStringLiteral("210")),
            number(QStringLiteral("Paper height (mm)"), QStringLiteral("PaperHeight"), QStringLiteral("297")),
            number(QStringLiteral("Left margin (mm)"), QStringLiteral("LeftMargin"), QStringLiteral("10")),
            number(QStringLiteral("Top margin (mm)"), QStringLiteral("TopMargin"), QStringLiteral("10")),
            number(QStringLiteral("Right margin (mm)"), QStringLiteral("RightMargin"), QStringLiteral("10")),
            number(QStringLiteral("Bottom margin (mm)"), QStringLiteral("BottomMargin"), QStringLiteral("10"))};
}

// Font styles and frame sides are bit sets, written as numbers or as lists of names.
int bits(const QString &value, const QString &attribute)
{
    // A plain integer is taken as the bit set itself, e.g. "5" for bold and underline.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok)
        return n;
    static const QStringList fontNames{QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
    static const QStringList frameNames{QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"), QStringLiteral("ftBottom")};
    // Bit i is set when the i-th name appears in the text: "[fsBold,fsUnderline]" gives 1 | 4 = 5.
    // The match is by substring, so any text containing a name counts.
    const QStringList &names = attribute == QLatin1String("Frame.Typ") ? frameNames : fontNames;
    int result = 0;
    for (int i = 0; i < names.size(); ++i)
        if (value.contains(names[i]))
            result |= 1 << i;
    return result;
}

XmlNode *targetNode(const ReportDesignDocument &document, const QString &name, const DesignProperty &property)
{
    // Only the non-const reportTemplate() yields the root node, hence the const_cast; the caller
    // still receives a node it can change.
    if (property.onRoot)
        return const_cast<ReportDesignDocument &>(document).reportTemplate().rootNode();
    if (XmlNode *node = document.node(name))
        return node;
    // An empty or unknown name falls back to the page's element, which is how page rows find their
    // node; null when there is no page.
    return document.page() ? document.page()->node : nullptr;
}

}  // namespace

QList<DesignProperty> design_properties(const ReportDesignDocument &document, const QString &name)
{
    // An object name wins over a band name, and anything else, including an empty name, gets the
    // page rows.
    if (const ReportObject *object = document.object(name))
        return placeRows() + objectRows(object->kind);
    if (const ReportBand *band = document.band(name))
        return bandRows(band->kind);
    return pageRows();
}

QVariant design_property_value(const ReportDesignDocument &document, const QString &name, const DesignProperty &p)
{
    // Without a target (no named element and no page) the result is an invalid QVariant.
    const XmlNode *node = targetNode(document, name, p);
    if (!node)
        return {};
    // A missing attribute reads as the row's fallback, so each editor below starts from text.
    const QString value = node->attribute(p.attribute, p.fallback);
    switch (p.editor) {
    case P::Number:
    case P::BandHeight: return report_parse_number(value);
    case P::Flag: return report_flag(node, p.attribute.toLatin1().constData(), p.fallback == QLatin1String("True"));
    case P::Bit: return (bits(value, p.attribute) & p.bit) != 0;
    // Font.Height holds a negative pixel height at 96 per inch: -13 gives 13 × 72 / 96 = 9.75
    // points.
    case P::FontSize: return std::abs(report_parse_number(value)) * 72.0 / 96.0;
    // Values are matched with case, e.g. "haCenter" gives 1 in the alignment list; an unlisted
    // value gives -1.
    case P::Choice: return int(p.values.indexOf(value));
    case P::Orientation: {
        const ReportPage *page = document.page();
        // Landscape (1) exactly when the paper is wider than high; a square page or no page reads
        // as portrait.
        return page && page->paper.width() > page->paper.height() ? 1 : 0;
    }
    // The value is parsed with the fallback colour as its default, then turned back into text for
    // the editor.
    case P::Color: return report_color_text(report_color(value, report_color(p.fallback)));
    case P::ObjectText: {
        const ReportObject *object = document.object(name);
        // The object's parsed text, not an attribute; empty when the name is not an object.
        return object ? object->text : QString();
    }
    case P::Text:
    case P::Name:
    case P::DataSet: return value;
    }
    return {};
}

bool set_design_property(ReportDesignDocument &document, const QStringList &names, const DesignProperty &p,
                         const QVariant &value, QString *error)
{
    // Stores the reason only when the caller passed somewhere to put it, and returns false so
    // callers can write `return fail(...)`.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // value(0) gives an empty name for an empty list, which targetNode maps to the page.
    const QString first = names.value(0);
    if (p.editor == P::Name) {
        const QString newName = value.toString().trimmed();
        // A name must be an identifier: "Memo1" passes, "1Memo" and "Total sum" do not.
        if (!QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(newName).hasMatch())
            return fail(QStringLiteral("\"%1\" is not a valid name").arg(newName));
        // Renaming to the same name in another case skips the clash check, since the lookup would
        // otherwise find the item itself.
        if (newName.compare(first, Qt::CaseInsensitive) != 0 && document.node(newName))
            return fail(QStringLiteral("The name %1 is in use").arg(newName));
        // Name, band height and orientation change only the first item, whatever else is selected.
        document.setAttribute(first, QStringLiteral("Name"), newName);
        return true;
    }
    if (p.editor == P::BandHeight) {
        document.setBandHeight(first, value.toDouble());
        return true;
    }
    if (p.editor == P::Orientation) {
        document.setOrientation(value.toInt() == 1);
        return true;
    }
    // The same sort of item as the first (same element) gets the value; one undo step for all.
    QList<XmlNode *> nodes;
    // The first item's element name decides which of the others are changed with it.
    const XmlNode *firstNode = targetNode(document, first, p);
    if (!firstNode)
        return fail(QStringLiteral("Nothing is selected"));
    // An empty list is treated as one empty name so the page still receives page rows.
    for (const QString &name : names.isEmpty() ? QStringList{QString()} : names) {
        XmlNode *node = targetNode(document, name, p);
        // Each element is changed once: several names falling back to the page node would
        // otherwise repeat the write.
        if (node && node->name == firstNode->name && !nodes.contains(node))
            nodes.append(node);
    }
    QString written;
    switch (p.editor) {
    // Written with the template's decimal separator: 12.345 becomes "12.35", or "12,35" with a
    // decimal comma.
    case P::Number: written = designxml::number(value.toDouble(), document.reportTemplate().decimalComma()); break;
    case P::Flag: written = value.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
    // Points back to negative pixels, at least one: 10 points → lround(13.33) = 13 → "-13"; 0
    // points → "-1".
    case P::FontSize: written = QString::number(-std::max(1L, std::lround(value.toDouble() * 96.0 / 72.0))); break;
    // An index outside the values keeps the value's own text, so a stored value such as "haRight"
    // may be passed directly.
    case P::Choice: written = p.values.value(value.toInt(), value.toString()); break;
    case P::Color: {
        const QString text = value.toString().trimmed();
        const QColor color(text);
        // The check runs before document.edit, so a bad colour leaves the document unchanged;
        // empty text passes an invalid QColor to report_color_value.
        if (!text.isEmpty() && !color.isValid())
            return fail(QStringLiteral("\"%1\" is not a colour (#rrggbb or a colour name)").arg(text));
        written = report_color_value(text.isEmpty() ? QColor() : color);
        break;
    }
    default: written = value.toString(); break;
    }
    // One edit, labelled with the row, makes the whole batch a single undo step.
    document.edit(QStringLiteral("Change %1").arg(p.label), [&] {
        for (XmlNode *node : nodes) {
            // Barcode elements keep their data in the Text attribute; the others store text in the
            // form write_report_object_text produces.
            if (p.editor == P::ObjectText && node->name != QLatin1String("TfrxBarCodeView") && node->name != QLatin1String("TfrxBarcode2DView"))
                write_report_object_text(node, written);
            else if (p.editor == P::ObjectText)
                node->setAttribute(QStringLiteral("Text"), written);
            else if (p.editor == P::Bit) {
                // Each element keeps its other bits; only this row's bit is set or cleared, and
                // the result is written as a number even where the file listed names.
                const int old = bits(node->attribute(p.attribute), p.attribute);
                node->setAttribute(p.attribute, QString::number(value.toBool() ? old | p.bit : old & ~p.bit));
            } else
                node->setAttribute(p.attribute, written);
        }
    });
    return true;
}
