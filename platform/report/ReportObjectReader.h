#pragma once

#include <QList>

struct ReportObject;
struct XmlNode;
class QString;

// Reads one object element of a band into the model: text, line, shape, picture, check box and barcode objects.
// False for an element of another kind (the caller lists it as not renderable). `fontParents` are the elements
// around it, nearest first (its band, then the page): an object with ParentFont="True", or with no font of its
// own, prints in theirs.
bool read_report_object(XmlNode *node, ReportObject *object, const QList<const XmlNode *> &fontParents = {});

// A number as the designer writes it in its Windows locale: "18,89765" as well as "18.89765".
double report_parse_number(const QString &text, bool *ok = nullptr);
// True when a number is written with a decimal comma ("302,3624").
bool report_has_decimal_comma(const QString &text);
// True when the file's positions and sizes use the decimal comma; changed numbers are written in that form.
bool report_uses_decimal_comma(const XmlNode *root);

// A number attribute kept within [low, high]; `fallback` when missing or not a finite number. Files from elsewhere
// may hold anything: a huge or negative size must not overflow the layout.
double report_number(const XmlNode *node, const char *name, double fallback, double low, double high);
// A "True"/"False" attribute; `fallback` when missing.
bool report_flag(const XmlNode *node, const char *name, bool fallback);

// Writes a text object's text into the attribute its file keeps it in.
void write_report_object_text(XmlNode *node, const QString &text);
