/*
 * Turns one object element of a report template into a ReportObject. The element's name picks the
 * kind. Geometry, font, frame and fill are then read for every kind, followed by the attributes of
 * that kind. Numbers go through report_number, which accepts a decimal comma and clamps the result
 * to a range, so a malformed or extreme value either falls back to a default or is bounded before
 * it reaches the layout. The font may come from an enclosing element through fontSource, which
 * walks the caller's fontParents nearest first. write_report_object_text uses the same attribute
 * search as reading, so an edited text goes back into the attribute the file already uses.
 */
#include "platform/report/ReportObjectReader.h"

#include "platform/report/ReportStoredPicture.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Lets the readers below pass attribute names as plain C strings.
QString attr(const XmlNode *node, const char *name, const QString &fallback = QString())
{
    return node->attribute(QLatin1String(name), fallback);
}

// Used as both bounds for positions and as the upper bound for sizes, which read_report_object
// clamps to at least zero.
constexpr double Far = 1e5;   // pixels: some 26 metres, beyond any page

// Positions may be negative down to -Far. A value beyond ±Far is clamped to the nearer bound, and
// text that does not parse gives the fallback.
double number(const XmlNode *node, const char *name, double fallback)
{
    return report_number(node, name, fallback, -Far, Far);
}

bool flag(const XmlNode *node, const char *name, bool fallback)
{
    return report_flag(node, name, fallback);
}

// Where a text object keeps its text, by the version that wrote the file: "Text" in later files, "Memo.UTF8W",
// "Memo.UTF8" and "Memo.Text" in earlier ones. The first one present holds it.
const char *const TextAttributes[] = {"Memo.UTF8W", "Memo.UTF8", "Memo.Text", "Text"};

// Searches in the order of TextAttributes, so a node holding both Memo.UTF8W and Text is read from
// Memo.UTF8W. Returns null when the node has none of them, which callers must check.
const char *textAttribute(const XmlNode *node)
{
    for (const char *name : TextAttributes)
        if (node->hasAttribute(QLatin1String(name)))
            return name;
    return nullptr;
}

// "Memo.UTF8" holds the text's UTF-8 bytes, one character per byte; a file written again by another tool may hold
// the text itself there, which is kept when its characters are no UTF-8.
QString memoText(const XmlNode *node)
{
    const char *name = textAttribute(node);
    if (!name)
        return {};
    const QString raw = attr(node, name);
    // Only Memo.UTF8 needs decoding; the other attributes hold the text as it is.
    if (qstrcmp(name, "Memo.UTF8") != 0)
        return raw;
    // A character above U+00FF cannot be a single byte, so the attribute must already hold decoded
    // text.
    for (QChar c : raw)
        if (c.unicode() > 0xFF)
            return raw;
    // Each character is taken as one byte and decoded; for example "é" stored as the two
    // characters 0xC3 0xA9 decodes to one "é". A stateless decoder with hasError checked
    // afterwards keeps bytes that are not valid UTF-8, such as a lone 0xE9, as the attribute
    // stands.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(raw.toLatin1());
    return utf8.hasError() ? raw : decoded;
}

// Accepts either an integer bit mask, which is returned unmasked, or a list of names matched by
// substring. The bits are 1 bold, 2 italic, 4 underline and 8 strike-out, the same bits readFont
// tests; for example "[fsBold,fsUnderline]" gives 5.
int fontStyleBits(const QString &value)
{
    bool ok = false;
    const int bits = value.toInt(&ok);
    if (ok)
        return bits;
    return (value.contains(QLatin1String("fsBold")) ? 1 : 0) | (value.contains(QLatin1String("fsItalic")) ? 2 : 0)
           | (value.contains(QLatin1String("fsUnderline")) ? 4 : 0) | (value.contains(QLatin1String("fsStrikeOut")) ? 8 : 0);
}

// True when any attribute name begins with "Font.", even if that attribute leaves the default font
// unchanged.
bool hasOwnFont(const XmlNode *node)
{
    for (const auto &a : node->attributes)
        if (a.first.startsWith(QLatin1String("Font.")))
            return true;
    return false;
}

