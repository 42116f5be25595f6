#include "app/ui/MainUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ShellOpen.h"
#include "app/common/SubstitutePath.h"
#include "app/data/DataBaseInit.h"
#include "app/data/DataUnit1.h"
#include "app/data/OverdueQuery.h"
#include "app/data/OverdueSelection.h"
#include "app/data/PageOperations.h"
#include "app/data/Reports.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/settings/ApplyTranslations.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/checkout/CheckOutCommands.h"
#include "app/ui/Commands.h"
#include "app/ui/PageLinks.h"
#include "app/ui/settings/admin/DatabaseAdminCommands.h"
#include "app/ui/settings/admin/DisplayedFieldGrids.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/layouts/GridColumnSetup.h"
#include "app/ui/overdue/GridCommands.h"
#include "app/ui/layouts/MainLayouts.h"
#include "app/ui/layouts/OpenReadGuard.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/reports/ReportButtons.h"
#include "app/ui/scan/ScanUnit.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/settings/Themes.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/NamedLock.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <utility>

using namespace TarnwickTypes;

// The pages ask each other through the hooks of PageLinks; each answers through the page the window built last, as
// long as it lives.
static void link_pages()
{
    page_links::hand_over_gage_rows = [] { return !EditGagePage || EditGagePage->hand_over(); };
    page_links::gage_rows_typed = [] { return EditGagePage && EditGagePage->has_typed_rows(); };
    page_links::delete_calibration_history_row = [] {
        if (CalibrationPage)
            CalibrationPage->DeleteRowCalibrationHistoryPopupClick();
    };
    page_links::settle_calibration = [] { return !CalibrationPage || CalibrationPage->settle_unsaved(); };
    page_links::calibration_columns_changed = [] {
        if (CalibrationPage)
            CalibrationPage->set_calibration_inspector_bar();
    };
    page_links::run_status_command_on_gages = [](const QVariantList &keys, TStatusCommand command, int status,
                                                 TPermission permission) {
        auto *commands = MainWindow->findChild<CheckOutCommands *>();
        return commands && commands->run_on_gages(keys, command, status, permission);
    };
}

TMainForm::TMainForm(QWidget *parent)
    : MainWindowServices(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    link_pages();
    // A grid cell's value that does not fit its field is said as an Edit Gage row says it.
    GridView::setRefusedValueMessage(
        [](const QString &title, const QString &text) { message_box(title, text, mkInformation); });
    build_window();
    install_layouts(*this);
    install_grid_commands(*this);
    install_calibration_page(*this);
    install_check_out_commands(*this);
    TPopups *popups = install_popups(*this);
    install_edit_gage_page(*this);
    commands::connect(popups->OverdueRefreshGridPopup, this,
                      [this] { run_guarded([this] { OverdueRefreshGridPopupClick(); }); });
    commands::connect(popups->FindGageRefreshGridPopup, this,
                      [this] { run_guarded([this] { FindGageRefreshGridButtonClick(); }); });
    install_report_buttons(*this);
    install_database_admin(*this);
    install_languages();
    // The grids' own commands (header, group-by box, filter row) are commands of the table too.
    for (GridView *view : findChildren<GridView *>())
        view->setCommandGate([](const QString &command) { return commands::before(command); });
}

TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------------------------------------------------------
// Creation: the rest of the start, in its fixed order.

