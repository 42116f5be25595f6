/*
 * Turns the calibration editor's items into a new calibrationheader row and stores it together
 * with the test point results and the gage's new due date. record_calibration first dates the
 * calibration, then converts every item through header_values and convert_item before any write.
 * Inside runInTransaction it reads and locks the gage row, inserts the header, adds the results
 * and moves the due date. A refusal found there is thrown as Refusal so the work is undone, while
 * a DbError passes out to the caller.
 */
#include "app/data/CalibrationOperations.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/grid/DateText.h"
#include "platform/grid/InputRules.h"

#include <QSqlQuery>

namespace CalibrationOperations {

using DisplayedFields::FieldInfo;

namespace {

// The hint is upper-cased first, so calibrationDate and CalibrationDate both count as the date
// item.
bool is_date_item(const Item &item)
{
    return item.fieldName.toUpper() == QLatin1String("CALIBRATIONDATE");
}

// Returns a pointer into `fields`, usable only while that list lives unchanged; the first name
// matching without case wins.
const FieldInfo *find_field(const QList<FieldInfo> &fields, const QString &name)
{
    for (const FieldInfo &field : fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// A date is stored as midnight of that day: as the text Field::dateTimeText makes on SQLite, as a
// QDateTime on other back ends.
QVariant date_value(Connection &connection, const QDate &date)
{
    const QDateTime value(date, QTime(0, 0));
    return connection.isSqlite() ? QVariant(Field::dateTimeText(value)) : QVariant(value);
}

// A read of the gage row that holds it until the commit where the back end needs that for a consistent count.
QString locking_suffix(int dialect)
{
    return dialect == Connection::MySql || dialect == Connection::Oracle ? QStringLiteral(" FOR UPDATE") : QString();
}

// Outcome's status starts as Refused, so only the message needs filling in.
Outcome refused(const QString &title, const QString &body)
{
    Outcome outcome;
    outcome.title = title;
    outcome.body = body;
    return outcome;
}

// A refusal found inside the transaction: rolled back, then reported.
struct Refusal
{
    // A type of its own, so that catching it cannot swallow a DbError, which must still reach the
    // caller.
    Outcome outcome;
};

// The columns and values of the new header row, from the items; false with the refusal when an item is bad.
struct HeaderValues
{
    // columns and values stay parallel: entry i of one belongs to entry i of the other.
    QStringList columns;
    QVariantList values;
    void set(const QString &column, const QVariant &value)
    {
        // A column set twice keeps its first place and takes the later value. A second item on the
        // same column, or NumUses set in the transaction, therefore overwrites and never repeats a
        // column in the INSERT.
        const qsizetype at = columns.indexOf(column, 0);
        if (at >= 0) {
            values[at] = value;
            return;
        }
        columns << column;
        values << value;
    }
};

// Walks the items in order and stops at the first bad one, leaving its message in `refusal`. When
// no item gave the date column, the calibration date is added at the end, so the row always
// carries one where the table has that column.
bool header_values(Connection &connection, const Entry &entry, const QDate &calibrationDate, HeaderValues *header,
                   Outcome *refusal)
{
    for (const Item &item : entry.items) {
        // An empty real name means calibrationheader has no such column; that item is refused
        // before anything is written.
        const QString column = connection.realColumnName(QStringLiteral("calibrationheader"), item.fieldName);
        const FieldInfo *field = find_field(entry.headerFields, item.fieldName);
        if (column.isEmpty() || !field) {
            *refusal = refused(QStringLiteral("Field \"%1\" not found").arg(item.fieldName),
                               QStringLiteral(" in CalibrationHeader Table"));
            return false;
        }
        // The key and the gage are the save's own; an editor item never redirects the row.
        const QString upper = column.toUpper();
        if (upper == QLatin1String("CALIBRATION_ID") || upper == QLatin1String("GAGE_ID"))
            continue;
        // The date item left empty, or only showing a date, stores the date the due date is computed from.
        if (is_date_item(item) && (!item.entered || item.text.trimmed().isEmpty())) {
            header->set(column, date_value(connection, calibrationDate));
            continue;
        }
        QVariant value;
        QString why;
        if (!convert_item(connection, item, *field, &value, &why)) {
            *refusal = refused(why, QLatin1Char('"') + item.text + QLatin1Char('"'));
            return false;
        }
        header->set(column, value);
    }
    const QString dateColumn = connection.realColumnName(QStringLiteral("calibrationheader"),
                                                         QStringLiteral("calibrationdate"));
    // Compared without case, so a date the editor already supplied is not overwritten.
    if (!dateColumn.isEmpty() && !header->columns.contains(dateColumn, Qt::CaseInsensitive))
        header->set(dateColumn, date_value(connection, calibrationDate));
    return true;
}

qint64 insert_header(Connection &connection, const QVariant &gageId, const HeaderValues &header)
{
    // gage_id always comes first, from the save's own key, which is why header_values skips a
    // GAGE_ID item. Every value is bound to a ? mark; only quoted column names enter the statement
    // text.
    QStringList columns{connection.quoteIdentifier(QStringLiteral("gage_id"))};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{gageId};
    for (qsizetype i = 0; i < header.columns.size(); ++i) {
        columns << connection.quoteIdentifier(header.columns.at(i));
        marks << QStringLiteral("?");
        values << header.values.at(i);
    }
    QSqlQuery insert = connection.select(QStringLiteral("INSERT INTO calibrationheader (%1) VALUES (%2)")
                                             .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                         values);
    const QVariant key = connection.lastInsertId(insert);
    // A missing or non-positive key raises DbError. That undoes the transaction and reaches the
    // caller as an error, not a refusal.
    if (!key.isValid() || key.toLongLong() <= 0)
        throw DbError(QStringLiteral("The new calibration got no key from the database"));
    return key.toLongLong();
}

}  // namespace

// Each date item overwrites the result, so the last one counts. A text that reads as a date wins,
// then a date the user picked, then today. An item not entered always gives today, whatever it
// shows.
QDate calibration_date(const QList<Item> &items, const QDate &today)
{
    QDate date = today;
    for (const Item &item : items) {
        if (!is_date_item(item))
            continue;
        const QDate typed = item.entered ? DateText::read(item.text) : QDate();
        date = typed.isValid() ? typed : (item.entered && item.date.isValid() ? item.date : today);
    }
    return date;
}

QDate due_date_after(const QDate &date, int months)
{
    // A frequency of 0, also an empty one, leaves the due date on the calibration date; a negative
    // count moves it back.
    return months == 0 ? date : date.addMonths(months);   // QDate clamps the day to the target month's last
}

bool gage_is_active(Connection &connection, const QVariant &gageId)
{
    const QVariant active = connection.scalar(QStringLiteral("SELECT active FROM gagemaster WHERE gage_id = ?"),
                                              {gageId});
    return active.isValid() && Field::toBoolean(active);
}

bool convert_item(Connection &connection, const Item &item, const FieldInfo &field, QVariant *value, QString *why)
{
    const QString text = item.text.trimmed();
    // A text of only blanks clears every column except a Text one, which keeps the blanks as
    // typed; a truly empty text clears any column.
    if (item.text.isEmpty() || (text.isEmpty() && field.type != Field::Text)) {
        *value = QVariant();   // an empty text clears the column
        return true;
    }
    bool ok = true;
    switch (field.type) {
    case Field::Integer:   // what a grid cell of the field takes, too
        ok = InputRules::read(text, EditorRow::Integer, value);
        break;
    case Field::Float:
        ok = InputRules::read(text, EditorRow::Float, value);
        break;
    case Field::Boolean:
        *value = Field::toBoolean(text) ? -1 : 0;
        break;
    case Field::DateTime:
    case Field::Date: {
        const QDate date = DateText::read(text);
        ok = date.isValid();
        *value = field.type == Field::Date && !connection.isSqlite() ? QVariant(date) : date_value(connection, date);
        break;
    }
    case Field::Time: {
        const QTime time = Field::toTime(text);
        ok = time.isValid();
        *value = connection.isSqlite() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : QVariant(time);
        break;
    }
    default:
        // The limit counts the untrimmed text, since text columns keep their blanks; a size of 0
        // or less is never checked.
        if (field.size > 0 && item.text.size() > field.size) {
            *why = QStringLiteral("Error: String to big for field");
            return false;
        }
        *value = item.text;
        break;
    }
    // `why` is written only on failure; on success the caller's text is left as it was.
    if (!ok)
        *why = QStringLiteral("Error: Value not valid for field %1").arg(field.name);
    return ok;
}

Outcome record_calibration(Connection &connection, const Entry &entry)
{
    // A gage not yet saved has no key; this is refused before any item is converted.
    if (entry.gageId.isNull() || entry.gageId.toString().trimmed().isEmpty())
        return refused(QStringLiteral("Save Gage"), QStringLiteral("Need to save gage before recording a calibration"));
    Outcome outcome;
    outcome.calibrationDate = calibration_date(entry.items, entry.today);
    HeaderValues header;
    // Conversion runs before the transaction, so a bad item is refused with no statement sent.
    // header_values writes the message into outcome, whose status stays Refused.
    if (!header_values(connection, entry, outcome.calibrationDate, &header, &outcome))
        return outcome;

    // Both column lookups are made once, outside the transaction. A database without
    // UsesSinceCalibration neither reads nor resets the use count.
    const bool hasUses = !connection.realColumnName(QStringLiteral("gagemaster"),
                                                    QStringLiteral("UsesSinceCalibration")).isEmpty();
    const QString numUses = connection.realColumnName(QStringLiteral("calibrationheader"), QStringLiteral("NumUses"));
    // Everything is read and written again when the server undoes a try to break a deadlock.
    const Outcome prepared = outcome;
    const HeaderValues items = header;
    try {
        connection.runInTransaction([&] {
            // Restoring from the copies drops what an earlier run of the lambda set, such as
            // NumUses or calibrationId.
            outcome = prepared;
            header = items;
            // The gage's row is locked first, as the commands over many gages lock theirs, so a save and such a
            // command over the same gage wait for each other in one order.
            QSqlQuery gage = connection.select(
                QStringLiteral("SELECT frequency%1 FROM gagemaster WHERE gage_id = ?%2")
                    .arg(hasUses ? QStringLiteral(", UsesSinceCalibration") : QString(),
                         locking_suffix(connection.dialect())),
                {entry.gageId});
            if (!gage.next())
                throw Refusal{refused(QStringLiteral("Gage not found"),
                                      QStringLiteral("The gage was deleted by another user; nothing was saved"))};
            // A frequency of 6 puts the due date six months after the calibration date.
            const int frequency = gage.value(0).toInt();   // empty counts as 0
            const QVariant uses = hasUses ? gage.value(1) : QVariant();
            // Releases the read's result before the writes that follow on the same connection.
            gage.finish();
            if (entry.activate)
                connection.exec(QStringLiteral("UPDATE gagemaster SET active = -1 WHERE gage_id = ?"), {entry.gageId});
            if (hasUses && !numUses.isEmpty())
                header.set(numUses, uses.isNull() ? QVariant(0) : QVariant(uses.toLongLong()));
            outcome.calibrationId = insert_header(connection, entry.gageId, header);
            // The results join the same transaction, so a failure there also undoes the header row
            // and the activation.
            TestPoints::add_test_point_results(connection, outcome.calibrationId, entry.results);
            outcome.dueDate = due_date_after(outcome.calibrationDate, frequency);
            // The due date is computed from the frequency read under the lock, and the use count
            // is reset to 0 in the same statement.
            connection.exec(QStringLiteral("UPDATE gagemaster SET duedate = ?%1 WHERE gage_id = ?")
                                .arg(hasUses ? QStringLiteral(", UsesSinceCalibration = 0") : QString()),
                            {date_value(connection, outcome.dueDate), entry.gageId});
        });
    } catch (const Refusal &refusal) {
        return refusal.outcome;   // rolled back
    }
    // Saved is set only once runInTransaction has returned; a DbError from inside skips this and
    // passes on to the caller.
    outcome.status = Outcome::Saved;
    return outcome;
}

}  // namespace CalibrationOperations
