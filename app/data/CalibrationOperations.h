#pragma once

#include "app/data/DisplayedFields.h"
#include "app/data/TestPoints.h"
#include "platform/grid/EditorRow.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class Connection;

// Recording one calibration: the new calibrationheader row with the editor's values, the results of the test
// point grid, and the gage's new due date and use count, all in one transaction — all of it is stored or none of
// it. Every value is converted and checked before anything is written. The gage's due date and use count change
// in SQL by the gage's key, computed from the values read inside the same transaction, never from a copy of the
// record read earlier, so a calibration cannot undo what another user changed meanwhile.
namespace CalibrationOperations {

// One item of the calibration editor as the save reads it.
struct Item
{
    QString fieldName;       // the item's hint: a column of calibrationheader
    EditorRow::Kind kind = EditorRow::Text;
    QString text;            // as typed or chosen; empty clears the column
    QDate date;              // date items: the date the user picked (kept when the text was erased afterwards)
    // The user typed or picked the value since the editor was last filled or cleared. A date item only showing a
    // date (a past calibration's, or today's) is not the user's entry: the calibration is dated today.
    bool entered = true;
};

struct Entry
{
    QVariant gageId;
    QList<Item> items;
    QList<TestPoints::Row> results;
    QDate today;                                   // the date without a date item
    QList<DisplayedFields::FieldInfo> headerFields;   // the columns of calibrationheader
    bool activate = false;                         // set the gage active in the same transaction
};

struct Outcome
{
    enum Status { Saved, Refused };
    Status status = Refused;
    QString title;      // why it was refused, as the message box shows it
    QString body;
    qint64 calibrationId = 0;
    QDate calibrationDate;
    QDate dueDate;
};

// The calibration date of the editor: the date the user entered in the last item named CALIBRATIONDATE (its text
// when that is a date, else the date picked), or `today` when there is none or the item's date was only shown.
QDate calibration_date(const QList<Item> &items, const QDate &today);

// `date` moved on by `months` calendar months; a day the target month lacks becomes its last day.
QDate due_date_after(const QDate &date, int months);

// Whether the gage is stored as active (read now, by its key). Raises DbError; false for a gage that is gone.
bool gage_is_active(Connection &connection, const QVariant &gageId);

// Converts a text of the editor for a column of the kind; false with `why` when it does not convert.
bool convert_item(Connection &connection, const Item &item, const DisplayedFields::FieldInfo &field, QVariant *value,
                  QString *why);

// Records the calibration. Refuses (nothing written) a gage without a key, a gage no longer stored, an item whose
// field calibrationheader lacks, a text longer than its column, a value that does not convert, and a gage changed
// by another user during the save. A database error rolls everything back and raises DbError.
Outcome record_calibration(Connection &connection, const Entry &entry);

}  // namespace CalibrationOperations