// The element whose font an object prints in: its own, or, with ParentFont="True" or no font of its own, that of
// its band, and so on up to the page.
const XmlNode *fontSource(const XmlNode *node, const QList<const XmlNode *> &parents)
{
    // Walks outward while the current element defers its font. An element keeps its own font only
    // when ParentFont is not true and it has some Font.* attribute. With no parents the node
    // itself is returned. If every element defers, the outermost parent is returned even without a
    // font of its own, and readFont then uses its defaults.
    const XmlNode *source = node;
    for (const XmlNode *parent : parents) {
        if (!report_flag(source, "ParentFont", false) && hasOwnFont(source))
            break;
        source = parent;
    }
    return source;
}

void readFont(const XmlNode *node, ReportObject *o)
{
    // A missing Font.Name gives Arial. A missing or unparsable Font.Height gives -13, which is 13
    // pixels.
    o->font = QFont(attr(node, "Font.Name", QStringLiteral("Arial")));
    // The file gives the height in pixels at 96 dpi, negative for the character height.
    const double pixels = std::clamp(std::abs(number(node, "Font.Height", -13)), 1.0, 500.0);
    // For example 13 px × 72 / 96 = 9.75 pt. The clamp to 1..500 pixels keeps a zero or huge
    // height from producing an unusable point size.
    o->font.setPointSizeF(pixels * 72.0 / 96.0);
    const int style = fontStyleBits(attr(node, "Font.Style"));
    o->font.setBold(style & 1);
    o->font.setItalic(style & 2);
    o->font.setUnderline(style & 4);
    o->font.setStrikeOut(style & 8);
    // An invalid colour is replaced by black, so the text colour is valid after this point.
    o->fontColor = report_color(attr(node, "Font.Color"), Qt::black);
    if (!o->fontColor.isValid())
        o->fontColor = Qt::black;
}

// A number is masked to the four side bits, so 21 gives 5. Otherwise each side name is matched by
// substring within the set text.
int frameSides(const QString &value)
{
    bool ok = false;
    const int bits = value.toInt(&ok);
    if (ok)
        return bits & 15;
    return (value.contains(QLatin1String("ftLeft")) ? ReportFrame::Left : 0)
           | (value.contains(QLatin1String("ftRight")) ? ReportFrame::Right : 0)
           | (value.contains(QLatin1String("ftTop")) ? ReportFrame::Top : 0)
           | (value.contains(QLatin1String("ftBottom")) ? ReportFrame::Bottom : 0);
}

void readFrameAndFill(const XmlNode *node, ReportObject *o)
{
    // Frame and fill are read from the object's own element, not from fontSource.
    o->frame.sides = frameSides(attr(node, "Frame.Typ"));
    // Frame width is clamped to 0..50 pixels; a missing or unparsable width gives 1.
    o->frame.width = report_number(node, "Frame.Width", 1, 0, 50);
    o->frame.color = report_color(attr(node, "Frame.Color"), Qt::black);
    const QString style = attr(node, "Frame.Style");
    // Any style other than fsDash or fsDot draws a solid line.
    o->frame.style = style == QLatin1String("fsDash")  ? Qt::DashLine
                     : style == QLatin1String("fsDot") ? Qt::DotLine
                                                       : Qt::SolidLine;
    // Fill.BackColor takes precedence and the Color attribute is its fallback. When neither gives
    // a colour, the fill stays an invalid QColor.
    o->fill = report_color(attr(node, "Fill.BackColor", attr(node, "Color")), QColor());
}

// Missing or unknown values give left and top, and haBlock maps to justified text. For example
// haCenter with vaCenter gives AlignHCenter | AlignVCenter.
int alignment(const XmlNode *node)
{
    const QString h = attr(node, "HAlign"), v = attr(node, "VAlign");
    int a = h == QLatin1String("haRight")    ? Qt::AlignRight
            : h == QLatin1String("haCenter") ? Qt::AlignHCenter
            : h == QLatin1String("haBlock")  ? Qt::AlignJustify
                                             : Qt::AlignLeft;
    a |= v == QLatin1String("vaBottom") ? Qt::AlignBottom : v == QLatin1String("vaCenter") ? Qt::AlignVCenter : Qt::AlignTop;
    return a;
}