TMainForm::StartOutcome TMainForm::FormCreate(const QStringList &arguments, bool overdueFirst)
{
    namedlock::acquire(QStringLiteral("TarnwickMutex"));   // held for the life of the process; never refuses
    AdvToolBarPager1->setCaption(QStringLiteral("Tarnwick by Orvane Software ver.") + ProductCodes::VersionString);
    setWindowTitle(AdvToolBarPager1->caption());
    HelpFile = ProductCodes::UserDataPath + QStringLiteral("TarnwickHelp.chm");

    read_settings_at_start();
    compute_overdue_horizon(overdue_radio_for(Settings.OverDueTime));

    // A failed re-initialisation has been reported and has enabled the pages: the data steps are skipped, the login
    // still follows, and the pages show empty.
    DataModule1->overdue_odbc = odbc_chosen();
    DataModule1->overdue_by_uses = Settings.UseOverdueByUses;
    const QString first = arguments.size() > 1 ? arguments.at(1) : QString();
    const bool headless = first.toLower() == QStringLiteral("/sendmail");
    // The headless run has nobody to correct the settings in between: when the data module could not connect, the
    // same attempt again would only report the same failure a second time. The window's start tries once more (the
    // window tells what failed and why), but the failure the data module has told is not told again.
    const bool alreadyFailed = headless && no_database;
    const bool failureReported = no_database;
    // The window's start reads only what the Overdue page shows; the other pages' gages follow right after the first
    // paint, or sooner when something asks for them (TDataModule1::ensure_loaded).
    DataModule1->on_page_data_loaded = [this] { run_guarded([this] { bind_page_data(); }); };
    if (!alreadyFailed && init_database(Settings.Database, Settings.DSNFile, nullptr, overdueFirst && !headless,
                                        failureReported)
        && DataModule1->database_connected()) {
        OpenReadGuard::watch(DataModule1->OverDueTable, this);   // no user waits on a window while the read is open
        try {
            bind_grids();
            prepare_after_connection();
            if (DataModule1->page_data_deferred()) {
                // The two views bound now are set up now: the login gives them the user's layout.
                setup_grid_columns(*this, cxOverdueGridDBTableView1);
                setup_icon_columns(cxOverdueGridDBTableView1);
                setup_grid_columns(*this, cxCalibrationHistoryGridDBTableView1);
                for (GridView *view : {cxOverdueGridDBTableView1, cxCalibrationHistoryGridDBTableView1})
                    grid_view_bound(*this, view);
            } else {
                bind_page_data();
            }
        } catch (const DbError &error) {
            message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
        }
    } else {
        go_to_page(mpOverdue);
    }
    startup_done = true;

    StartOutcome outcome;
    if (headless) {
        outcome.quit = true;
        outcome.exitCode = send_mail_headless();
        return outcome;
    }
    // Without a database there is nothing to log in to: the window opens without data, so that the database
    // settings can be pointed elsewhere.
    if (!DataModule1->database_connected()) {
        start_without_database();
        return outcome;
    }
    if (!login_at_start()) {
        outcome.quit = true;
        return outcome;
    }
    after_login();
    return outcome;
}

void TMainForm::start_without_database()
{
    display_user();
    if (startup_hooks::load_language)
        startup_hooks::load_language();
    pages_enabled = true;
    go_to_page(mpOverdue);
    findChild<QWidget *>(QStringLiteral("AdvToolBar21"))->setVisible(false);
    // The pages can be switched but hold nothing: their commands and editors stay off. The settings view is not a
    // page; what it offers follows the permissions, applied as denied to nobody logged in.
    for (int page = mpOverdue; page <= mpCheckIn; ++page) {
        if (QWidget *commands = AdvToolBarPager1->page(page))
            commands->setEnabled(false);
        Notebook1->widget(page)->setEnabled(false);
    }
    // The bar names the file and the cause; its tip has the whole path (the messages have said the rest).
    const ConnectionFailure &failure = last_connection_failure();
    QString text = QStringLiteral("No database");
    QString tip = text;
    if (!failure.target.isEmpty()) {
        text += QStringLiteral(": ") + QFileInfo(failure.target).fileName();
        tip += QStringLiteral(": ") + failure.target;
    }
    if (!failure.reason.isEmpty()) {
        text += QStringLiteral(" (") + failure.reason + QStringLiteral(")");
        tip += QStringLiteral("\n") + failure.reason;
    }
    set_status_text(1, text + QStringLiteral(". See Settings - Database."));
    StatusPanels[0]->setToolTip(tip);
}

