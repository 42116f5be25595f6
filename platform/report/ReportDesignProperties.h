#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ReportDesignDocument;
struct XmlNode;

// The properties the designer's table shows for the report page, a band or an object of each kind, how each is
// read from the file and how a new value is written. A value is written to every selected item of the same sort,
// as one undo step, and only to the attribute the row names: the rest of the element stays as it was.
struct DesignProperty
{
    enum Editor {
        Text, Number, Flag, Choice, Color, Bit, FontSize, ObjectText, DataSet, BandHeight, Orientation, Name
    };
    QString label;        // "Left", "Font size"
    QString attribute;    // "Left", "Font.Height"
    Editor editor = Text;
    QStringList choices{};  // as shown
    QStringList values{};   // as written, in the order of `choices`
    QString fallback{};     // the file's meaning of a missing attribute
    int bit = 0;          // Bit: the flag of the row
    bool onRoot = false;  // an attribute of the report itself
};

// The rows for one item (a band's or an object's name; the page's name or empty for the page and report).
QList<DesignProperty> design_properties(const ReportDesignDocument &document, const QString &name);
// The value shown: a string (Text, Name, ObjectText, DataSet, Color "#rrggbb" or empty for none), a double
// (Number, FontSize in points, BandHeight), a bool (Flag, Bit) or the index of the choice (Choice, Orientation;
// -1 for a value that is not among the choices).
QVariant design_property_value(const ReportDesignDocument &document, const QString &name, const DesignProperty &property);
// False (nothing changed, `error` says why) for a value the file cannot take: a name in use or not a name, a colour
// that is none.
bool set_design_property(ReportDesignDocument &document, const QStringList &names, const DesignProperty &property,
                         const QVariant &value, QString *error = nullptr);