// Only the first character of each separator is kept. An empty or missing separator leaves the
// ValueFormat default, and an unknown kind is treated as Text.
ValueFormat displayFormat(const XmlNode *node)
{
    ValueFormat f;
    const QString kind = attr(node, "DisplayFormat.Kind");
    f.kind = kind == QLatin1String("fkNumeric")    ? ValueFormat::Numeric
             : kind == QLatin1String("fkDateTime") ? ValueFormat::DateTime
             : kind == QLatin1String("fkBoolean")  ? ValueFormat::Boolean
                                                   : ValueFormat::Text;
    f.format = attr(node, "DisplayFormat.FormatStr");
    const QString dec = attr(node, "DisplayFormat.DecimalSeparator");
    if (!dec.isEmpty())
        f.decimalSeparator = dec.at(0);
    const QString thousands = attr(node, "DisplayFormat.ThousandSeparator");
    if (!thousands.isEmpty())
        f.thousandSeparator = thousands.at(0);
    return f;
}

void readMemo(const XmlNode *node, ReportObject *o)
{
    o->text = memoText(node);
    o->allowExpressions = flag(node, "AllowExpressions", true);
    // Delimiters are written as "open,close", so the default "[,]" gives "[" and "]". A value that
    // does not split into exactly two non-empty parts leaves the object's existing delimiters. A
    // delimiter containing a comma cannot be expressed this way.
    const QStringList delimiters = attr(node, "ExpressionDelimiters", QStringLiteral("[,]")).split(QLatin1Char(','));
    if (delimiters.size() == 2 && !delimiters[0].isEmpty() && !delimiters[1].isEmpty()) {
        o->openDelimiter = delimiters[0];
        o->closeDelimiter = delimiters[1];
    }
    o->alignment = alignment(node);
    o->wordWrap = flag(node, "WordWrap", true);
    const QString stretch = attr(node, "StretchMode");
    // Any other or missing stretch mode does not stretch.
    o->stretch = stretch == QLatin1String("smActualHeight") ? ReportObject::ActualHeight
                 : stretch == QLatin1String("smMaxHeight")  ? ReportObject::MaxHeight
                                                            : ReportObject::DontStretch;
    o->format = displayFormat(node);
    o->html = flag(node, "AllowHTMLTags", false);
    // Any angle, kept within one turn.
    o->rotation = ((int(std::lround(report_number(node, "Rotation", 0, -3600, 3600))) % 360) + 360) % 360;
}

}  // namespace

// Trims the text, then swaps the comma for a point only when the whole text is a comma-decimal
// number. So "18,89765" parses as 18.89765, while "1,234,5" is left alone and fails to parse.
double report_parse_number(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    if (report_has_decimal_comma(t))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble(ok);
}

bool report_has_decimal_comma(const QString &text)
{
    // Matches exactly one comma with digits after it and an optional sign and digits before it.
    // ",5" and "-3,25" match, but "1,000.5" does not. The contains test lets most values skip the
    // regex, and the static regex is compiled only once.
    static const QRegularExpression comma(QStringLiteral("^\\s*[+-]?\\d*,\\d+\\s*$"));
    return text.contains(QLatin1Char(',')) && comma.match(text).hasMatch();
}

// Searches the whole tree for an element whose geometry attribute uses a decimal comma. A comma in
// any other attribute, such as an object's text, does not count.
bool report_uses_decimal_comma(const XmlNode *root)
{
    static const QStringList Geometry = {
        QStringLiteral("Left"),        QStringLiteral("Top"),        QStringLiteral("Width"),
        QStringLiteral("Height"),      QStringLiteral("PaperWidth"), QStringLiteral("PaperHeight"),
        QStringLiteral("LeftMargin"),  QStringLiteral("TopMargin"),  QStringLiteral("RightMargin"),
        QStringLiteral("BottomMargin"), QStringLiteral("Frame.Width")};
    return xml_find_element(root, [](const XmlNode *node) {
        for (const auto &a : node->attributes)
            if (report_has_decimal_comma(a.second) && Geometry.contains(a.first))
                return true;
        return false;
    });
}