void TMainForm::read_settings_at_start()
{
    Settings = read_settings_file(settings_file_path());
    shorten_report_paths(Settings);
    serial_prefix = Settings.PrefixString;
    // The data module decided the kind; the Access file in use is resolved against the user data folder. The key of
    // the kind not in use keeps its stored value, so a settings save writes it back instead of erasing it.
    if (database_type == dtAccess) {
        if (Settings.Database.isEmpty())
            Settings.Database = QStringLiteral("Gages.mdb");
        Settings.Database = resolve_database_path(Settings.Database);
    }
    database_type_at_start = database_type;
    Frame11->show_settings(Settings);   // from here on the frame's controls are the live copy of Settings
    SubstitutePath::SubstitutePathsOn = Settings.SubstitutePaths;   // the pairs stay empty while it is off
    SubstitutePath::PathFromPrefixes = Settings.SubstitutePathFrom;
    SubstitutePath::PathToPrefixes = Settings.SubstitutePathTo;
    use_pictures = Settings.UsePictures;
    apply_theme(*this, Settings.Style);
    ProductCodes::LanguageFileName = Settings.LanguageFile;
    auto_save = Settings.AutoSave;
    legacy_password_key = Settings.LegacyPasswordKey;
    mail_log_enabled = Settings.UseMailLog;
    color_cycle_length = Settings.YearColors[0] != Settings.YearColors[4] ? 5 : 4;
    if (auto_save) {
        for (const char *name : {"CancelEditsButton", "SaveChangesButton"})
            if (QToolButton *b = button(QLatin1String(name)))
                b->setVisible(false);
        findChild<QWidget *>(QStringLiteral("AdvToolBar17"))->setVisible(false);
    }
}

bool TMainForm::odbc_chosen() const
{
    return database_type != dtAccess;
}

void TMainForm::bind_grids()
{
    bind_grid(cxOverdueGridDBTableView1, &DataModule1->OverdueDataSource);
    bind_grid(cxCalibrationHistoryGridDBTableView1, &DataModule1->CalibrationHeaderDataSource);
}

void TMainForm::prepare_after_connection()
{
    // The calibration history starts on its newest row.
    if (DataModule1->CalibrationHeaderQuery.isActive())
        DataModule1->CalibrationHeaderQuery.first();
}

// The views over the gage datasets of the other pages, and what is set up from their fields: the settings frame's
// field lists, the displayed-field grids, the captions and editors of every grid, the editor rows. Runs also when
// those datasets could not all be read (the views are bound all the same and fill once they are read), and again
// once they are: a view bound before keeps its model, and with it what the user has done to it since.
void TMainForm::bind_page_data()
{
    if (!cxFindGageGridDBTableView1->model())
        bind_grid(cxFindGageGridDBTableView1, &DataModule1->MasterDataSource);
    if (!cxCheckinGridDBTableView1->model())
        bind_grid(cxCheckinGridDBTableView1, &DataModule1->GageLogDataSource);
    if (DataModule1->MasterTable.isActive())
        DataModule1->MasterTable.first();
    if (!startup_done)   // at start the Overdue page's count follows at once
        set_status_text(1, QString::number(DataModule1->GageLogTable.recordCount())
                               + QStringLiteral(" Gages Checked Out"));
    Frame11->show_connection();
    setup_displayed_field_grids(*this);
    if (startup_hooks::setup_grids)
        startup_hooks::setup_grids();
    // Each view whose data is read now takes its design and the logged-in user's layout (once).
    for (GridView *view : {cxFindGageGridDBTableView1, cxOverdueGridDBTableView1, cxCalibrationHistoryGridDBTableView1,
                           cxCheckinGridDBTableView1})
        grid_view_bound(*this, view);
}

bool TMainForm::login_at_start()
{
    if (!uilLoginDlg1)
        return false;
    login_hooks.close_main_window = [] {
        // Only a window the user sees is closed; at start a failed login ends the program anyway.
        if (MainForm && MainForm->isVisible())
            MainForm->close();
    };
    uilLoginDlg1->setUseOsUserName(Settings.AutoLogin);
    return uilLoginDlg1->execute();
}

