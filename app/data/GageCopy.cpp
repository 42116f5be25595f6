/*
 * Copies the current gage row and every test point row the test point dataset holds into a new
 * gage inside one transaction. Pending edits are posted and both sets of values are read by
 * position before the transaction. The next suffix is asked for and any message shown first.
 * Inside the transaction the new gage row is posted, its key found and written into each copied
 * test point. On a database error both datasets are cancelled and read again, and the error is
 * raised on. The new key is also left in TarnwickTypes::remembered_gage_id.
 */
#include "app/data/GageCopy.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/SerialNumbers.h"
#include "app/data/SqlDialect.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"

#include <QVariantList>

namespace GageCopy {

namespace {

// The values of every field but the first (the key) of the current record, by position.
QVariantList values_after_key(Dataset &dataset)
{
    // The values are kept by position, so writing them back relies on the dataset's field order
    // being the same then: value i-1 goes to field i.
    QVariantList values;
    for (int i = 1; i < dataset.fieldCount(); ++i)
        values << dataset.field(i).value();
    return values;
}

QList<QVariantList> test_points_of_current_gage(Dataset &testPoints)
{
    QList<QVariantList> rows;
    if (!testPoints.isActive())
        return rows;
    // Reads every record the dataset holds at this point.
    Dataset::UpdateGuard guard(&testPoints, true);
    testPoints.first();
    for (int i = 0; i < testPoints.recordCount(); ++i, testPoints.next())
        rows << values_after_key(testPoints);
    return rows;
}

bool is_serial_or_suffix(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("GAGESN") || upper == QLatin1String("SUFFIX");
}

qint64 new_gage_key(TDataModule1 &dm)
{
    // An empty statement from the dialect means the key is read from the gage_id field of the row
    // just posted.
    const QString sql = SqlDialect::newGageKeySql(TarnwickTypes::sql_dialect);
    if (!sql.isEmpty())
        return dm.ADOConnection1.scalar(sql).toLongLong();
    return dm.MasterTable.fieldByName(QStringLiteral("gage_id")).asInteger();
}

void write_test_points(Dataset &testPoints, const QList<QVariantList> &rows, qint64 gageId)
{
    for (const QVariantList &values : rows) {
        testPoints.append();
        // A list shorter than the field count leaves the remaining fields unset; read-only fields
        // are never written.
        for (int i = 1; i < testPoints.fieldCount() && i - 1 < values.size(); ++i) {
            Field field = testPoints.field(i);
            if (field.isReadOnly())
                continue;
            // The copied gage_id is replaced by the new gage's key, matched without regard to
            // case.
            if (field.name().toUpper() == QLatin1String("GAGE_ID"))
                field.setAsInteger(gageId);
            else
                field.setValue(values.at(i - 1));
        }
        testPoints.post();
    }
}

}  // namespace

qint64 copy_to_new_gage(TDataModule1 &dm, const Options &options)
{
    Dataset &master = dm.MasterTable;
    // No open or non-empty gage table: 0, and nothing is written.
    if (!master.isActive() || master.isEmpty())
        return 0;
    if (master.isEditing())
        master.post();
    const QVariantList values = values_after_key(master);
    const QList<QVariantList> testPoints = test_points_of_current_gage(dm.TestPointsTable);
    const QString suffix = master.fieldByName(QStringLiteral("suffix")).asString();
    const QString serial = master.fieldByName(QStringLiteral("gagesn")).asString();
    // Without a suffix there is nothing to count up, so increment is false even when the option is
    // set.
    const bool increment = options.incrementSuffix && !suffix.isEmpty();
    // Asked and told before the transaction: a message left open over it would lock other programs out of the file.
    SerialNumbers::Suffix next;
    if (increment) {
        next = SerialNumbers::next_suffix(dm.ADOConnection1, serial, options.suffixDigits);
        if (next.status == SerialNumbers::Suffix::BadSuffix)
            message_box(QStringLiteral("Bad Suffix Number in ") + next.greatest, QString(), mkInformation);
    }

    // False on the first try, so only a retried try clears the rows a rolled-back try left behind.
    bool again = false;
    try {
        dm.ADOConnection1.runInTransaction([&] {
            // A try the server undid (a deadlock) leaves its new row behind in the datasets: drop it and begin again.
            if (again)
                for (Dataset *dataset : {&dm.TestPointsTable, &master}) {
                    if (dataset->isEditing())
                        dataset->cancel();
                    dataset->refresh();
                }
            again = true;
            master.append();
            for (int i = 1; i < master.fieldCount() && i - 1 < values.size(); ++i) {
                Field field = master.field(i);
                // Without incrementing, the serial number and suffix are not copied and the new
                // gage starts without them.
                if (!field.isReadOnly() && (increment || !is_serial_or_suffix(field.name())))
                    field.setValue(values.at(i - 1));
            }
            // On BadSuffix the copied suffix stays unchanged, and the copy still goes ahead after
            // the message.
            if (next.status == SerialNumbers::Suffix::Ok)
                master.fieldByName(QStringLiteral("suffix")).setAsString(next.suffix);
            // The new gage is always marked active, whatever the copied row held.
            set_bool_field(master, QStringLiteral("active"), true);
            master.post();
            TarnwickTypes::remembered_gage_id = int(new_gage_key(dm));
            write_test_points(dm.TestPointsTable, testPoints, TarnwickTypes::remembered_gage_id);
        });
    } catch (const DbError &) {
        for (Dataset *dataset : {&dm.TestPointsTable, &master}) {
            if (dataset->isEditing())
                dataset->cancel();
            // A failing refresh is swallowed so that the rethrow below reports the original error.
            try {
                dataset->refresh();   // what was read back before the rollback is gone again
            } catch (const DbError &) {
                // the connection is gone: the first error is the one to report
            }
        }
        throw;
    }
    // The key set by the last try, the one the transaction committed.
    return TarnwickTypes::remembered_gage_id;
}

}  // namespace GageCopy