// A missing attribute parses as empty, which fails and gives the fallback; NaN and infinities also
// give it. The fallback itself is returned unclamped.
double report_number(const XmlNode *node, const char *name, double fallback, double low, double high)
{
    bool ok = false;
    const double value = report_parse_number(node->attribute(QLatin1String(name)), &ok);
    return ok && std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// Any non-empty value other than "True" (in any case) or "1" reads as false, so "Yes" is false.
bool report_flag(const XmlNode *node, const char *name, bool fallback)
{
    const QString value = node->attribute(QLatin1String(name));
    if (value.isEmpty())
        return fallback;
    return value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
}

// An unknown element name returns false before anything is written to o, so the caller's object
// keeps its state.
bool read_report_object(XmlNode *node, ReportObject *o, const QList<const XmlNode *> &fontParents)
{
    const QString &type = node->name;
    if (type == QLatin1String("TfrxMemoView") || type == QLatin1String("TfrxSysMemoView"))
        o->kind = ObjectKind::Memo;
    else if (type == QLatin1String("TfrxLineView"))
        o->kind = ObjectKind::Line;
    else if (type == QLatin1String("TfrxShapeView"))
        o->kind = ObjectKind::Shape;
    else if (type == QLatin1String("TfrxPictureView"))
        o->kind = ObjectKind::Picture;
    else if (type == QLatin1String("TfrxCheckBoxView"))
        o->kind = ObjectKind::CheckBox;
    else if (type == QLatin1String("TfrxBarCodeView") || type == QLatin1String("TfrxBarcode2DView"))
        o->kind = ObjectKind::Barcode;
    else
        return false;

    // The object keeps a pointer to its element, so the node must outlive the object.
    o->node = node;
    o->name = attr(node, "Name");
    // Width and height are clamped to 0..Far, so a negative size becomes zero.
    o->rect = QRectF(number(node, "Left", 0), number(node, "Top", 0), report_number(node, "Width", 0, 0, Far),
                     report_number(node, "Height", 0, 0, Far));
    o->visible = flag(node, "Visible", true);
    // Every ShiftMode other than smDontShift, including a missing one, lets the object shift.
    o->shift = attr(node, "ShiftMode") != QLatin1String("smDontShift");
    o->dataSet = attr(node, "DataSetName");
    o->dataField = attr(node, "DataField");
    o->expression = attr(node, "Expression");
    // Only the font may come from a band or page; the rest is read from the object itself.
    readFont(fontSource(node, fontParents), o);
    readFrameAndFill(node, o);
    switch (o->kind) {
    case ObjectKind::Memo: readMemo(node, o); break;
    case ObjectKind::Line: o->diagonal = flag(node, "Diagonal", false); break;
    case ObjectKind::Shape: o->shape = attr(node, "Shape", QStringLiteral("skRectangle")); break;
    case ObjectKind::Picture:
        o->fileLink = attr(node, "FileLink");
        // Without Picture.PropData the stored image and class name keep their previous values.
        if (node->hasAttribute(QStringLiteral("Picture.PropData"))) {
            const StoredPicture stored = read_stored_picture(attr(node, "Picture.PropData"));
            o->storedImage = stored.image;
            o->storedClass = stored.className;
        }
        o->keepAspectRatio = flag(node, "KeepAspectRatio", true);
        o->center = flag(node, "Center", false);
        break;
    case ObjectKind::CheckBox:
        o->checked = flag(node, "Checked", true);
        // Only csCheck draws a tick; a missing or any other style draws a cross.
        o->checkCross = attr(node, "CheckStyle", QStringLiteral("csCross")) != QLatin1String("csCheck");
        break;
    case ObjectKind::Barcode:
        o->barType = attr(node, "BarType", QStringLiteral("bcCode128"));
        // A barcode's text is read directly from Text, not through memoText.
        o->text = attr(node, "Text");
        o->showText = flag(node, "ShowText", true);
        break;
    }
    return true;
}

// Mirrors memoText. An element with no text attribute gets Memo.UTF8W. Memo.UTF8 gets the UTF-8
// bytes stored as one Latin-1 character each, which memoText decodes back to the same text. Any
// other attribute takes the text unchanged.
void write_report_object_text(XmlNode *node, const QString &text)
{
    const char *name = textAttribute(node);
    if (!name)
        node->setAttribute(QStringLiteral("Memo.UTF8W"), text);
    else if (qstrcmp(name, "Memo.UTF8") == 0)
        node->setAttribute(QStringLiteral("Memo.UTF8"), QString::fromLatin1(text.toUtf8()));
    else
        node->setAttribute(QLatin1String(name), text);
}