void TMainForm::after_login()
{
    display_user();
    for (const auto *hook : {&startup_hooks::compile_default_script, &startup_hooks::load_language,
                             &startup_hooks::fill_report_list})
        if (*hook)
            (*hook)();
    pages_enabled = true;
    go_to_page(mpOverdue);
    findChild<QWidget *>(QStringLiteral("AdvToolBar21"))->setVisible(false);
}

int TMainForm::send_mail_headless()
{
    if (!startup_hooks::send_overdue_email) {
        std::fputs("Tarnwick: sending the overdue e-mail is not available in this build\n", stderr);
        return 1;
    }
    return startup_hooks::send_overdue_email() ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation.

void TMainForm::AdvToolBarPager1Change(int index)
{
    // The Calibration page's typed work is settled while its gage is still the one shown; what could not be stored
    // keeps the user on the page with it.
    if (current_page == mpCalibration && !pending_edits::settle_calibration_editor()) {
        const QSignalBlocker quiet(AdvToolBarPager1);
        AdvToolBarPager1->setCurrentIndex(mpCalibration);
        return;
    }
    posting_blocked = false;
    // The ribbon already shows the new page: a failed post is reported and the change goes on, the edit pending.
    // The command table's step: the Edit Gage rows and the calibration editor ask, everything else typed is stored.
    run_guarded([] { commands::before(QStringLiteral("AdvToolBarPager1")); });
    new_page = index;
    run_guarded([this] { go_to_page(new_page); });
    previous_page = current_page;
    current_page = new_page;
}

void TMainForm::go_to_page(int page)
{
    if (!pages_enabled || page < mpOverdue || page > mpCheckIn)
        return;
    AdvToolBarPager1->setCurrentIndex(page);   // raises the page change when the ribbon was elsewhere
    if (AdvToolBarPager1->currentIndex() != page)
        return;   // the page left kept the user: something typed there could not be stored
    if (page != mpOverdue && DataModule1)
        DataModule1->ensure_loaded();   // before the page shows: it shows what it always showed
    Notebook1->setCurrentIndex(page);
    if (!DataModule1 || !DataModule1->database_connected())
        return;
    switch (page) {
    case mpOverdue:
        set_status_text(1, QString::number(DataModule1->OverDueTable.recordCount()) + QStringLiteral(" Overdue Gages"));
        break;
    case mpFindGage:
        show_gage_count();
        break;
    case mpEditGage:
        EditGageNav->setText(page_title(current_page));
        if (startup_hooks::show_edit_gage)
            startup_hooks::show_edit_gage(current_page);   // locate the row of the page left, show the picture
        break;
    case mpCalibration:
        CalNav->setText(page_title(current_page));
        if (current_page == mpOverdue) {
            post_if_editing(&DataModule1->OverdueDataSource);
            locate_master_from(&DataModule1->OverdueDataSource);
        } else if (current_page == mpFindGage || current_page == mpEditGage) {
            post_if_editing(&DataModule1->MasterDataSource);
        } else if (current_page == mpCheckIn) {
            post_if_editing(&DataModule1->GageLogDataSource);
            locate_master_from(&DataModule1->GageLogDataSource);
        }
        if (startup_hooks::show_calibration)
            startup_hooks::show_calibration();   // test points, calibration headers, the gage shown
        set_status_text(1, QString::number(DataModule1->CalibrationHeaderQuery.recordCount())
                               + QStringLiteral(" Calibrations"));
        break;
    case mpCheckIn:
        set_status_text(1, QString::number(DataModule1->GageLogTable.recordCount())
                               + QStringLiteral(" Gages Checked Out"));
        break;
    }
}

void TMainForm::locate_master_from(DataSource *source)
{
    DataModule1->ensure_loaded();
    Dataset *dataset = source->dataset();
    if (!dataset || !dataset->isActive() || dataset->isEmpty())
        return;
    const QVariant id = dataset->fieldByName(QStringLiteral("gage_id")).value();
    DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {id});
}

