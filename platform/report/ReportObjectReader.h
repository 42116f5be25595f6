#pragma once

struct ReportObject;
struct XmlNode;
class QString;

// Reads one object element of a band into the model: text, line, shape, picture, check box and barcode objects.
// False for an element of another kind (the caller lists it as not renderable).
bool read_report_object(XmlNode *node, ReportObject *object);

// A number attribute kept within [low, high]; `fallback` when missing or not a finite number. Files from elsewhere
// may hold anything: a huge or negative size must not overflow the layout.
double report_number(const XmlNode *node, const char *name, double fallback, double low, double high);
// A "True"/"False" attribute; `fallback` when missing.
bool report_flag(const XmlNode *node, const char *name, bool fallback);

// Writes a text object's text into the attribute its file keeps it in.
void write_report_object_text(XmlNode *node, const QString &text);
