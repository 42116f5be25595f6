/*
 * Validators and parsing that turn typed text into typed values for record editor rows and grid
 * cells. apply limits keystrokes up front, read does the final conversion, and kind_of_type picks
 * the kind from a field's meta type.
 */
#include "platform/grid/InputRules.h"

#include "platform/grid/DateText.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace InputRules {

void apply(QLineEdit *edit, EditorRow::Kind kind)
{
    // The pattern also lets a lone sign or an empty text through, such as "-", which read then
    // refuses.
    if (kind == EditorRow::Integer)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[-+]?\\d*$")), edit));
    else if (kind == EditorRow::Float)
        edit->setValidator(new QDoubleValidator(edit));
}

bool read(const QString &typed, EditorRow::Kind kind, QVariant *value)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    switch (kind) {
    case EditorRow::Integer: {
        // The locale's form is tried first, then the C form, so a number typed either way is
        // accepted.
        qlonglong number = QLocale().toLongLong(text, &ok);
        if (!ok)
            number = text.toLongLong(&ok);
        if (ok)
            *value = number;
        return ok;
    }
    case EditorRow::Float: {
        double number = QLocale().toDouble(text, &ok);
        if (!ok)
            number = text.toDouble(&ok);
        if (ok)
            *value = number;
        return ok;
    }
    case EditorRow::Date: {
        const QDate date = DateText::read(text);
        if (date.isValid())
            *value = date;
        return date.isValid();
    }
    // Text and every other kind keep the text as typed, surrounding spaces included.
    default:
        *value = typed;
        return true;
    }
}

EditorRow::Kind kind_of_type(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return EditorRow::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return EditorRow::Float;
    case QMetaType::QDate: case QMetaType::QDateTime:
        return EditorRow::Date;
    default:
        return EditorRow::Text;
    }
}

}  // namespace InputRules
