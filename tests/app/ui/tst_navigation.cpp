// The main window once started: page navigation, refresh, unsaved edits, help, the permissions reaching every
// control, and the grids' editing state.

#include "tests/app/ui/StartupFixture.h"

#include <QDialog>
#include <QTreeView>

class NavigationTest : public QObject, protected StartupFixture
{
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void navigation_data();
    void navigation();
    void postOncePerPageChange();
    void failedPostOnPageChange();
    void unsavedGageEdits_data();
    void unsavedGageEdits();
    void newGageDroppedOnNo_data();
    void newGageDroppedOnNo();
    void refreshKeepsTheRow();
    void refreshCountsTheRowsShown_data();
    void refreshCountsTheRowsShown();
    void cursorsAreOneSetting();
    void f5ByPage_data();
    void f5ByPage();
    void missingHelpFile();
    void helpHandedToDesktop_data();
    void helpHandedToDesktop();
    void helpWithoutProgramIsNamed();
    void overdueRowOpensCalibration();
    void editOverdueGageLocatesIt();
    void fileButtonOpensSettingsView();
    void pageTabClosesSettingsView_data();
    void pageTabClosesSettingsView();
    void ctrlFShowsScanWindow();
    void permissionsReachNamedControls_data();
    void permissionsReachNamedControls();
    void editGageCommandChecksThePermission_data();
    void editGageCommandChecksThePermission();
    void editGridShowsTheGridsStateFromTheStart_data();
    void editGridShowsTheGridsStateFromTheStart();
    void overdueFirstShowsEachPageAsBefore_data();
    void overdueFirstShowsEachPageAsBefore();
    void overdueFirstReadsTheRestAfterFirstPaint();
    void overdueFirstPaintsTheWholeCount();
    void overdueFirstRestReadWithThePages();
    void overdueFirstRestReadBeforeAnotherWindow();
    void overdueFirstCommandsGetTheGages_data();
    void overdueFirstCommandsGetTheGages();
};

void NavigationTest::navigation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("caption");   // EditGageNav for page 2, CalNav for page 3
    QTest::addColumn<QString>("status");

    QTest::newRow("tab overdue to edit gage") << 0 << 2 << false << "Overdue" << "";
    QTest::newRow("code overdue to edit gage") << 0 << 2 << true << "Gages" << "";
    QTest::newRow("tab overdue to calibration") << 0 << 3 << false << "Overdue" << "1 Calibrations";
    QTest::newRow("code overdue to calibration") << 0 << 3 << true << "Gages" << "1 Calibrations";
    // From Check-In the page shows the first checked-out gage, A-2, which has no calibration.
    QTest::newRow("tab check-in to calibration") << 4 << 3 << false << "Check-In" << "0 Calibrations";
    QTest::newRow("tab find gage to edit gage") << 1 << 2 << false << "Gages" << "";
    QTest::newRow("tab overdue to find gage") << 0 << 1 << false << "" << "5 Gages";
    QTest::newRow("code edit gage to check-in") << 2 << 4 << true << "" << "2 Gages Checked Out";
}

void NavigationTest::navigation()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, byCode);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    startLoggedIn();
    MainForm->go_to_page(from);
    QCOMPARE(current_page, from);
    MainForm->EditGageNav->clear();
    MainForm->CalNav->clear();
    if (byCode) {
        MainForm->go_to_page(to);
    } else {
        QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(to).center());
    }
    QCOMPARE(current_page, to);
    QCOMPARE(previous_page, from);
    QCOMPARE(MainForm->AdvToolBarPager1->currentIndex(), to);
    QCOMPARE(MainForm->Notebook1->currentIndex(), to);
    if (to == mpEditGage)
        QCOMPARE(MainForm->EditGageNav->text(), caption);
    if (to == mpCalibration)
        QCOMPARE(MainForm->CalNav->text(), caption);
    if (!status.isEmpty())
        QCOMPARE(MainForm->status_text(1), status);
}

