// The Calibration page's commands: Save New Calibration along its whole road, Back and Forward over the page the
// user came from, Recalibrate Gage, the history row's click and popup, and the page's installation.
#include "app/ui/calibration/CalibrationPage.h"

#include "app/common/MymessageVCL.h"
#include "app/data/CalibrationOperations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/DisplayedFields.h"
#include "app/data/PageOperations.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/dialogs/ActiveUnit.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/Commands.h"
#include "app/ui/layouts/GridColumnSetup.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/calibration/TestPointGridUnit.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace TarnwickTypes;

void TCalibrationPage::connect_handlers()
{
    const auto on_button = [this](const char *name, void (TCalibrationPage::*handler)()) {
        if (auto *b = form_.findChild<QToolButton *>(QLatin1String(name)))
            commands::connect(b, this, [this, handler] { run_guarded([this, handler] { (this->*handler)(); }); });
    };
    on_button("SaveNewCalibrationButton", &TCalibrationPage::SaveNewCalibrationButtonClick);
    on_button("CalibrationBackButton", &TCalibrationPage::CalibrationBackButtonClick);
    on_button("CalibrationForwardButton", &TCalibrationPage::CalibrationForwardButtonClick);
    on_button("RecalibrateButton", &TCalibrationPage::RecalibrateButtonClick);
    // Whatever the user puts into the editor (typed, chosen from its list or calendar, brought by its memo dialog or
    // file choice) or into the results is unsaved input until a save or an answer settles it.
    connect(CalibrationInspectorBar, &InspectorBar::editStarted, this, [] { calibration_edited = true; });
    connect(CalibrationTestPointGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!fillingResults_ && item->column() == 1)
            calibration_edited = resultsEntered_ = true;
    });
    connect(CalibrationInspectorBar, &InspectorBar::editButtonClicked, this, [this](int item) { blank_memo(item); });
    connect(CalibrationInspectorBar, &InspectorBar::itemDoubleClicked, this,
            [this](int item) { CalibrationInspectorBarItemDblClick(item); });
    connect(CalibrationInspectorBar, &InspectorBar::itemRightClicked, this,
            [this](int item) { CalibrationInspectorBarItemRightClick(item); });
    connect(history_, &GridView::cellClicked, this, [this](int row, int column, Qt::MouseButton button) {
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        run_guarded([&] {
            commands::run(QStringLiteral("HistoryRowClick"),
                          [&] { history_cell_clicked(row, column, button, modifiers); });
        });
    });
    commands::connect(DeleteRowCalibrationHistoryPopup, this,
                      [this] { run_guarded([this] { DeleteRowCalibrationHistoryPopupClick(); }); });
    commands::connect(CalibrationHistoryEditGridPopup, this,
                      [this] { run_guarded([this] { CalibrationHistoryEditGridPopupClick(); }); });
}

