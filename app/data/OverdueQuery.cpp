#include "app/data/OverdueQuery.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/OverdueSelection.h"
#include "app/data/TarnwickTypes.h"

int overdue_rows_before_paint = 400;

void compute_overdue_horizon(int radio)
{
    TarnwickTypes::overdue_horizon = overdue_horizon_for(radio, QDate::currentDate());
}

QDate current_overdue_horizon()
{
    const QDate &date = TarnwickTypes::overdue_horizon;
    return date.isValid() ? date : overdue_horizon_for(ohOneDay, QDate::currentDate());
}

namespace {

bool master_has_uses_fields(TDataModule1 &dm)
{
    Dataset &master = dm.MasterTable;
    if (master.isActive())
        return master.fieldIndex(QStringLiteral("MaxUses")) >= 0
            && master.fieldIndex(QStringLiteral("UsesSinceCalibration")) >= 0;
    Connection &connection = dm.ADOConnection1;
    return !connection.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("MaxUses")).isEmpty()
        && !connection.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("UsesSinceCalibration")).isEmpty();
}

}  // namespace

void build_overdue_query(bool odbc, bool byUses)
{
    build_overdue_query(*DataModule1, odbc, byUses);
}

void build_overdue_query(TDataModule1 &dm, bool odbc, bool byUses)
{
    bool withUses = false;
    if (byUses) {
        withUses = master_has_uses_fields(dm);
        if (!withUses)
            message_box(QStringLiteral("Field UsesSinceCalibration, MaxUses not found"),
                        QStringLiteral("Turn off \"Overdue by Number of Uses\""), mkInformation);
    }
    const QString sql = overdue_statement(odbc, TarnwickTypes::sql_dialect, current_overdue_horizon(), withUses);
    Dataset &overdue = dm.OverDueTable;
    overdue.close();
    overdue.setSql(sql);
    // The window's start shows the first rows before the rest is read (TDataModule1::ensure_loaded reads it). Later
    // (the other pages' gages still to be read after a failed read) the rows are read whole: no read stays open.
    if (dm.page_data_deferred() && !TarnwickTypes::startup_done)
        overdue.setFirstRead(overdue_rows_before_paint);
    overdue.open();
}