void NavigationTest::postOncePerPageChange()
{
    startLoggedIn();
    Dataset &master = DataModule1->MasterTable;
    Dataset &log = DataModule1->GageLogTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf 1"));
    log.edit();
    log.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf 2"));

    post_if_editing(&DataModule1->MasterDataSource);
    QVERIFY(!master.isEditing());
    QVERIFY(posting_blocked);
    post_if_editing(&DataModule1->GageLogDataSource);   // blocked until the next page change
    QVERIFY(log.isEditing());

    // The page change clears the block; as a command it stores every pending edit first.
    MainForm->go_to_page(mpCheckIn);
    QVERIFY(!log.isEditing());
    QVERIFY(!posting_blocked);
    log.edit();
    log.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf 3"));
    post_if_editing(&DataModule1->GageLogDataSource);
    QVERIFY(!log.isEditing());
    QVERIFY(posting_blocked);

    // Nothing pending: nothing posted and the block is left as it is.
    posting_blocked = false;
    post_if_editing(&DataModule1->MasterDataSource);
    QVERIFY(!posting_blocked);
    post_if_editing(nullptr);
    QVERIFY(!posting_blocked);
}

void NavigationTest::failedPostOnPageChange()
{
    startLoggedIn();
    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(mpFindGage).center());
    Dataset &master = DataModule1->MasterTable;
    master.edit();
    master.fieldByName(QStringLiteral("GageLocation")).setAsString(QStringLiteral("Shelf"));
    DataModule1->ADOConnection1.exec(QStringLiteral("DROP TABLE gagemaster"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(mpCheckIn).center());
    // Reported, not thrown through the event loop; the page changes and the edit stays pending.
    QCOMPARE(titles(), QStringList({"Database Error"}));
    QCOMPARE(current_page, int(mpCheckIn));
    QCOMPARE(previous_page, int(mpFindGage));
    QVERIFY(master.isEditing());
    master.cancel();
}

void NavigationTest::unsavedGageEdits_data()
{
    QTest::addColumn<bool>("fileButton");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");   // title of the question, "" when none
    QTest::addColumn<bool>("saved");
    QTest::newRow("page change, yes") << false << false << 6 << "Changes have not been saved" << true;
    QTest::newRow("page change, cancel saves") << false << false << 2 << "Changes have not been saved" << true;
    QTest::newRow("page change, no") << false << false << 7 << "Changes have not been saved" << false;
    QTest::newRow("page change, auto save") << false << true << 7 << "" << true;
    QTest::newRow("file button, yes") << true << false << 6 << "Edit Gage changes have not been saved" << true;
    QTest::newRow("file button, no") << true << false << 7 << "Edit Gage changes have not been saved" << false;
    QTest::newRow("file button, auto save") << true << true << 7 << "" << true;
}

void NavigationTest::unsavedGageEdits()
{
    QFETCH(bool, fileButton);
    QFETCH(bool, autoSave);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(bool, saved);
    startLoggedIn();
    int posts = 0;
    int cancels = 0;
    startup_hooks::post_edit_gage = [&] { ++posts; gage_edited = false; };
    startup_hooks::cancel_gage_cell_edit = [&] { ++cancels; };
    MainForm->go_to_page(mpEditGage);
    auto_save = autoSave;
    gage_edited = true;
    messageAnswer_ = answer;
    if (fileButton)
        MainForm->AdvToolBarPager1->fileButton()->click();
    else
        MainForm->go_to_page(mpFindGage);
    QCOMPARE(titles(), asked.isEmpty() ? QStringList() : QStringList{asked});
    if (!asked.isEmpty())
        QCOMPARE(questions_.at(0).messageKind, 2);
    QCOMPARE(posts, saved ? 1 : 0);
    QCOMPARE(cancels, saved ? 0 : 1);
    QVERIFY(!gage_edited);
}

void NavigationTest::newGageDroppedOnNo_data()
{
    QTest::addColumn<bool>("fileButton");
    QTest::newRow("page change") << false;
    QTest::newRow("file button") << true;
}

// "No" to the unsaved-changes question drops a new gage begun with Add New Gage: no blank gage is written later,
// when leaving Find Gage posts the master table.

