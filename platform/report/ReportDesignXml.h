#pragma once

#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QPair>
#include <QSet>

#include <memory>

// The designer's small edits of a template's XML tree: find named elements, add and remove elements with the
// file's indentation, write positions and the attributes a new object starts with.
namespace designxml {

// The element named `name` (Name attribute, without regard to case) anywhere under `root`.
XmlNode *findNamed(XmlNode *root, const QString &name);
// Every Name under `root`, in lower case.
QSet<QString> names(const XmlNode *root);
XmlNode *parentOf(XmlNode *root, const XmlNode *child);

std::unique_ptr<XmlNode> element(const QString &name, const QList<QPair<QString, QString>> &attributes);
// Appends after the parent's other elements, indented like them (`indent` when it has none; `closing` then goes
// before the parent's end tag).
void insertElement(XmlNode *parent, std::unique_ptr<XmlNode> child, const QString &indent, const QString &closing);
// Removes the child with the indentation before it; returns it.
std::unique_ptr<XmlNode> takeElement(XmlNode *parent, XmlNode *child);

// Numbers as the file writes them: up to two decimals, no trailing zeros; with a decimal comma when the file uses
// one (ReportTemplate::decimalComma()).
QString number(double value, bool decimalComma = false);
// Writes a number attribute unless it already holds that value (to two decimals), so a number the edit did not
// change stays as the file wrote it.
void setNumber(XmlNode *node, const QString &attribute, double value, bool decimalComma);
void setRect(XmlNode *node, const QRectF &rect, bool decimalComma);
// The attributes a new object of the kind starts with: the designer's font (Arial, 10 points), no frame.
void setDefaults(XmlNode *node, ObjectKind kind, const QString &text);

}  // namespace designxml
