/*
 * Gives the two displayed-field grids their editors: a FieldName drop-down listing a dataset's
 * field names in case-blind order, and a memo editor on ListItems; a null view, or a view without
 * the column, is left untouched.
 */
#include "app/ui/settings/admin/DisplayedFieldGrids.h"

#include "app/data/DataUnit1.h"
#include "platform/grid/GridView.h"

QStringList sorted_field_names(const Dataset &dataset)
{
    QStringList names = dataset.fieldNames();
    // Case is ignored, so for example "duedate" sorts before "GageDescription" rather than after
    // every capitalised name.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void set_fieldname_dropdowns(GridView *gageFields, GridView *calibrationFields)
{
    // The gage grid lists MasterTable's fields and the calibration grid lists
    // CalibrationHeaderQuery's.
    const std::pair<GridView *, const Dataset *> grids[] = {{gageFields, &DataModule1->MasterTable},
                                                            {calibrationFields, &DataModule1->CalibrationHeaderQuery}};
    for (const auto &[view, dataset] : grids) {
        // A null view gives -1, as a missing column does, so both are skipped alike.
        const int column = view ? view->columnOfField(QStringLiteral("fieldname")) : -1;
        if (column >= 0)
            view->setListItems(column, sorted_field_names(*dataset));
    }
}

void set_list_items_columns(GridView *gageFields, GridView *calibrationFields)
{
    for (GridView *view : {gageFields, calibrationFields}) {
        const int column = view ? view->columnOfField(QStringLiteral("ListItems")) : -1;
        if (column >= 0)
            view->setMemoEditor(column, true);
    }
}