void NavigationTest::newGageDroppedOnNo()
{
    QFETCH(bool, fileButton);
    startLoggedIn();
    MainForm->go_to_page(mpEditGage);
    MainForm->findChild<QToolButton *>(QStringLiteral("AddNewGageButton"))->click();
    Dataset &master = DataModule1->MasterTable;
    QVERIFY(master.isEditing());
    QVERIFY(gage_edited);
    messageAnswer_ = 7;
    if (fileButton)
        MainForm->AdvToolBarPager1->fileButton()->click();
    MainForm->go_to_page(mpFindGage);
    MainForm->go_to_page(mpOverdue);
    QCOMPARE(titles().size(), 1);
    QVERIFY(!gage_edited);
    QVERIFY(!master.isEditing());
    QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt(), 5);
    QCOMPARE(master.recordCount(), 5);
}

void NavigationTest::refreshKeepsTheRow()
{
    startLoggedIn();
    MainForm->go_to_page(mpFindGage);
    Dataset &master = DataModule1->MasterTable;
    QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("A-4")}));
    // Another desktop adds a gage.
    QVERIFY(DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('B-1')")) == 1);
    MainForm->refresh_grid(mpFindGage, false);
    QCOMPARE(master.recordCount(), 6);
    QCOMPARE(master.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-4"));
    QCOMPARE(MainForm->status_text(1), QStringLiteral("6 Gages"));
    QVERIFY(!posting_blocked);
    QVERIFY(!QGuiApplication::overrideCursor());   // the hourglass is gone again
}

void NavigationTest::refreshCountsTheRowsShown_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("command");   // the button or popup item clicked
    QTest::addColumn<QString>("suffix");
    QTest::newRow("overdue button") << 0 << "RefreshOverdueButton" << " Overdue Gages";
    QTest::newRow("overdue popup") << 0 << "OverdueRefreshGridPopup" << " Overdue Gages";
    QTest::newRow("find gage button") << 1 << "FindGageRefreshGridButton" << " Gages";
    QTest::newRow("check-in button") << 4 << "CheckinRefreshButton" << " Gages Checked Out";
}

// Another desktop adds a gage that every page with a count shows; after Refresh Grid the status bar counts the rows
// the grid shows now.
void NavigationTest::refreshCountsTheRowsShown()
{
    QFETCH(int, page);
    QFETCH(QString, command);
    QFETCH(QString, suffix);
    startLoggedIn();
    MainForm->go_to_page(page);
    DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, frequency, active, "
                                                    "checkedout) VALUES ('C-1', ?, 12, -1, 1)"),
                                     {QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00")});
    const QString before = MainForm->status_text(1);
    if (auto *button = MainForm->findChild<QToolButton *>(command))
        button->click();
    else if (auto *item = MainForm->findChild<QAction *>(command))
        item->trigger();
    else
        QFAIL(qPrintable(command));
    const Dataset &shown = page == mpOverdue ? DataModule1->OverDueTable
                           : page == mpFindGage ? DataModule1->MasterTable : DataModule1->GageLogTable;
    QCOMPARE(MainForm->status_text(1), QString::number(shown.recordCount()) + suffix);
    QVERIFY2(MainForm->status_text(1) != before, qPrintable(before));   // the new gage is counted
}

void NavigationTest::cursorsAreOneSetting()
{
    set_wait_cursor(true);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    set_busy_cursor(true);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    set_wait_cursor(true);
    set_busy_cursor(false);   // one "off" after any number of "on"
    QVERIFY(!QGuiApplication::overrideCursor());
    set_wait_cursor(false);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void NavigationTest::f5ByPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("overdue") << 0 << true;
    QTest::newRow("find gage") << 1 << true;
    QTest::newRow("edit gage") << 2 << false;
    QTest::newRow("calibration") << 3 << false;
    QTest::newRow("check-in") << 4 << true;
}

