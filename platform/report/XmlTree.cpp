/*
 * Reads XML bytes into an XmlNode tree and writes the tree back, with attribute lookups and an
 * element search on top. Parsing, writing, searching and freeing all walk the tree with explicit
 * stacks, so no step recurses however deep the file nests. XmlDocument owns the root element and
 * the comments and instructions read before it; parse() replaces both, and a failed parse leaves
 * no root. Outside the root element, text is never kept, and nothing that comes after the root
 * closes is kept.
 */
#include "platform/report/XmlTree.h"

#include <QStringConverter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The children are taken out before they are freed, so each node dies without children of its own to free.
XmlNode::~XmlNode()
{
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    while (!pending.empty()) {
        // Each popped node's children move into `pending` before the node is freed at the end of
        // this iteration, so its own destructor finds no children and does no work.
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

// Linear search in file order; with a duplicated name, the first match wins here and in
// attribute() and setAttribute().
bool XmlNode::hasAttribute(const QString &attributeName) const
{
    for (const auto &a : attributes)
        if (a.first == attributeName)
            return true;
    return false;
}

QString XmlNode::attribute(const QString &attributeName, const QString &fallback) const
{
    for (const auto &a : attributes)
        if (a.first == attributeName)
            return a.second;
    return fallback;
}

void XmlNode::setAttribute(const QString &attributeName, const QString &value)
{
    for (auto &a : attributes)
        if (a.first == attributeName) {
            a.second = value;
            return;
        }
    // Appended last, so a new attribute is written after the ones read from the file.
    attributes.append({attributeName, value});
}

// Text, CDATA, comment and instruction children are skipped.
QList<XmlNode *> XmlNode::elements() const
{
    QList<XmlNode *> result;
    for (const auto &child : children)
        if (child->type == Type::Element)
            result.append(child.get());
    return result;
}

namespace {

std::unique_ptr<XmlNode> leaf(XmlNode::Type type, const QString &name, const QString &text)
{
    auto node = std::make_unique<XmlNode>();
    node->type = type;
    node->name = name;
    node->text = text;
    return node;
}

void writeLeaf(QXmlStreamWriter &out, const XmlNode &node)
{
    switch (node.type) {
    case XmlNode::Type::Text: out.writeCharacters(node.text); return;
    case XmlNode::Type::CData: out.writeCDATA(node.text); return;
    case XmlNode::Type::Comment: out.writeComment(node.text); return;
    case XmlNode::Type::Instruction: out.writeProcessingInstruction(node.name, node.text); return;
    // Elements are written by writeNode, which opens and closes them around their children.
    case XmlNode::Type::Element: return;
    }
}

// Depth first with a stack of open elements and the next child of each, in file order.
void writeNode(QXmlStreamWriter &out, const XmlNode &top)
{
    if (top.type != XmlNode::Type::Element) {
        writeLeaf(out, top);
        return;
    }
    // Each entry is an element still open and the index of its next child to write.
    std::vector<std::pair<const XmlNode *, size_t>> open;
    auto start = [&](const XmlNode &node) {
        out.writeStartElement(node.name);
        for (const auto &a : node.attributes)
            out.writeAttribute(a.first, a.second);
        open.emplace_back(&node, 0);
    };
    start(top);
    while (!open.empty()) {
        auto &[node, next] = open.back();
        // All children written: close the element and resume its parent where it left off.
        if (next == node->children.size()) {
            out.writeEndElement();
            open.pop_back();
            continue;
        }
        // The index advances before start() runs, because start() can grow `open` and leave `next`
        // dangling.
        const XmlNode &child = *node->children[next++];
        if (child.type == XmlNode::Type::Element)
            start(child);   // may move `open`: `node` and `next` are not used after this
        else
            writeLeaf(out, child);
    }
}

}  // namespace

bool XmlDocument::parse(const QByteArray &bytes, QString *error)
{
    QXmlStreamReader in(bytes);
    // Cleared first, so nothing from an earlier parse survives a failure.
    root_.reset();
    prolog_.clear();
    // Elements started and not yet ended; the tree under `root_` owns them.
    std::vector<XmlNode *> open;
    auto add = [&](std::unique_ptr<XmlNode> node) {
        if (!open.empty())
            open.back()->children.push_back(std::move(node));
        else if (!root_ && node->type != XmlNode::Type::Text)
            prolog_.push_back(std::move(node));
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartDocument: {
            // A declared encoding Qt cannot read leaves names unreadable: refuse it rather than lose the names.
            const QString encoding = in.documentEncoding().toString();
            // encodingForName() yields nothing for a name Qt cannot decode, and that case is
            // refused.
            if (!encoding.isEmpty() && !QStringConverter::encodingForName(encoding.toLatin1().constData()))
                in.raiseError(QStringLiteral("the encoding %1 is not supported").arg(encoding));
            break;
        }
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->name = in.qualifiedName().toString();
            for (const auto &a : in.attributes())
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            if (node->name.isEmpty())
                in.raiseError(QStringLiteral("an element without a name"));
            // raiseError() makes atEnd() true, so the loop stops after this element; the node is
            // still linked below and freed with `root_`. With XmlNestingLimit 256, the element
            // that would be the 257th open one is refused.
            if (open.size() >= size_t(XmlNestingLimit))
                in.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(XmlNestingLimit));
            XmlNode *raw = node.get();
            if (open.empty())
                root_ = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        // The reader reports a mismatched end tag as an error, so this pop always matches an
        // earlier push.
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements arrives here too and is kept as a text node, so
            // indentation survives a save.
            add(leaf(in.isCDATA() ? XmlNode::Type::CData : XmlNode::Type::Text, {}, in.text().toString()));
            break;
        case QXmlStreamReader::Comment: add(leaf(XmlNode::Type::Comment, {}, in.text().toString())); break;
        case QXmlStreamReader::ProcessingInstruction:
            add(leaf(XmlNode::Type::Instruction, in.processingInstructionTarget().toString(),
                     in.processingInstructionData().toString()));
            break;
        // A DTD, entity references and the document's end are ignored and never written back.
        default: break;
        }
    }
    // Both failures drop the root, so root() returns null afterwards.
    if (in.hasError() || !root_) {
        if (error)
            *error = in.hasError() ? QStringLiteral("line %1: %2").arg(in.lineNumber()).arg(in.errorString())
                                   : QStringLiteral("no root element");
        root_.reset();
        return false;
    }
    return true;
}

QByteArray XmlDocument::write() const
{
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    // A declaration of the writer's own replaces the file's, followed by the prolog and the root.
    out.writeStartDocument();
    for (const auto &node : prolog_)
        writeNode(out, *node);
    if (root_)
        writeNode(out, *root_);
    out.writeEndDocument();
    return bytes;
}

bool xml_find_element(const XmlNode *root, const std::function<bool(const XmlNode *)> &visit)
{
    // A null root is skipped and the call returns false.
    std::vector<const XmlNode *> pending{root};
    while (!pending.empty()) {
        const XmlNode *node = pending.back();
        pending.pop_back();
        if (!node || node->type != XmlNode::Type::Element)
            continue;
        if (visit(node))
            return true;
        // Children come off the stack in reverse, so an element's siblings are visited from last
        // to first, each before its own descendants.
        for (const auto &child : node->children)
            pending.push_back(child.get());
    }
    return false;
}