void TCalibrationPage::run_guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const DbError &error) {
        set_wait_cursor(false);
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Save New Calibration.

TCalibrationPage::SaveResult TCalibrationPage::save_new_calibration()
{
    using namespace CalibrationOperations;
    if (!require_permission(pmCalibrate))
        return SaveResult::NotAllowed;
    Dataset &master = DataModule1->MasterTable;
    Connection &connection = DataModule1->ADOConnection1;
    Entry entry;
    // The calibration is the shown gage's: its test points are in the results, and it is the gage the user sees,
    // whatever moved the master since (a script, a scan).
    entry.gageId = shownGageId_;
    const QVariant masterGage = master.isActive() && !master.isEmpty()
        ? master.fieldByName(QStringLiteral("gage_id")).value() : QVariant();
    // 1. An inactive gage: No stores nothing; Activate and Save activates it with the calibration.
    if (!entry.gageId.isNull()
        && !with_db_action(QStringLiteral("Saving the calibration"),
                           [&] { return gage_is_active(connection, entry.gageId); })) {
        const int answer = ActiveForm ? ActiveForm->ask() : 6;
        if (answer == 7)
            return SaveResult::Declined;
        entry.activate = answer == TActiveForm::mrActivate;
    }
    // 2. Nothing entered: every item empty and no result typed since the results were filled or saved (results
    // alone are a calibration's data; those of the last save, still shown, are not new ones).
    InspectorBar *bar = CalibrationInspectorBar;
    hand_over_results();
    entry.results = test_point_rows();
    bool anyText = bar->rowCount() == 0;
    for (int item = 0; item < bar->rowCount(); ++item) {
        const EditorRow &row = bar->rows().at(item);
        entry.items << Item{row.fieldName, row.kind, bar->text(item), bar->enteredDate(item), bar->isEntered(item)};
        anyText = anyText || !bar->text(item).isEmpty();
    }
    for (const TestPoints::Row &result : std::as_const(entry.results))
        anyText = anyText || (resultsEntered_ && !result.result.isEmpty());
    if (!anyText) {
        message_box(QStringLiteral("No data entered"), QString(), mkInformation);
        return SaveResult::NothingEntered;
    }
    entry.today = QDate::currentDate();
    entry.headerFields = DisplayedFields::fields_of(DataModule1->CalibrationHeaderQuery);

    set_wait_cursor(true);
    struct CursorOff { ~CursorOff() { set_wait_cursor(false); } } cursorOff;
    const Outcome outcome = with_db_action(QStringLiteral("Saving the calibration"),
                                           [&] { return record_calibration(connection, entry); });
    if (outcome.status != Outcome::Saved) {
        message_box(outcome.title, outcome.body, mkInformation);
        return SaveResult::Refused;
    }
    // Stored: the gage and the history read again, the editor emptied, then the script. The master stays on the
    // record it stood on.
    if (master.isEditing())
        master.cancel();
    master.refresh();
    master.locate(QStringLiteral("gage_id"), {masterGage.isNull() ? entry.gageId : masterGage});
    load_calibration_headers();
    // The new calibration is the current one (for the script and the reports), wherever its date sorts it.
    DataModule1->CalibrationHeaderQuery.locate(QStringLiteral("calibration_id"), {outcome.calibrationId});
    bar->clearTexts();
    resultsEntered_ = false;   // still shown, saved
    if (BlankMemoForm)
        BlankMemoForm->Memo1->clear();
    const Field memo = master.findField(QStringLiteral("calscriptmemo"));
    const Field script = master.findField(QStringLiteral("calscript"));
    ScriptAfterCalibration::run_after_calibration(memo.isValid() ? memo.asString() : QString(),
                                                  script.isValid() ? script.asString() : QString());
    return SaveResult::Saved;
}

void TCalibrationPage::SaveNewCalibrationButtonClick()
{
    FocusCalibrationButton->setFocus();   // an open editor hands its value over
    // A history row typed in is stored before the history is read again with the new calibration.
    if (!pending_edits::store_edits())
        return;
    const SaveResult result = save_new_calibration();
    // A refused save keeps what was typed, so the user can mend it.
    if (result != SaveResult::Refused && result != SaveResult::NotAllowed)
        show_calibration_gage();
    after_save_locate();
    // What a refused save kept in the editor is still not saved: Back and Forward must ask again, not drop it.
    if (result != SaveResult::Refused)
        calibration_edited = false;
    if (result != SaveResult::Saved)
        return;
    if (previous_page == mpOverdue)
        form_.refresh_grid(mpOverdue, false);   // the Overdue list drops the gage no longer due
    // The editor was emptied; the results typed stay on screen as saved until the next load. The status bar says
    // that they were saved, so a second Save's "No data entered" is not taken for a lost calibration.
    form_.set_status_text(1, QStringLiteral("Calibration Saved: ") + Label2->text());
}

// The gage stays the current row of the page the user came from.
void TCalibrationPage::after_save_locate()
{
    Dataset *from = nullptr;
    if (previous_page == mpOverdue)
        from = &DataModule1->OverDueTable;
    else if (previous_page == mpCheckIn)
        from = &DataModule1->GageLogTable;
    if (!from || !from->isActive() || from->isEmpty())
        return;
    DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {from->fieldByName(QStringLiteral("gage_id")).value()});
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation.

void TCalibrationPage::CalibrationBackButtonClick()
{
    step(false);
}

void TCalibrationPage::CalibrationForwardButtonClick()
{
    step(true);
}

bool TCalibrationPage::settle_unsaved()
{
    if (!DataModule1 || !DataModule1->database_connected())
        return true;
    hand_over_results();
    if (!calibration_edited)
        return true;
    const int answer = auto_save ? 6 : message_box(QStringLiteral("Calibration changes have not been saved"),
                                                   QStringLiteral("Save Changes?"), mkYesNoCancel);
    if (answer == 7) {
        discard_calibration();
        return true;
    }
    FocusCalibrationButton->setFocus();
    // A history row typed in is stored before the save reads the history again; the Edit Gage rows are their
    // own question.
    if (!pending_edits::store_edits(pending_edits::GageRows::Leave))
        return false;
    SaveResult result = SaveResult::Refused;
    try {
        result = save_new_calibration();
    } catch (const DbError &error) {
        DbError told = error;
        told.setAction(QStringLiteral("Saving the changes"));
        message_box(QStringLiteral("Database Error"), told.message(), mkInformation);
        return false;   // still typed, still unsaved
    }
    if (result == SaveResult::Refused)
        return false;   // the message said why; what was typed stays for the user to mend
    // Saved, or declined at the inactive gage's question, or nothing left to save: nothing stays unsaved.
    if (result != SaveResult::Saved)
        discard_calibration();
    calibration_edited = false;
    return true;
}

void TCalibrationPage::step(bool forward)
{
    // A history row typed in is stored before the history is read again. Typed calibration work is settled
    // (asked about, saved or dropped); the page then stays on the gage, and the next click moves.
    if (!pending_edits::store_edits())
        return;
    hand_over_results();
    const bool edited = calibration_edited;
    if (!pending_edits::settle_calibration_editor())
        return;
    if (edited) {
        load_calibration_headers();
        load_test_points();
        show_calibration_gage();
        return;
    }
    const auto move = [forward](GridView *view) { forward ? view->focusNext() : view->focusPrior(); };
    Dataset *located = nullptr;
    switch (previous_page) {
    case mpOverdue:
        move(form_.cxOverdueGridDBTableView1);
        located = &DataModule1->OverDueTable;
        break;
    case mpFindGage:
    case mpEditGage:
        move(form_.cxFindGageGridDBTableView1);
        break;
    case mpCheckIn:
        move(form_.cxCheckinGridDBTableView1);
        located = &DataModule1->GageLogTable;
        break;
    default:
        break;
    }
    if (located && located->isActive() && !located->isEmpty())
        DataModule1->MasterTable.locate(QStringLiteral("gage_id"),
                                        {located->fieldByName(QStringLiteral("gage_id")).value()});
    load_calibration_headers();
    load_test_points();
    show_calibration_gage();
    clear_calibration_inspector();
}

void TCalibrationPage::RecalibrateButtonClick()
{
    Dataset &overdue = DataModule1->OverDueTable;
    if (!overdue.isActive() || overdue.isEmpty())
        return;
    const qint64 gageId = overdue.fieldByName(QStringLiteral("gage_id")).asInteger();
    if (gageId <= 0)
        return;
    set_busy_cursor(true);
    DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {gageId});
    set_busy_cursor(false);
    form_.go_to_page(mpCalibration);
}

