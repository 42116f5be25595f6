#pragma once

struct ReportObject;
struct XmlNode;
class QString;

// Reads one object element of a band into the model: text, line, shape, picture, check box and barcode objects.
// False for an element of another kind (the caller lists it as not renderable).
bool read_report_object(XmlNode *node, ReportObject *object);

// Writes a text object's text into the attribute its file keeps it in.
void write_report_object_text(XmlNode *node, const QString &text);
