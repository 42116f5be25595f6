#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A small XML tree that keeps what a template file holds: elements with their attributes in file order, text
// (whitespace too), comments, CDATA and processing instructions. Written back, an untouched tree gives the same
// elements, attributes and text as were read, so parts of a template the report engine does not understand survive
// a save as they were.
//
// Files from elsewhere may nest elements to any depth: reading, writing and freeing a tree never recurse, so a
// deep file cannot exhaust the stack, and a file nesting deeper than XmlNestingLimit is refused, as no template
// comes near it (report, page, band, object and the parts of an object).
struct XmlNode
{
    enum class Type { Element, Text, CData, Comment, Instruction };

    XmlNode() = default;
    ~XmlNode();
    XmlNode(const XmlNode &) = delete;
    XmlNode &operator=(const XmlNode &) = delete;

    Type type = Type::Element;
    QString name;   // element name; target of an instruction
    QList<QPair<QString, QString>> attributes;
    QString text;   // text, CDATA, comment or instruction data
    std::vector<std::unique_ptr<XmlNode>> children;

    bool hasAttribute(const QString &attributeName) const;
    QString attribute(const QString &attributeName, const QString &fallback = QString()) const;
    // Replaces the value in place, or appends the attribute when missing.
    void setAttribute(const QString &attributeName, const QString &value);
    // The child elements, in file order.
    QList<XmlNode *> elements() const;
};

// Visits every element under and including `root`, without recursion, until `visit` returns true; returns whether
// it did.
bool xml_find_element(const XmlNode *root, const std::function<bool(const XmlNode *)> &visit);

constexpr int XmlNestingLimit = 256;

class XmlDocument
{
public:
    // False with a message naming the line for a file that is no well-formed XML or nests too deep.
    bool parse(const QByteArray &bytes, QString *error);
    QByteArray write() const;
    XmlNode *root() const { return root_.get(); }
    void setRoot(std::unique_ptr<XmlNode> root) { root_ = std::move(root); }

private:
    std::unique_ptr<XmlNode> root_;
    std::vector<std::unique_ptr<XmlNode>> prolog_;   // comments and instructions before the root element
};
