// The administration commands on the settings frame: its buttons run them with what its controls hold, and its
// two displayed-field grids get their editors once the database is connected.
#include "app/ui/settings/admin/DatabaseAdminCommands.h"
#include "app/ui/settings/admin/DisplayedFieldGrids.h"
#include "app/ui/FrameHooks.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainWindowServices.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

// What the "Add or Delete Fields" group holds now.
FieldRequest field_request(const TFrame1 &frame)
{
    // The request starts from FieldRequest's defaults, gage table and ftText50, and each control
    // read below overrides them.
    FieldRequest request;
    // Only the calibration radio is read: when it is not checked, the request names the gage
    // table, whatever the other radio shows.
    request.table = frame.CalibrationDataTableRadio->isChecked() ? DatabaseAdmin::CalibrationTable
                                                                 : DatabaseAdmin::GageTable;
    request.name = frame.GageDataFieldName->text();
    const std::pair<QRadioButton *, SqlDialect::AddedFieldType> types[] = {
        {frame.IntegerFieldRadio, SqlDialect::ftInteger}, {frame.TextFieldRadio, SqlDialect::ftText50},
        {frame.TextField255Radio, SqlDialect::ftText255}, {frame.MemoFieldRadio, SqlDialect::ftMemo},
        {frame.DateFieldRadio, SqlDialect::ftDate},       {frame.DecimalFieldRadio, SqlDialect::ftDecimal},
        {frame.BooleanFieldRadio, SqlDialect::ftBoolean}};
    // Each checked radio in this list overwrites the type, so the last checked one wins; with none
    // checked the request keeps ftText50.
    for (const auto &[radio, type] : types)
        if (radio->isChecked())
            request.type = type;
    return request;
}

}  // namespace

void install_database_admin(MainWindowServices &form)
{
    TFrame1 *frame = form.Frame11;
    frame_hooks::AddGageFieldButtonClick = AddGageFieldButtonClick;
    frame_hooks::DeleteGageFieldButtonClick = DeleteGageFieldButtonClick;
    frame_hooks::AddCalibrationFieldButtonClick = AddCalibrationFieldButtonClick;
    frame_hooks::DeleteCalibrationFieldButtonClick = DeleteCalibrationFieldButtonClick;
    // The request is built from the controls at each click, not at install, so it holds the name
    // and radios as they are when the button is pressed.
    frame_hooks::AddDatabaseFieldButtonClick = [&form, frame] { AddDatabaseFieldButtonClick(form, field_request(*frame)); };
    frame_hooks::DeleteDatabaseFieldButtonClick = [&form, frame] {
        DeleteDatabaseFieldButtonClick(form, field_request(*frame));
    };
    frame_hooks::CleanDatabaseButtonClick = [&form] { CleanDatabaseButtonClick(form); };
    // CleanDatabaseButtonClick calls this before it cleans, so the settings view is closed while
    // rows are removed.
    admin_hooks::close_settings_view = [frame] { frame->close_view(); };
    // Run after each column change, so the FieldName drop-downs and the S/N field lists show the
    // columns the datasets now have.
    admin_hooks::set_fieldname_dropdowns = [frame] {
        set_fieldname_dropdowns(frame->cxGageFieldsGrid1DBTableView1, frame->cxCalibrationFieldsDBTableView1);
        frame->fill_serial_label_fields();
    };
    // The hooks live as long as the window they act on.
    QObject::connect(&form, &QObject::destroyed, [] {
        // Emptying every hook drops the lambdas that hold the form by reference and the frame by
        // pointer; run_hook and CleanDatabaseButtonClick skip an empty admin hook.
        for (auto *hook : {&frame_hooks::AddGageFieldButtonClick, &frame_hooks::DeleteGageFieldButtonClick,
                           &frame_hooks::AddCalibrationFieldButtonClick, &frame_hooks::DeleteCalibrationFieldButtonClick,
                           &frame_hooks::AddDatabaseFieldButtonClick, &frame_hooks::DeleteDatabaseFieldButtonClick,
                           &frame_hooks::CleanDatabaseButtonClick, &admin_hooks::close_settings_view,
                           &admin_hooks::set_fieldname_dropdowns})
            *hook = {};
    });
}

void setup_displayed_field_grids(MainWindowServices &form)
{
    TFrame1 *frame = form.Frame11;
    // The memo editors are set before the drop-downs; each call skips a null view or one without
    // its column.
    set_list_items_columns(frame->cxGageFieldsGrid1DBTableView1, frame->cxCalibrationFieldsDBTableView1);
    set_fieldname_dropdowns(frame->cxGageFieldsGrid1DBTableView1, frame->cxCalibrationFieldsDBTableView1);
}