void NavigationTest::f5ByPage()
{
    QFETCH(int, page);
    QFETCH(bool, refreshes);
    startLoggedIn();
    MainForm->go_to_page(page);
    // A gage due today that a refresh would show on every page with a grid.
    DataModule1->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, duedate, frequency, active, "
                                                    "checkedout) VALUES ('C-1', ?, 12, -1, 1)"),
                                     {QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00")});
    const int overdue = DataModule1->OverDueTable.recordCount();
    const int master = DataModule1->MasterTable.recordCount();
    const int log = DataModule1->GageLogTable.recordCount();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F5);
    const int grown = (DataModule1->OverDueTable.recordCount() - overdue) + (DataModule1->MasterTable.recordCount() - master)
        + (DataModule1->GageLogTable.recordCount() - log);
    QCOMPARE(grown, refreshes ? 1 : 0);
}

void NavigationTest::missingHelpFile()
{
    startLoggedIn();
    MainForm->show_help();
    QCOMPARE(titles(), QStringList({"Cannot Find Help File"}));
    QCOMPARE(questions_.at(0).body, folder() + QStringLiteral("TarnwickHelp.chm"));
}

void NavigationTest::helpHandedToDesktop_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("help file") << QStringList{"TarnwickHelp.chm"} << "TarnwickHelp.chm";
    QTest::newRow("user guide only") << QStringList{"TarnwickHelp.html"} << "TarnwickHelp.html";
    QTest::newRow("help file before the guide") << QStringList{"TarnwickHelp.html", "TarnwickHelp.chm"}
                                                << "TarnwickHelp.chm";
}

void NavigationTest::helpHandedToDesktop()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    startLoggedIn();
    for (const QString &name : files) {
        QFile help(folder() + name);
        QVERIFY(help.open(QIODevice::WriteOnly));
    }
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    MainForm->show_help();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(questions_.size(), 0);
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(folder() + opened)}));
}

// A desktop with no program for the help file (an object without the catcher's slot stands for one): the file and
// why are named, where the desktop itself says nothing.
void NavigationTest::helpWithoutProgramIsNamed()
{
    startLoggedIn();
    QFile guide(folder() + QStringLiteral("TarnwickHelp.html"));
    QVERIFY(guide.open(QIODevice::WriteOnly));
    guide.close();
    QObject noProgram;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &noProgram, "open");
    MainForm->show_help();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(questions_.at(0).title, QStringLiteral("Cannot Open File"));
    QCOMPARE(questions_.at(0).body, guide.fileName() + QStringLiteral("\r\nThis computer has no program set up to open it."));
}

void NavigationTest::overdueRowOpensCalibration()
{
    startLoggedIn();
    emit MainForm->cxOverdueGridDBTableView1->cellDoubleClicked(0, 0);
    QCOMPARE(current_page, int(mpCalibration));
    QCOMPARE(previous_page, int(mpOverdue));
    QCOMPARE(MainForm->CalNav->text(), QStringLiteral("Overdue"));
}

void NavigationTest::editOverdueGageLocatesIt()
{
    startLoggedIn();
    DataModule1->MasterTable.first();   // A-1; the Overdue page's second row is A-2
    MainForm->cxOverdueGridDBTableView1->setFocusedSourceRow(1);
    const QString overdueSerial = DataModule1->OverDueTable.fieldByName(QStringLiteral("gagesn")).asString();
    QCOMPARE(overdueSerial, QStringLiteral("A-2"));
    MainForm->findChild<QToolButton *>(QStringLiteral("EditOverdueButton"))->click();
    QCOMPARE(current_page, int(mpEditGage));
    QCOMPARE(previous_page, int(mpOverdue));
    QCOMPARE(MainForm->EditGageNav->text(), QStringLiteral("Gages"));
    QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), overdueSerial);
}

void NavigationTest::fileButtonOpensSettingsView()
{
    startLoggedIn();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    RibbonBar *ribbon = MainForm->AdvToolBarPager1;
    QCOMPARE(ribbon->fileButton()->objectName(), QStringLiteral("AdvShapeButton1"));
    ribbon->fileButton()->click();
    QVERIFY(ribbon->isApplicationMenuOpen());
    QVERIFY(MainForm->Frame11->isVisible());
    ribbon->fileButton()->click();
    QVERIFY(!ribbon->isApplicationMenuOpen());
}