// ---------------------------------------------------------------------------------------------------------------
// The history.

void TCalibrationPage::history_cell_clicked(int sourceRow, int column, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers)
{
    current_field_name = history_->fieldName(column);
    // The editor is filled or emptied below: typed work is settled first. The row clicked is held by its key, as a
    // save reads the history again.
    Dataset &query = DataModule1->CalibrationHeaderQuery;
    const int keyColumn = query.isActive() ? query.fieldIndex(QStringLiteral("calibration_id")) : -1;
    const QVariant clicked = keyColumn >= 0 && sourceRow >= 0 && sourceRow < query.recordCount()
        ? query.valueAt(sourceRow, keyColumn) : QVariant();
    if (calibration_edited) {
        if (!pending_edits::settle_calibration_editor())
            return;
        if (!clicked.isNull() && query.locate(QStringLiteral("calibration_id"), {clicked}))
            history_->setFocusedSourceRow(query.recNo(), true);
    }
    if (modifiers & Qt::ControlModifier) {
        show_calibration_values();
        load_test_points();
        load_test_point_results();
    } else {
        clear_calibration_inspector();
        load_test_points();
    }
    history_->setFocus();
    if (button == Qt::RightButton)
        popup_for_field(CalibrationHistoryPopup, current_field_name, QCursor::pos(), history_->isEditingEnabled());
}

