/*
 * Edits a template's XML tree while keeping its layout: whitespace-only text nodes between
 * elements are treated as indentation, copied for an inserted element and removed with a taken
 * one. findNamed and parentOf walk the tree with an explicit stack. Numbers are written to at most
 * two decimals with the file's separator, and setNumber leaves an attribute alone when its value
 * is unchanged so untouched text stays as the file wrote it. setDefaults fills in the attributes a
 * newly created object starts with.
 */
#include "platform/report/ReportDesignXml.h"

#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportObjectReader.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace designxml {

namespace {

bool isIndentation(const XmlNode &node)
{
    // insertElement and takeElement rely on this test to tell layout whitespace from real text
    // content.
    return node.type == XmlNode::Type::Text && node.text.trimmed().isEmpty();
}

std::unique_ptr<XmlNode> textNode(const QString &text)
{
    auto node = std::make_unique<XmlNode>();
    node->type = XmlNode::Type::Text;
    node->text = text;
    return node;
}

}  // namespace

// The walks below keep their own stack: a template may nest elements deeper than the call stack reaches.
XmlNode *findNamed(XmlNode *root, const QString &name)
{
    std::vector<XmlNode *> pending{root};
    while (!pending.empty()) {
        XmlNode *node = pending.back();
        pending.pop_back();
        // Null entries and non-element nodes are skipped; the first element whose Name matches in
        // document order wins.
        if (!node || node->type != XmlNode::Type::Element)
            continue;
        if (node->attribute(QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0)
            return node;
        // Children pushed last to first, so they are visited in file order.
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
    return nullptr;
}

QSet<QString> names(const XmlNode *root)
{
    QSet<QString> result;
    xml_find_element(root, [&result](const XmlNode *node) {
        if (node->hasAttribute(QStringLiteral("Name")))
            result.insert(node->attribute(QStringLiteral("Name")).toLower());
        return false;
    });
    return result;
}

XmlNode *parentOf(XmlNode *root, const XmlNode *child)
{
    std::vector<XmlNode *> pending{root};
    while (!pending.empty()) {
        XmlNode *node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        // Each child is compared before any is descended into; root itself, or a node not under
        // root, gives null.
        for (const auto &c : node->children) {
            if (c.get() == child)
                return node;
            pending.push_back(c.get());
        }
    }
    return nullptr;
}

std::unique_ptr<XmlNode> element(const QString &name, const QList<QPair<QString, QString>> &attributes)
{
    auto node = std::make_unique<XmlNode>();
    node->name = name;
    node->attributes = attributes;
    return node;
}

void insertElement(XmlNode *parent, std::unique_ptr<XmlNode> child, const QString &indent, const QString &closing)
{
    auto &kids = parent->children;
    QString before = indent;
    // The whitespace before the last element that has some becomes the new element's indentation;
    // with none, `indent` is used.
    for (size_t i = 1; i < kids.size(); ++i)
        if (kids[i]->type == XmlNode::Type::Element && isIndentation(*kids[i - 1]))
            before = kids[i - 1]->text;
    size_t at = kids.size();
    // A trailing whitespace node is the text before the parent's end tag, so the element goes
    // before it; otherwise `closing` is appended to take that place.
    if (at > 0 && isIndentation(*kids.back()))
        --at;
    else
        kids.push_back(textNode(closing));
    // Both inserts use the same index, so the indentation lands before the child: [ws, A, ws]
    // becomes [ws, A, before, child, ws], and an empty parent becomes [indent, child, closing].
    kids.insert(kids.begin() + qsizetype(at), std::move(child));
    kids.insert(kids.begin() + qsizetype(at), textNode(before));
}

std::unique_ptr<XmlNode> takeElement(XmlNode *parent, XmlNode *child)
{
    auto &kids = parent->children;
    for (size_t i = 0; i < kids.size(); ++i) {
        if (kids[i].get() != child)
            continue;
        std::unique_ptr<XmlNode> taken = std::move(kids[i]);
        kids.erase(kids.begin() + qsizetype(i));
        // After the erase, kids[i - 1] is the node that preceded the child; dropping its
        // indentation too leaves no blank line behind.
        if (i > 0 && isIndentation(*kids[i - 1]))
            kids.erase(kids.begin() + qsizetype(i - 1));
        return taken;
    }
    // Null when `child` is not a direct child of `parent`.
    return nullptr;
}

QString number(double value, bool decimalComma)
{
    // Rounded to hundredths; a zero result, negative zero included, is written as "0" rather than
    // "-0".
    const double rounded = std::round(value * 100) / 100;
    // Trailing zeros and a bare point are removed: 12.50 → "12.5", 3.00 → "3", 100.00 → "100".
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    if (decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

void setNumber(XmlNode *node, const QString &attribute, double value, bool decimalComma)
{
    bool ok = false;
    const double old = report_parse_number(node->attribute(attribute), &ok);
    // A stored value within half a hundredth counts as unchanged, so "12,5" in the file survives a
    // move that rounds to 12.5.
    if (ok && node->hasAttribute(attribute) && std::abs(old - value) < 0.005)
        return;
    node->setAttribute(attribute, number(value, decimalComma));
}

void setRect(XmlNode *node, const QRectF &rect, bool decimalComma)
{
    setNumber(node, QStringLiteral("Left"), rect.left(), decimalComma);
    setNumber(node, QStringLiteral("Top"), rect.top(), decimalComma);
    setNumber(node, QStringLiteral("Width"), rect.width(), decimalComma);
    setNumber(node, QStringLiteral("Height"), rect.height(), decimalComma);
}

void setDefaults(XmlNode *node, ObjectKind kind, const QString &text)
{
    auto set = [node](const char *name, const QString &value) { node->setAttribute(QLatin1String(name), value); };
    // The first switch gives memos and barcodes the same font attributes; the second adds each
    // kind's own.
    switch (kind) {
    case ObjectKind::Memo:
    case ObjectKind::Barcode:
        set("Font.Charset", QStringLiteral("1"));
        set("Font.Color", QStringLiteral("0"));
        set("Font.Height", QString::number(ReportDesignDocument::DefaultFontHeight));
        set("Font.Name", ReportDesignDocument::defaultFontName());
        set("Font.Style", QStringLiteral("0"));
        break;
    default: break;
    }
    switch (kind) {
    case ObjectKind::Memo:
        set("Frame.Typ", QStringLiteral("0"));
        set("HAlign", QStringLiteral("haLeft"));
        set("VAlign", QStringLiteral("vaCenter"));
        set("GapX", QStringLiteral("3"));
        // A memo's text is written through write_report_object_text rather than as a plain
        // attribute.
        write_report_object_text(node, text);
        break;
    case ObjectKind::Line: set("Frame.Typ", QStringLiteral("4")); set("Frame.Width", QStringLiteral("1")); break;
    case ObjectKind::Shape: set("Shape", QStringLiteral("skRectangle")); break;
    case ObjectKind::Picture: set("KeepAspectRatio", QStringLiteral("True")); set("Center", QStringLiteral("True")); break;
    case ObjectKind::CheckBox: set("CheckStyle", QStringLiteral("csCross")); set("Checked", QStringLiteral("True")); break;
    case ObjectKind::Barcode:
        set("BarType", QStringLiteral("bcCode128"));
        set("ShowText", QStringLiteral("True"));
        set("Text", text.isEmpty() ? QStringLiteral("12345678") : text);
        break;
    }
}

}  // namespace designxml
