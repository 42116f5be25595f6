#pragma once

#include "platform/grid/EditorRow.h"

#include <QString>
#include <QVariant>

class QLineEdit;

// What may be typed into a field of a given kind, the same in a record editor's row and in a grid cell: whole
// numbers for Integer, the locale's numbers for Float, a date DateText reads for Date. Other kinds take any text.
namespace InputRules {

// Keeps keys a field of that kind cannot take out of the edit.
void apply(QLineEdit *edit, EditorRow::Kind kind);

// The value a typed text stands for: a whole number, a number, a date; null for an empty text (it clears the
// field). False, with the value untouched, when the text is no value of that kind.
bool read(const QString &text, EditorRow::Kind kind, QVariant *value);

// The kind of editor for a field's values given as a QMetaType id (integers, floating point, dates and date-times);
// Text for any other.
EditorRow::Kind kind_of_type(int metaTypeId);

}  // namespace InputRules
