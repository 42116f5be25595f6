#pragma once

#include "platform/db/Field.h"
#include "platform/grid/EditorRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

// The displayed-field settings (`gagecolumns` for the gage grids and editors, `calibrationcolumns` for the
// calibration history and editor): which fields show, with which caption, with which drop-down values. Read once
// into plain rows, then turned into editor rows and grid-column set-ups by pure functions, so the Calibration page
// and the Edit Gage page build their editors the same way and the rules are testable without windows.
namespace DisplayedFields {

struct Setting
{
    QString fieldName;
    QString heading;
    QStringList listItems;   // the lines of ListItems; empty when the column is missing or empty
};

// The field a row or column is about, as its dataset describes it.
struct FieldInfo
{
    QString name;
    Field::Type type = Field::Unknown;
    int size = 0;   // declared text length, 0 when none
};

// The text cut at every separator, each part trimmed of blanks and control characters at both ends. An empty text
// gives one empty part; a text ending with the separator gives an empty last part. At most 10 parts: a longer text
// keeps its first ten parts.
QStringList split_text(const QString &text, QChar separator = QLatin1Char(','));

// Every row of a settings table in its current order, listItems read only when the table has that column.
QList<Setting> read_settings(Dataset &settings);
// The fields of a dataset.
QList<FieldInfo> fields_of(Dataset &dataset);

// A long-text field: text without a declared length, or longer than 255 characters.
bool is_memo_field(const FieldInfo &field);

// The editor kind of a field by its type: integer, boolean, float, date-time as such, memo texts a memo row, any
// other type text. Drop-down values turn any kind but boolean into a drop-down list.
EditorRow::Kind editor_kind(const FieldInfo &field, bool hasListItems);

// One editor row per setting whose field exists among `fields` (without regard to case), in settings order. For
// a setting whose field is missing `missing(fieldName)` is called and no row is made. Text rows carry the field's
// length as their limit.
EditorRows build_editor_rows(const QList<Setting> &settings, const QList<FieldInfo> &fields,
                             const std::function<void(const QString &fieldName)> &missing = {});

// What one grid column gets from the settings.
struct ColumnSetup
{
    bool found = false;      // a settings row names the field: the caption is its heading
    QString caption;
    bool memoEditor = false;  // a long-text field whose name holds MEMO or HYPERLINK
    QStringList listItems;    // not empty: a drop-down list (it replaces the memo editor)
};
ColumnSetup column_setup(const FieldInfo &field, const QList<Setting> &settings);

// The caption for people of a calibration table's own field (the key, the gage, the date, the use count) whose
// settings row is missing: the heading the ready-made settings give it; empty for any other field, which keeps the
// name it was given.
QString calibration_field_caption(const QString &fieldName);

// A status column of a gage grid: the name holds _ICON or is CHECKEDOUT (without regard to case).
bool is_status_column(const QString &fieldName);

// One entry of the status drop-down: status number, description (the second part of the caption).
struct StatusItem
{
    int number = -1;   // -1: the empty first item
    QString description;
};
// The items of a status editor from the status list's captions ("<number>, <description>, <icon file>"): first an
// empty item, then one per caption that holds a comma, numbered by its place in the list.
QList<StatusItem> status_items(const QStringList &statusCaptions);

}  // namespace DisplayedFields