GridView *TMainForm::grid_of_page(int page) const
{
    switch (page) {
    case mpOverdue:
        return cxOverdueGridDBTableView1;
    case mpFindGage:
        return cxFindGageGridDBTableView1;
    case mpCalibration:
        return cxCalibrationHistoryGridDBTableView1;
    case mpCheckIn:
        return cxCheckinGridDBTableView1;
    default:
        return nullptr;
    }
}

DataSource *TMainForm::source_of_page(int page) const
{
    switch (page) {
    case mpOverdue:
        return &DataModule1->OverdueDataSource;
    case mpFindGage:
        return &DataModule1->MasterDataSource;
    case mpCalibration:
        return &DataModule1->CalibrationHeaderDataSource;
    case mpCheckIn:
        return &DataModule1->GageLogDataSource;
    default:
        return nullptr;
    }
}

void TMainForm::refresh_grid(int page, bool reopen)
{
    if (!DataModule1 || !DataModule1->database_connected())
        return;
    if (page != mpOverdue)
        DataModule1->ensure_loaded();
    DataSource *source = source_of_page(page);
    if (!source || !source->dataset())
        return;
    Dataset *dataset = source->dataset();
    set_wait_cursor(true);
    struct CursorBack { ~CursorBack() { set_wait_cursor(false); } } cursorBack;
    // What was typed anywhere is stored before the rows are read again (closing the dataset drops a pending edit).
    posting_blocked = false;
    if (!pending_edits::hand_over_typed())
        return;
    post_if_editing(source);
    if (!pending_edits::store_edits())
        return;
    // The views hear of the reopened rows once, at the end: they keep the records that were focused and selected
    // (by key), instead of following the dataset through its first row on the way back.
    bool backAtMark = false;
    {
        Dataset::UpdateGuard quiet(dataset);
        if (reopen) {
            dataset->close();
            dataset->open();
            if (!dataset->isEmpty())
                dataset->locate(QStringLiteral("gage_id"), {remembered_gage_id});
        } else {
            // The record is found again by its key: a record just inserted has no mark the new read knows. Rows
            // without a key fall back on the mark.
            const QString keyName = dataset->keyField();
            const bool byKey = !keyName.isEmpty() && dataset->fieldIndex(keyName) >= 0;
            Dataset::Bookmark mark;
            QVariant key;
            if (!dataset->isEmpty()) {
                mark = dataset->bookmark();
                if (byKey)
                    key = dataset->fieldByName(keyName).value();
            }
            dataset->close();
            dataset->open();
            if (!dataset->isEmpty() && !key.isNull()) {
                backAtMark = dataset->locate(keyName, {key});
            } else if (!dataset->isEmpty() && !byKey && dataset->bookmarkValid(mark)) {
                dataset->gotoBookmark(mark);
                backAtMark = true;
            }
        }
    }
    // The focused row is marked selected besides the rows the grid kept selected.
    if (GridView *view = grid_of_page(page); view && backAtMark) {
        view->setFocusedSourceRow(dataset->recNo(), false);
        view->selectSourceRow(dataset->recNo());
    }
    // The count is the rows the grid shows now, after the refresh.
    if (page == mpOverdue)
        set_status_text(1, QString::number(dataset->recordCount()) + QStringLiteral(" Overdue Gages"));
    else if (page == mpCheckIn)
        set_status_text(1, QString::number(dataset->recordCount()) + QStringLiteral(" Gages Checked Out"));
    else if (page == mpFindGage)
        show_gage_count();
}

void TMainForm::set_status_text(int panel, const QString &text)
{
    if (panel < 1 || panel > 4)
        return;
    StatusPanels[panel - 1]->setText(text);
    StatusPanels[panel - 1]->repaint();
}

QString TMainForm::status_text(int panel) const
{
    return panel >= 1 && panel <= 4 ? StatusPanels[panel - 1]->text() : QString();
}

void TMainForm::show_gage_count()
{
    set_status_text(1, QString::number(DataModule1->MasterTable.recordCount()) + QStringLiteral(" Gages"));
}

QString TMainForm::help_file() const
{
    return HelpFile;
}