void NavigationTest::pageTabClosesSettingsView_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("another page") << 0 << 1;
    QTest::newRow("the page under the settings") << 1 << 1;
}

// The settings open, a page tab clicked: the settings close and the page shows, its ribbon groups uncovered.
void NavigationTest::pageTabClosesSettingsView()
{
    QFETCH(int, from);
    QFETCH(int, to);
    startLoggedIn();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    MainForm->go_to_page(from);
    RibbonBar *ribbon = MainForm->AdvToolBarPager1;
    ribbon->fileButton()->click();
    QVERIFY(MainForm->Frame11->isVisible());
    QTabBar *tabs = ribbon->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(to).center());
    QVERIFY(!ribbon->isApplicationMenuOpen());
    QVERIFY(!MainForm->Frame11->isVisible());
    QCOMPARE(current_page, to);
    QCOMPARE(MainForm->Notebook1->currentIndex(), to);
    QWidget *groups = ribbon->page(to);
    QVERIFY(groups->isVisible());
    // Nothing lies over the ribbon's groups or the page.
    for (QWidget *shown : {groups, MainForm->Notebook1->currentWidget()}) {
        const QPoint centre = shown->mapTo(MainForm, shown->rect().center());
        QWidget *top = MainForm->childAt(centre);
        QVERIFY(top == shown || shown->isAncestorOf(top));
    }
    QCOMPARE(questions_.size(), 0);
}

void NavigationTest::ctrlFShowsScanWindow()
{
    startLoggedIn();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    QVERIFY(!ScanForm->isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(ScanForm->isVisible());
    QVERIFY(!ScanForm->isModal());
}

void NavigationTest::permissionsReachNamedControls_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("granted");
    QTest::newRow("every permission") << "tester" << true;
    QTest::newRow("no permission") << "viewer" << false;
}

void NavigationTest::permissionsReachNamedControls()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    for (const char *name : {"CheckinButton", "CheckOutButton", "EditGageButton", "EditGridButton",
                             "GenerateSerialButton", "AddNewGageButton", "CopytoNewGageButton", "DeleteRowButton",
                             "SaveNewCalibrationButton"}) {
        QToolButton *button = MainForm->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isEnabled() == granted, name);
    }
    // Every command, popup item and settings control of the permission table, as the pages that make them
    // (check-out, calibration, Edit Gage, reports, settings, status list) build them in the real window: each one
    // is there and follows the user.
    const ControlRegistry &controls = SecurityForm->controls();
    for (const char *name : {
             "AddGageFieldButton", "DeleteGageFieldButton", "FindGageCheckInPopup", "FindGageCheckOutPopup",
             "FindGageOutforCalibrationPopup", "OverdueCheckOutPopup", "OverdueOutforCalibrationPopup",
             "FindGageEditGridPopup", "FindGageEditGagePopup", "OverdueEditGagePopup", "InspectorGetFilenamePopup",
             "TestPointAddRowPopup", "FindGageDeleteRowPopup", "TestPointDeleteRowPopup",
             "DeleteRowCalibrationHistoryPopup", "CalibrationHistoryEditGridPopup", "AdministrationButton",
             "AddDatabaseFieldButton", "DeleteDatabaseFieldButton", "CleanDatabaseButton", "AutoLogonCheckbox",
             "SettingsDatabaseSaveButton", "CalibrationSaveButton", "ReportsSaveButton", "LabelsSaveButton",
             "AddCalibrationFieldButton", "DeleteCalibrationFieldButton", "EditOverdueReportButton",
             "EditGageReportButton", "EditCalibrationReportButton", "EditCalibrationHistoryButton",
             "EditCheckoutButton", "ComboBox2"}) {
        const QList<QObject *> found = controls.find(QLatin1String(name));
        QVERIFY2(found.size() == 1, name);
        QVERIFY2(found.first()->property("enabled").toBool() == granted, name);
    }
    for (const char *name : {"SettingsDatabase", "SettingsReports", "SettingsTables", "SettingsLabels",
                             "SettingsCalibration", "SettingsStatus", "SettingsOther"}) {
        auto *item = MainForm->Frame11->findChild<QToolButton *>(QLatin1String(name));
        QVERIFY2(item, name);
        QVERIFY2(item->isHidden() == !granted, name);
    }
    QCOMPARE(calibrate_allowed, granted);
    for (const char *name : {"CalibrationInspectorBar", "cxDBVerticalGrid1"})
        QVERIFY2(controls.find(QLatin1String(name)).value(0)->property("readOnly").toBool() == !granted, name);
    for (const char *name : {"TestPointGrid", "cxFindGageGridDBTableView1", "cxGageFieldsGrid1DBTableView1",
                             "cxCalibrationFieldsDBTableView1"})
        QVERIFY2(controls.find(QLatin1String(name)).value(0)->property("editing").toBool() == granted, name);
}

