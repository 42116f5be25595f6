#include "app/data/OverdueQuery.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/OverdueSelection.h"
#include "app/data/TarnwickTypes.h"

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

bool master_has_uses_fields()
{
    Dataset &master = DataModule1->MasterTable;
    if (master.isActive())
        return master.fieldIndex(QStringLiteral("MaxUses")) >= 0
            && master.fieldIndex(QStringLiteral("UsesSinceCalibration")) >= 0;
    Connection &connection = DataModule1->ADOConnection1;
    return !connection.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("MaxUses")).isEmpty()
        && !connection.realColumnName(QStringLiteral("gagemaster"), QStringLiteral("UsesSinceCalibration")).isEmpty();
}

}  // namespace

void build_overdue_query(bool odbc, bool byUses)
{
    bool withUses = false;
    if (byUses) {
        withUses = master_has_uses_fields();
        if (!withUses)
            message_box(QStringLiteral("Field UsesSinceCalibration, MaxUses not found"),
                        QStringLiteral("Turn off \"Overdue by Number of Uses\""), mkInformation);
    }
    const QString sql = overdue_query_text(odbc, TarnwickTypes::sql_dialect, current_overdue_horizon(), withUses);
    DataModule1->overdue_sql = sql;
    Dataset &overdue = DataModule1->OverDueTable;
    overdue.close();
    overdue.setSql(sql);
    overdue.open();
}