void TMainForm::show_help()
{
    // An installation's .chm help comes first; without it, the user guide laid with the ready-made set.
    const QString guide = ProductCodes::UserDataPath + QStringLiteral("TarnwickHelp.html");
    if (QFileInfo::exists(HelpFile))
        tell_shell_failure(HelpFile, ShellOpenDocument(HelpFile));
    else if (QFileInfo::exists(guide))
        tell_shell_failure(guide, ShellOpenDocument(guide));
    else
        message_box(QStringLiteral("Cannot Find Help File"), HelpFile, mkInformation);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands.

void TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F && (modifiers & Qt::ControlModifier)) {
        ScanButtonClick();
        return;
    }
    if (key != Qt::Key_F5)
        return;
    switch (AdvToolBarPager1->currentIndex()) {
    case mpOverdue:
        RefreshOverdueButtonClick();
        break;
    case mpFindGage:
        FindGageRefreshGridButtonClick();
        break;
    case mpCheckIn:
        CheckinRefreshButtonClick();
        break;
    default:
        break;
    }
}

void TMainForm::EditGageButtonClick()
{
    // Its button is disabled without "Edit Gage"; a call that arrives anyway (popup, script) is refused the same way.
    if (!require_permission(pmEditGage))
        return;
    go_to_page(mpEditGage);
}

void TMainForm::EditOverdueButtonClick()
{
    if (DataModule1->database_connected())
        locate_master_from(&DataModule1->OverdueDataSource);
    go_to_page(mpEditGage);
}

void TMainForm::RefreshOverdueButtonClick()
{
    compute_overdue_horizon(overdue_radio_for(Settings.OverDueTime));
    if (!DataModule1->database_connected())
        return;
    build_overdue_query(odbc_chosen(), Settings.UseOverdueByUses);
    refresh_grid(mpOverdue, false);
}

void TMainForm::OverdueRefreshGridPopupClick()
{
    refresh_grid(mpOverdue, false);
}

void TMainForm::FindGageRefreshGridButtonClick()
{
    refresh_grid(mpFindGage, false);
}

void TMainForm::CheckinRefreshButtonClick()
{
    refresh_grid(mpCheckIn, false);
}

void TMainForm::ScanButtonClick()
{
    DataModule1->ensure_loaded();   // the scan looks gages up in the Find Gage and Check-In datasets
    if (ScanForm && DataModule1->database_connected())
        ScanForm->show_scan();   // modeless: the window stays usable
}

void TMainForm::cxOverdueGridDBTableView1CellDblClick()
{
    AdvToolBarPager1->setCurrentIndex(mpCalibration);
}

void TMainForm::AdvShapeButton1Click()
{
    // The ribbon opens or closes the settings view itself, after this.
    save_or_discard_gage_edits(QStringLiteral("Edit Gage changes have not been saved"), QStringLiteral("Save Changes?"));
}

void TMainForm::run_guarded(const std::function<void()> &handler)
{
    try {
        // A command may act on any page's gages: they are read first when the start left them for later.
        if (DataModule1)
            DataModule1->ensure_loaded();
        handler();
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
}

// Yes and Cancel both save; only No discards. With auto save nothing is asked.
void TMainForm::save_or_discard_gage_edits(const QString &title, const QString &body)
{
    if (!gage_edited)
        return;
    if (auto_save || message_box(title, body, mkYesNoCancel) != 7) {
        if (startup_hooks::post_edit_gage)
            startup_hooks::post_edit_gage();
        return;
    }
    gage_edited = false;
    if (startup_hooks::cancel_gage_cell_edit)
        startup_hooks::cancel_gage_cell_edit();
    // What the page handed to the gage record (a new gage, a generated serial) goes too: a later post of the
    // master table would otherwise save what the user just declined.
    if (DataModule1)
        cancel_dataset(&DataModule1->MasterTable);
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and closing.

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The Overdue grid has been painted once: the other pages' gages are read next, before anything else.
    if (event->type() == QEvent::Paint && watched == cxOverdueGridDBTableView1->treeView()->viewport()) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { read_rest_after_show(); });
    }
    return MainWindowServices::eventFilter(watched, event);
}