void NavigationTest::editGageCommandChecksThePermission_data()
{
    permissionsReachNamedControls_data();
}

// A disabled button is not the only guard: the command itself refuses a user without "Edit Gage".

void NavigationTest::editGageCommandChecksThePermission()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    QToolButton *button = MainForm->findChild<QToolButton *>(QStringLiteral("EditGageButton"));
    QVERIFY(button);
    button->setEnabled(true);   // as if the command came some other way than the button
    button->click();
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(granted ? mpEditGage : mpOverdue));
    QCOMPARE(questions_.size(), granted ? 0 : 1);
}

void NavigationTest::editGridShowsTheGridsStateFromTheStart_data()
{
    permissionsReachNamedControls_data();
}

// "Edit Grid" (button and popup item) shows whether the Find Gage grid is editable from the first moment: on for a
// user with "Edit Gage", off (and the grid not editable, the Find Gage grid's row keys off) for a user without.

void NavigationTest::editGridShowsTheGridsStateFromTheStart()
{
    QFETCH(QString, user);
    QFETCH(bool, granted);
    loginUser_ = user;
    startLoggedIn();
    GridView *grid = MainForm->cxFindGageGridDBTableView1;
    auto *button = MainForm->findChild<QToolButton *>(QStringLiteral("EditGridButton"));
    auto *item = MainForm->findChild<QAction *>(QStringLiteral("FindGageEditGridPopup"));
    QVERIFY(button && item);
    QCOMPARE(grid->isEditingEnabled(), granted);
    QCOMPARE(button->isChecked(), granted);
    QCOMPARE(item->isChecked(), granted);
    QCOMPARE(grid->isDeletingEnabled(), granted);
    QCOMPARE(grid->isInsertingEnabled(), granted);
    // The history's rows are changed only while its own "Edit Grid" is checked, which it is not at the start.
    QVERIFY(!MainForm->cxCalibrationHistoryGridDBTableView1->isEditingEnabled());
    QVERIFY(!MainForm->cxCalibrationHistoryGridDBTableView1->isDeletingEnabled());
    if (granted) {
        button->click();   // the first click switches editing off, and the button shows it
        QVERIFY(!grid->isEditingEnabled());
        QVERIFY(!button->isChecked());
        QVERIFY(!item->isChecked());
    }
}

namespace {

// What a page shows: its grid's serial numbers in row order, the focused row, the status bar, and the gage the
// page's commands act on.
QStringList page_shows(int page)
{
    QStringList shown;
    GridView *views[] = {MainForm->cxOverdueGridDBTableView1, MainForm->cxFindGageGridDBTableView1, nullptr,
                         MainForm->cxCalibrationHistoryGridDBTableView1, MainForm->cxCheckinGridDBTableView1};
    if (GridView *view = views[page]) {
        const QAbstractItemModel *model = view->model();
        const int serial = view->columnOfField(QStringLiteral("gagesn"));
        const int key = view->columnOfField(view == MainForm->cxCalibrationHistoryGridDBTableView1
                                                ? QStringLiteral("calibration_id") : QStringLiteral("gage_id"));
        for (int row = 0; model && row < model->rowCount(); ++row)
            shown << model->index(row, serial >= 0 ? serial : key).data().toString();
        shown << QStringLiteral("columns %1").arg(view->columnCount())
              << QStringLiteral("focused %1").arg(view->focusedSourceRow());
    }
    shown << MainForm->status_text(1);
    if (page == mpOverdue)
        return shown;
    Dataset &master = DataModule1->MasterTable;
    shown << (master.isActive() && !master.isEmpty() ? master.fieldByName(QStringLiteral("gagesn")).asString()
                                                     : QStringLiteral("no gage"));
    if (page == mpEditGage)
        shown << MainForm->EditGageNav->text();
    return shown;
}

}  // namespace

