// The commands of the Edit Gage page: Generate S/N, Copy to New, Add New, Save and Cancel, Back and Forward, and
// what a double click, a right click or a changed value in the editor does.
#include "app/ui/editgage/EditGagePage.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/FieldKinds.h"
#include "app/data/GageCopy.h"
#include "app/data/PageOperations.h"
#include "app/data/PictureLinks.h"
#include "app/data/SerialNumbers.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/Commands.h"
#include "app/ui/dialogs/FieldDialogs.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/dialogs/Popups.h"
#include "platform/grid/GridView.h"

#include <QCursor>
#include <QPushButton>
#include <QToolButton>

using namespace TarnwickTypes;

void TEditGagePage::connect_handlers()
{
    // Each named tool button's click runs through guarded, so errors are handled by
    // run_command_guarded instead of leaving the slot. A button the window does not have is
    // skipped.
    const auto button = [this](const char *name, void (TEditGagePage::*handler)()) {
        if (auto *b = form_.findChild<QToolButton *>(QLatin1String(name)))
            commands::connect(b, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    button("GenerateSerialButton", &TEditGagePage::GenerateSerialButtonClick);
    button("CopytoNewGageButton", &TEditGagePage::CopytoNewGageButtonClick);
    button("AddNewGageButton", &TEditGagePage::AddNewGageButtonClick);
    button("CancelEditsButton", &TEditGagePage::CancelEditsButtonClick);
    button("SaveChangesButton", &TEditGagePage::SaveChangesButtonClick);
    button("BackGageButton", &TEditGagePage::BackGageButtonClick);
    button("ForwardGageButton", &TEditGagePage::ForwardGageButtonClick);
    const auto row = [this](void (InspectorBar::*signal)(int), void (TEditGagePage::*handler)(int)) {
        // The inspector's row signals carry the row number, and each handler runs guarded in the
        // same way.
        connect(cxDBVerticalGrid1, signal, this, [this, handler](int r) { guarded([&] { (this->*handler)(r); }); });
    };
    row(&InspectorBar::editStarted, &TEditGagePage::cxDBVerticalGrid1EditValueChanged);
    row(&InspectorBar::itemDoubleClicked, &TEditGagePage::cxDBVerticalGrid1DblClick);
    row(&InspectorBar::itemRightClicked, &TEditGagePage::cxDBVerticalGrid1MouseUp);
    row(&InspectorBar::editButtonClicked, &TEditGagePage::memo_row);
    // The editor follows the master table: a new record shows afresh, a change of the same record keeps what is typed.
    if (!DataModule1)
        return;   // a window without data (layout tests)
    DataSource *master = &DataModule1->MasterDataSource;
    // A different current record or a reset drops the typed rows, so the newly shown gage has only
    // its stored values.
    connect(master, &DataSource::currentChanged, this, [this] {
        changedRows_.clear();
        load_values();
    });
    connect(master, &DataSource::rowsReset, this, [this] {
        changedRows_.clear();
        load_values();
    });
    // A change to the same record or to its state reloads only the rows not typed, because
    // load_values skips changedRows_.
    connect(master, &DataSource::rowChanged, this, [this] { load_values(); });
    connect(master, &DataSource::stateChanged, this, [this] { load_values(); });
}

void TEditGagePage::cxDBVerticalGrid1EditValueChanged(int row)
{
    focusedRow_ = row;
    // Marks the row as typed so load_values leaves it alone until hand_over writes it. The status
    // flag tells post_edit_gage to refresh the Check-In grid as well.
    changedRows_.insert(row);
    gage_edited = true;
    status_edited = FieldKinds::isStatus(focused_field_name());
}

void TEditGagePage::memo_row(int row)
{
    focusedRow_ = row;
    // When there is no memo dialog or the editor is read-only, nothing happens. A cancelled dialog
    // also changes nothing.
    if (!BlankMemoForm || cxDBVerticalGrid1->isReadOnly())
        return;
    QString text = cxDBVerticalGrid1->text(row);
    if (!BlankMemoForm->edit(memo_title(focused_field_name(), cxDBVerticalGrid1->rows().at(row).caption), text))
        return;
    // The accepted text goes into the row and is then marked as typed, like a keyboard edit, so a
    // save hands it over.
    cxDBVerticalGrid1->setText(row, text);
    cxDBVerticalGrid1EditValueChanged(row);
}

// A picture or hyperlink row: choose a file and store its path. Writing needs the Edit Gage permission.
void TEditGagePage::cxDBVerticalGrid1DblClick(int row)
{
    focusedRow_ = row;
    current_field_name = focused_field_name();
    if (!FieldKinds::isPicture(current_field_name) && !FieldKinds::isHyperlink(current_field_name))
        return;
    // Typed rows are written into the record first. A value that cannot be converted stops the
    // command here, and its message has already been shown.
    if (!require_permission(pmEditGage) || !hand_over())
        return;
    // Only a path chosen for the gage's own picture field redraws the picture pane.
    if (PictureLinks::get_filename(DataModule1->MasterDataSource, current_field_name)
        && FieldKinds::isGagePicture(current_field_name))
        show_gage_picture();
}

void TEditGagePage::cxDBVerticalGrid1MouseUp(int row)
{
    focusedRow_ = row;
    current_field_name = focused_field_name();
    // Only picture and hyperlink rows have a menu, and it needs Popups to be installed.
    if (Popups && (FieldKinds::isPicture(current_field_name) || FieldKinds::isHyperlink(current_field_name)))
        popup_for_field(Popups->EditGageInspectorPopup, current_field_name, QCursor::pos());
}

void TEditGagePage::GenerateSerialButtonClick()
{
    if (!require_permission(pmEditGage) || !hand_over())
        return;
    Dataset &master = DataModule1->MasterTable;
    if (!master.isActive() || master.isEmpty())
        return;
    const SerialNumbers::Next next = SerialNumbers::next_serial(DataModule1->ADOConnection1, sql_dialect, serial_prefix,
                                                                form_.Settings.SNDigits);
    // A stored serial with an unreadable tail stops the command, naming the gage when its id is
    // known.
    if (next.status == SerialNumbers::Next::BadSerial) {
        message_box(QStringLiteral("Bad Serial Number in ") + next.badTail,
                    next.badGageId.isEmpty() ? QString() : QStringLiteral("Gage_id=") + next.badGageId, mkInformation);
        return;
    }
    // Only the last digits are compared, so after 9999 the same next number comes again: never write it twice.
    if (SerialNumbers::serial_in_use(DataModule1->ADOConnection1, next.serial)) {
        message_box(QStringLiteral("Serial Number Already Exists: ") + next.serial,
                    QStringLiteral("No serial number was written. Change the prefix or the number of digits."),
                    mkInformation);
        return;
    }
    // An existing serial is replaced only on Yes; No and Cancel leave it unchanged.
    if (!master.fieldByName(QStringLiteral("gagesn")).asString().isEmpty()
        && message_box(QStringLiteral("Replace Existing Serial Number With:\r\n") + next.serial + QLatin1Char('?'),
                       QString(), mkYesNoCancel) != mrYes)
        return;
    // The new serial is shown through the gagesn row, so when that row is missing nothing is
    // written.
    if (row_of(QStringLiteral("gagesn")) < 0) {
        message_box(QStringLiteral("Field \"Gagesn\" not found in grid"),
                    QStringLiteral("Need Row in data editor for field \"gagesn\""), mkInformation);
        return;
    }
    if (!master.isEditing())
        master.edit();
    master.fieldByName(QStringLiteral("gagesn")).setAsString(next.serial);
    load_values();
}

void TEditGagePage::AddNewGageButtonClick()
{
    if (!require_permission(pmAddNewGage) || !hand_over())
        return;
    Dataset &master = DataModule1->MasterTable;
    if (!master.isActive())
        return;
    // The new record starts as active. gage_edited makes leaving the gage ask about saving even
    // before anything is typed.
    master.insert();
    set_bool_field(master, QStringLiteral("active"), true);
    gage_edited = true;
    load_values();
    show_gage_picture();
}

void TEditGagePage::CopytoNewGageButtonClick()
{
    if (!require_permission(pmAddNewGage) || !hand_over())
        return;
    const GageCopy::Options options{form_.Settings.IncrementSuffix, form_.Settings.SuffixDigits};
    // When copy_to_new_gage returns zero, nothing else is done: no grid refresh and no message.
    if (GageCopy::copy_to_new_gage(*DataModule1, options) == 0)
        return;
    // The new gage must appear in the three grids that list gages.
    for (int page : {mpFindGage, mpOverdue, mpCheckIn})
        form_.refresh_grid(page, true);
    load_values();
    show_gage_picture();
    message_box(QStringLiteral("Gage data has been copied to this new gage"), QString(), mkInformation);
}

void TEditGagePage::CancelEditsButtonClick()
{
    gage_edited = false;
    // Typed rows are dropped before the dataset is cancelled, then the values are reloaded, so the
    // stored record shows again with no trace of the edits.
    cancel_gage_cell_edit();
    cancel_dataset(&DataModule1->MasterTable);
    load_values();
    show_gage_picture();
}

void TEditGagePage::SaveChangesButtonClick()
{
    // A refused save names what is missing: a new gage needs "Add New Gage", a change to a gage "Edit Gage".
    const bool adding = DataModule1 && DataModule1->MasterTable.state() == Dataset::State::Insert;
    if (!require_permission(adding ? pmAddNewGage : pmEditGage))
        return;
    post_edit_gage();
}

// Unsaved edits before leaving the gage: saved, or dropped on No. False when they could not be saved (the user
// stays on the gage with the message shown).
bool TEditGagePage::ask_about_unsaved_edits()
{
    if (!gage_edited)
        return true;
    // With auto_save on, or on Yes or Cancel, the edits are posted. Only No drops them.
    if (!auto_save && message_box(QStringLiteral("Edit Gage changes have not been saved"), QStringLiteral("Save Changes?"),
                                  mkYesNoCancel) == mrNo) {
        gage_edited = false;
        cancel_gage_cell_edit();
        cancel_dataset(&DataModule1->MasterTable);
        return true;
    }
    post_edit_gage();
    // post_edit_gage clears gage_edited only when the save went through, so a failed conversion
    // keeps the user on this gage.
    return !gage_edited;
}

void TEditGagePage::step(bool forward)
{
    if (!ask_about_unsaved_edits())
        return;
    GridView *view = nullptr;
    // Back and Forward move the focus in the grid the page was opened from. Find Gage and
    // Calibration share the Find Gage grid.
    switch (previous_page) {
    case mpOverdue: view = form_.cxOverdueGridDBTableView1; break;
    case mpFindGage:
    case mpCalibration: view = form_.cxFindGageGridDBTableView1; break;
    case mpCheckIn: view = form_.cxCheckinGridDBTableView1; break;
    default: break;
    }
    if (view) {
        if (forward)
            view->focusNext();
        else
            view->focusPrior();
    }
    // locate_from_page moves the master table to the focused gage only for Overdue and Check-In;
    // for other pages it does nothing here.
    locate_from_page(previous_page);
    load_values();
    show_gage_picture();
}

void TEditGagePage::BackGageButtonClick()
{
    step(false);
}

void TEditGagePage::ForwardGageButtonClick()
{
    step(true);
}
