#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row of a record editor or inspector bar: a caption, the field it stands for and the kind of editor that
// edits its value. The row knows nothing about where the value goes; the editor holds the value as text (what the
// user typed or chose), plus a date for date rows. Record editors and the inspector bar share this description, so
// any page that builds rows from its displayed-field settings builds the same list.
struct EditorRow
{
    enum Kind {
        Text,       // free text, at most maxLength characters when maxLength > 0
        Integer,    // whole numbers only
        Float,      // numbers with a fraction, in the locale's format
        Boolean,    // a check box; its text is "True" or "False" (empty when never set)
        Date,       // a date in the locale's short format, or empty
        Memo,       // long text: shown on one line, edited in a memo dialog through the row's button
        Values,     // an editable combo offering `values`; other text may be typed too
        ImageCombo  // a drop-down of images (status icons): `values` hold the numbers, `descriptions` the texts
    };

    QString caption;
    QString fieldName;   // the field the row writes to (the item's hint)
    Kind kind = Text;
    QStringList values;         // Values: the choices; ImageCombo: the numbers as text
    QStringList descriptions;   // ImageCombo: one per value
    QList<QVariant> icons;      // ImageCombo: one QIcon per value (may be empty)
    int maxLength = 0;          // Text: 0 means unlimited
    bool readOnly = false;
};

using EditorRows = QList<EditorRow>;