// The window's start reads only the Overdue page's gages; every page shows, when first shown, what it showed when
// everything was read at start.
void NavigationTest::overdueFirstShowsEachPageAsBefore_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Overdue") << int(mpOverdue);
    QTest::newRow("Find Gage") << int(mpFindGage);
    QTest::newRow("Edit Gage") << int(mpEditGage);
    QTest::newRow("Calibration") << int(mpCalibration);
    QTest::newRow("Check-In") << int(mpCheckIn);
}

void NavigationTest::overdueFirstShowsEachPageAsBefore()
{
    QFETCH(int, page);
    startLoggedIn();
    MainForm->AdvToolBarPager1->setCurrentIndex(page);
    const QStringList before = page_shows(page);
    QVERIFY2(!before.contains(QStringLiteral("no gage")) && !before.contains(QString()),
             qPrintable(before.join(QLatin1Char('|'))));

    QVERIFY(!restart(StartReading::OverdueFirst).quit);
    QVERIFY(DataModule1->OverDueTable.isActive());
    QVERIFY(!DataModule1->MasterTable.isActive());   // not read yet
    QVERIFY(!DataModule1->GageLogTable.isActive());
    MainForm->AdvToolBarPager1->setCurrentIndex(page);
    QCOMPARE(page_shows(page), before);
    QCOMPARE(DataModule1->MasterTable.isActive(), page != mpOverdue);
}

void NavigationTest::overdueFirstReadsTheRestAfterFirstPaint()
{
    startLoggedIn(StartReading::OverdueFirst);
    QVERIFY(!DataModule1->MasterTable.isActive());
    const QStringList overdue = page_shows(mpOverdue);
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QTRY_VERIFY(DataModule1->MasterTable.isActive());
    QVERIFY(DataModule1->GageLogTable.isActive());
    QVERIFY(DataModule1->TestPointsTable.isActive());
    QCOMPARE(MainForm->cxFindGageGridDBTableView1->model()->rowCount(), 5);
    QCOMPARE(MainForm->cxCheckinGridDBTableView1->model()->rowCount(), 2);
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpOverdue));
    QCOMPARE(page_shows(mpOverdue), overdue);   // the page in sight is left as it was
}

namespace {

// What the Overdue page shows as it is painted the first time.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(GridView *grid) : grid_(grid) { grid->treeView()->viewport()->installEventFilter(this); }
    bool seen = false;
    bool unread = false;          // overdue rows were still to be read
    int datasetRows = -1, gridRows = -1, shownRows = -1;
    QString status;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            unread = DataModule1->OverDueTable.hasUnreadRows();
            datasetRows = DataModule1->OverDueTable.recordCount();
            gridRows = grid_->model()->rowCount();
            shownRows = grid_->treeView()->model()->rowCount();
            status = MainForm->status_text(1);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    GridView *grid_;
};

}  // namespace