// The calibration and its results go together, in one transaction.
void TCalibrationPage::DeleteRowCalibrationHistoryPopupClick()
{
    if (!require_permission(pmEditCalibrationHistory))
        return;
    Dataset &query = DataModule1->CalibrationHeaderQuery;
    if (!query.isActive() || query.isEmpty())
        return;
    // The calibration the user stood on when asked, by its key: nothing that moves the rows meanwhile changes which.
    const int calibration = query.fieldByName(QStringLiteral("calibration_id")).asInteger();
    // No is the default: Enter never deletes.
    if (message_box(QStringLiteral("Do You Want to Delete This Record?"), QString(), mkYesNoCancel, 7) != 6)
        return;
    // The history and the results are read again after the deletion: typed work is settled first, and the row
    // deleted is the one the user chose, by its key.
    const QVariant chosen = query.fieldByName(QStringLiteral("calibration_id")).value();
    if (!pending_edits::settle_calibration_editor())
        return;
    if (!query.locate(QStringLiteral("calibration_id"), {chosen}))
        return;
    if (query.isEditing())
        query.cancel();
    TestPoints::delete_calibration(DataModule1->ADOConnection1, calibration);
    load_calibration_headers();
    load_test_points();
}

void TCalibrationPage::CalibrationHistoryEditGridPopupClick()
{
    const bool on = CalibrationHistoryEditGridPopup->isChecked();
    if (on && !require_permission(pmEditCalibrationHistory)) {
        CalibrationHistoryEditGridPopup->setChecked(false);
        return;
    }
    if (!on) {
        history_->commitEdit();
        if (DataModule1->CalibrationHeaderQuery.isEditing())
            DataModule1->CalibrationHeaderQuery.post();
    }
    // The check mark switches every way of changing the history's rows, so no key does what the menu refuses.
    history_->setEditingEnabled(on);
    history_->setDeletingEnabled(on);
    history_->setAppendingEnabled(on);
    history_->setInsertingEnabled(on);
    // A calibration belongs to its gage: the gage column is never typed in (that would move it to another gage).
    if (const int column = history_->columnOfField(QStringLiteral("gage_id")); column >= 0)
        history_->setColumnReadOnly(column, true);
}

// ---------------------------------------------------------------------------------------------------------------

TCalibrationPage *install_calibration_page(MainWindowServices &form)
{
    auto *page = new TCalibrationPage(form);
    auto *testPoints = new TTestPointGrid(form);
    CalibrationPage = page;
    QObject::connect(page, &QObject::destroyed, [page] {
        if (CalibrationPage == page)
            CalibrationPage = nullptr;
    });
    startup_hooks::show_calibration = [page] {
        // Typed work is settled before the page is loaded again; what could not be stored stays on screen.
        if (!pending_edits::settle_calibration_editor())
            return;
        page->load_test_points();
        page->load_calibration_headers();
        page->show_calibration_gage();
    };
    startup_hooks::setup_grids = [page, testPoints, &form] {
        testPoints->bind();
        apply_label_colors(form);
        create_label_column(form);
        page->LabelShape->setVisible(form.Settings.UseColorLabels);
        page->set_calibration_inspector_bar();
        setup_all_grids(form);
    };
    register_controls(page->CalibrationInspectorBar->window());
    register_controls(page->CalibrationHistoryPopup);
    register_controls(testPoints->TestPointGrid);
    return page;
}