// Once, whichever comes first: the first paint or the second after showing. A read that fails is shown; the next
// command or refresh reads again.
void TMainForm::read_rest_after_show()
{
    if (!std::exchange(rest_read_after_show_, true))
        run_guarded([] {});
}

void TMainForm::showEvent(QShowEvent *event)
{
    if (!layout_ready && DataModule1 && DataModule1->page_data_deferred()) {
        cxOverdueGridDBTableView1->treeView()->viewport()->installEventFilter(this);
        // A window not painted soon (started minimized, or covered) reads the rest all the same: the overdue rows
        // left keep a read of the file open, which holds other desktops' writes back.
        QTimer::singleShot(1000, this, [this] { read_rest_after_show(); });
    }
    QMainWindow::showEvent(event);
    if (!layout_ready) {
        if (startup_hooks::load_window_layout)
            startup_hooks::load_window_layout();
        layout_ready = true;
    }
    emit shown();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Every data source with a pending edit is posted; a failed post is shown and the user may stay to mend it.
bool TMainForm::post_all_for_closing()
{
    DataSource *sources[] = {&DataModule1->MasterDataSource, &DataModule1->__ColumnDataSource,
                             &DataModule1->__CalibrationSettingsDataSource, &DataModule1->CalibrationHeaderDataSource,
                             &DataModule1->TestPointsDataSource, &DataModule1->OverdueDataSource,
                             &DataModule1->GageLogDataSource};
    for (DataSource *source : sources) {
        if (!source->dataset() || !source->isEditing())
            continue;
        try {
            source->dataset()->post();
        } catch (const DbError &error) {
            DbError told = error;
            told.setAction(QStringLiteral("Saving the changes"));
            const int answer = message_box(QStringLiteral("Changes could not be saved"),
                                           told.message() + QStringLiteral("\n\nClose and discard them?"), mkYesNo);
            if (answer != 6)
                return false;
            source->dataset()->cancel();
        }
    }
    return true;
}

bool TMainForm::FormClose()
{
    if (closing_done)
        return true;
    const QString caption = windowTitle();
    setWindowTitle(QStringLiteral("Closing"));
    if (!DataModule1 || !DataModule1->database_connected()) {
        closing_done = true;
        return true;
    }
    // Closing is the command table's "MainFormClose": it stores what was typed itself, because a save that fails
    // here offers to discard instead of keeping the window open.
    // A cell still being typed in, and the Edit Gage rows, are handed to their records first, so they are posted
    // with the rest and no editor outlives the closed datasets. A value that does not fit keeps the window open.
    for (GridView *view : {cxOverdueGridDBTableView1, cxFindGageGridDBTableView1, cxCalibrationHistoryGridDBTableView1,
                           cxCheckinGridDBTableView1})
        if (view)
            run_guarded([view] { view->commitEdit(); });
    if (!pending_edits::hand_over_typed() || !pending_edits::settle_calibration_editor() || !post_all_for_closing()) {
        setWindowTitle(caption);
        return false;
    }
    if (startup_hooks::store_grid_layouts)
        startup_hooks::store_grid_layouts();
    Dataset *datasets[] = {DataModule1->MasterDataSource.dataset(), DataModule1->OverdueDataSource.dataset(),
                           &DataModule1->CalibrationHeaderQuery, &DataModule1->GageLogTable,
                           &DataModule1->GageSettingsTable, &DataModule1->TestPointsTable,
                           &DataModule1->TestPointResultsTable, &DataModule1->CalibrationSettingsTable};
    for (Dataset *dataset : datasets)
        if (dataset)
            dataset->close();
    DataModule1->ADOConnection1.close();
    if (startup_hooks::save_window_layout)
        startup_hooks::save_window_layout();
    if (uilSecurityManager1)
        uilSecurityManager1->logout();
    if (startup_hooks::free_script_engine)
        startup_hooks::free_script_engine();
    closing_done = true;
    return true;
}