// The start reads the first overdue rows only, yet the first paint counts them all: the grid's rows and the status
// bar are those of a start that read everything; after that paint the dataset holds every row.
void NavigationTest::overdueFirstPaintsTheWholeCount()
{
    startLoggedIn();
    const QStringList whole = page_shows(mpOverdue);
    QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);

    QVERIFY(!restart(StartReading::OverdueFirst).quit);
    FirstPaint paint(MainForm->cxOverdueGridDBTableView1);
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    QTRY_VERIFY(paint.seen);
    QVERIFY(paint.unread);   // the start left rows for after the paint
    QCOMPARE(paint.datasetRows, 2);
    QCOMPARE(paint.gridRows, 2);
    QCOMPARE(paint.shownRows, 2);
    QCOMPARE(paint.status, QStringLiteral("2 Overdue Gages"));
    QTRY_VERIFY(!DataModule1->OverDueTable.hasUnreadRows());
    QTRY_VERIFY(DataModule1->MasterTable.isActive());
    QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);
    QCOMPARE(page_shows(mpOverdue), whole);
}

// Whatever reads the other pages' gages (the first paint, a command, a page) reads the overdue rows left first.
void NavigationTest::overdueFirstRestReadWithThePages()
{
    startLoggedIn(StartReading::OverdueFirst);
    QVERIFY(DataModule1->OverDueTable.hasUnreadRows());
    QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);
    DataModule1->ensure_loaded();
    QVERIFY(!DataModule1->OverDueTable.hasUnreadRows());
    QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);
    QVERIFY(DataModule1->MasterTable.isActive());
}

// A window that shows before the first paint (the login, a message) may wait on the user for long: the overdue rows
// left are read before it shows, so that the read left open does not hold other desktops' writes back meanwhile.
void NavigationTest::overdueFirstRestReadBeforeAnotherWindow()
{
    startLoggedIn(StartReading::OverdueFirst);
    QVERIFY(DataModule1->OverDueTable.hasUnreadRows());
    QWidget child(MainForm);
    child.show();   // not a window of its own: nobody waits on it
    QVERIFY(DataModule1->OverDueTable.hasUnreadRows());
    QDialog dialog;
    dialog.show();
    QVERIFY(!DataModule1->OverDueTable.hasUnreadRows());
    QCOMPARE(DataModule1->OverDueTable.recordCount(), 2);
    QVERIFY(!DataModule1->MasterTable.isActive());   // the other pages' gages still wait for the paint
    // Another desktop writes the file at once.
    Connection other;
    QString error;
    QVERIFY2(other.openSqliteFile(folder() + QStringLiteral("gages.mdb"), &error), qPrintable(error));
    QCOMPARE(other.exec(QStringLiteral("UPDATE gagemaster SET GageUser = 'other' WHERE gagesn = 'A-1'")), 1);
    other.close();
}

// Commands reachable from the Overdue page before the rest is read get the gages they act on.
void NavigationTest::overdueFirstCommandsGetTheGages_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Edit Gage of the Overdue row") << "edit";
    QTest::newRow("Ctrl+F scan") << "scan";
    QTest::newRow("popup Check Out") << "checkout";
}

void NavigationTest::overdueFirstCommandsGetTheGages()
{
    QFETCH(QString, command);
    startLoggedIn(StartReading::OverdueFirst);
    QVERIFY(!DataModule1->MasterTable.isActive());
    // A-2 (checked out already) for the page change, A-1 to be checked out.
    MainForm->cxOverdueGridDBTableView1->setFocusedSourceRow(command == QLatin1String("checkout") ? 0 : 1);
    if (command == QLatin1String("edit")) {
        MainForm->findChild<QToolButton *>(QStringLiteral("EditOverdueButton"))->click();
        QCOMPARE(current_page, int(mpEditGage));
        QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-2"));
    } else if (command == QLatin1String("scan")) {
        MainForm->FormKeyDown(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ScanForm->isVisible());
    } else {
        QAction *action = MainForm->findChild<QAction *>(QStringLiteral("OverdueCheckOutPopup"));
        QVERIFY(action);
        action->trigger();
    }
    QVERIFY(DataModule1->MasterTable.isActive());
    QVERIFY(!DataModule1->OverDueTable.hasUnreadRows());
    QCOMPARE(MainForm->cxFindGageGridDBTableView1->model()->rowCount(), 5);
    QCOMPARE(MainForm->cxCheckinGridDBTableView1->model()->rowCount(), command == QLatin1String("checkout") ? 3 : 2);
}

QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
