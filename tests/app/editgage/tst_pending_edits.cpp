// What the user typed and has not stored yet, in a grid cell editor, the Edit Gage rows or the calibration history,
// and then a command that moves, reads again, cancels or changes a gage: the value is stored on the record it was
// typed into, or the user is asked. The program runs as it does for a user; the editors are typed into as the user
// types and left open.
#include "tests/app/editgage/WindowFixture.h"

#include "app/data/DataUnit1.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/scan/ScanUnit.h"
#include "platform/grid/DateText.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QImage>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace TarnwickTypes;
using editgagefixture::click_tab;
using editgagefixture::type_in_row;
using editgagefixture::Window;

namespace {

// Five gages, G-0003 with one calibration of 4 March 2020; a text field in the calibration editor.
const QStringList kGages = {
    "INSERT INTO gagemaster (gagesn, GageLocation, GageDescription, frequency, duedate) VALUES "
    "('G-0001', 'Shop', 'One', 12, '2031-01-01 00:00:00'), ('G-0002', 'Shop', 'Two', 12, '2031-01-01 00:00:00'), "
    "('G-0003', 'Shop', 'Three', 12, '2031-01-01 00:00:00'), ('G-0004', 'Shop', 'Four', 12, '2031-01-01 00:00:00'), "
    "('G-0005', 'Shop', 'Five', 12, '2031-01-01 00:00:00')",
    "ALTER TABLE calibrationheader ADD COLUMN Remarks VARCHAR(50)",
    "INSERT INTO calibrationcolumns (\"order\", fieldname, heading) VALUES (5, 'Remarks', 'Remarks')",
    "INSERT INTO calibrationheader (gage_id, calibrationdate, NumUses, Remarks) VALUES (3, '2020-03-04 00:00:00', 1, 'old')"};

// A report of one title line: a report that walks no dataset.
const QByteArray kPlainReport = "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Top=\"0\" "
                                "Height=\"20\"><TfrxMemoView Name=\"T1\" Left=\"0\" Top=\"0\" Width=\"200\" "
                                "Height=\"18\" Text=\"Plain\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>\n";

// Runs one SQL query on the program's own connection and returns its single value, so each check
// reads what is in the database rather than what a grid or editor shows.
QVariant stored(const QString &sql)
{
    return DataModule1->ADOConnection1.scalar(sql);
}

// Looks the control up by its object name among the main window's descendants; commands name their
// buttons this way instead of through members.
QToolButton *button(const char *name)
{
    return MainForm->findChild<QToolButton *>(QLatin1String(name));
}

QAction *action(const char *name)
{
    return MainForm->findChild<QAction *>(QLatin1String(name));
}


// The open cell or row editor is found as the widget that has the keyboard focus; the result is
// null when the focus is anywhere other than a QLineEdit.
QLineEdit *focused_line()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

// Opens the editor of the focused row's cell of `field` and types `text`, as the user does; the editor stays open.
void type_in_cell(GridView *view, const QString &field, const QString &text)
{
    // columnOfField gives a negative column for a field the grid does not show; the check then
    // fails with the field's name as its message.
    const int column = view->columnOfField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    QTreeView *tree = view->treeView();
    // Takes the cell in the row already focused, so a row must have been focused first, as
    // onFindGage and onHistory do.
    const QModelIndex cell = tree->currentIndex().siblingAtColumn(column);
    QVERIFY(cell.isValid());
    tree->setCurrentIndex(cell);
    // edit() opens the cell's editor and gives it the focus, which is how focused_line finds it on
    // the next line.
    tree->edit(cell);
    QLineEdit *editor = focused_line();
    QVERIFY2(editor, "no cell editor opened");
    // Selecting first makes the typed text replace the cell's value: "Shop" typed over becomes
    // "Typed77", not "ShopTyped77".
    editor->selectAll();
    QTest::keyClicks(editor, text);
}


}  // namespace

// Each test calls start() for a fresh window on a freshly seeded database, and cleanup() destroys
// it after every test and every data row, so no row sees another's changes.
class TestPendingEdits : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;

    // Seeds the five gages, then writes the one-line report and an 8x8 picture into the fixture's
    // folder, so Print, Preview, scripts and Get Filename all find real files.
    void start()
    {
        w_ = std::make_unique<Window>();
        QVERIFY(w_->start(kGages));
        QFile report(w_->folder() + QStringLiteral("plain.fr3"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write(kPlainReport);
        report.close();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(w_->path(QStringLiteral("gage.png"))));
        MainForm->show();
        MainForm->activateWindow();
        // Key clicks and the focus-based helpers only work once the main window is active, so the
        // test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    // Find Gage on `serial`, the row focused in the grid.
    void onFindGage(const QString &serial)
    {
        // Switches to Find Gage, moves the master dataset onto the serial and focuses that same
        // record's row in the grid, so the grid's focused row and the dataset's current record
        // agree.
        click_tab(mpFindGage);
        Dataset &master = DataModule1->MasterTable;
        QVERIFY(master.locate(QStringLiteral("gagesn"), {serial}));
        MainForm->cxFindGageGridDBTableView1->setFocusedSourceRow(master.recNo(), true);
    }

    // The Calibration page of G-0003, its history editable, the calibration's row focused.
    void onHistory()
    {
        onFindGage(QStringLiteral("G-0003"));
        click_tab(mpCalibration);
        // setChecked alone emits toggled, not triggered; emitting triggered as well runs the
        // action's handler as a user's click on "Edit Grid" would.
        QAction *editGrid = CalibrationPage->CalibrationHistoryEditGridPopup;
        editGrid->setChecked(true);
        emit editGrid->triggered(true);
        QVERIFY(MainForm->cxCalibrationHistoryGridDBTableView1->isEditingEnabled());
        // Exactly one history row: the seeded calibration of G-0003.
        QCOMPARE(DataModule1->CalibrationHeaderQuery.recordCount(), 1);
        MainForm->cxCalibrationHistoryGridDBTableView1->setFocusedSourceRow(0, true);
    }

    // Turns each command name into the user's gesture for it; a name it does not know fails the
    // test instead of passing silently.
    void run_command(const QString &command)
    {
        // F5 is sent to the focused widget, the open editor when there is one, so the key arrives
        // where the user's would; with nothing focused it goes to the main window.
        if (command == "page Overdue")
            click_tab(mpOverdue);
        else if (command == "page Edit Gage")
            click_tab(mpEditGage);
        else if (command == "page Check-In")
            click_tab(mpCheckIn);
        else if (command == "page Find Gage")
            click_tab(mpFindGage);
        else if (command == "F5")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F5);
        else if (command == "Refresh Grid")
            action("FindGageRefreshGridPopup")->trigger();
        else if (command == "Check Out")
            button("CheckOutButton")->click();
        else if (command == "Check-In")
            action("FindGageCheckInPopup")->trigger();
        else if (command == "Out for Calibration")
            action("FindGageOutforCalibrationPopup")->trigger();
        else if (command == "Status")
            action("CheckoutItem2")->trigger();
        else if (command == "Scan") {
            // A scan find of G-0005 moves the gage record away from G-0003 while the typed value
            // is still pending.
            ScanForm->show_scan();
            ScanForm->findChild<QRadioButton *>(QStringLiteral("ScanFind"))->setChecked(true);
            ScanForm->Edit1->setText(QStringLiteral("G-0005"));
            ScanForm->BitBtn3->click();
            ScanForm->hide();
        } else if (command == "Get Filename") {
            // current_field_name picks the picture field, and chosenFiles answers the file dialog
            // with gage.png, so the popup stores that path without a real dialog.
            current_field_name = QStringLiteral("picturelink");
            w_->chosenFiles = {w_->path(QStringLiteral("gage.png"))};
            Popups->InspectorGetFilenamePopup->trigger();
        } else if (command == "Print") {
            // All report settings point at plain.fr3, whose single title line needs no dataset, so
            // printing never moves a record itself.
            MainForm->Settings.GageReport = MainForm->Settings.CalibrationReport = MainForm->Settings.LabelReport
                = QStringLiteral("plain.fr3");
            const int page = MainForm->Notebook1->currentIndex();
            // The button depends on the page: Calibration prints the calibration report, Edit Gage
            // the label, and every other page the gage report.
            button(page == mpCalibration ? "PrintCalibrationButton"
                   : page == mpEditGage  ? "PrintLabelButton"
                                         : "PrintGageButton")
                ->click();
        } else if (command == "Preview") {
            MainForm->Settings.GageReport = MainForm->Settings.CalibrationReport = QStringLiteral("plain.fr3");
            const int page = MainForm->Notebook1->currentIndex();
            button(page == mpCalibration ? "PreviewCalibrationButton" : "PreviewGageButton")->click();
        } else if (command == "script") {
            // A script file written into the fixture folder before the scan find; the find of
            // G-0005 is expected to run it, and the script previews plain.fr3.
            QFile script(w_->folder() + QStringLiteral("scanfind.bas"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("a = previewreport(\"plain.fr3\")\r\n");
            script.close();
            ScanForm->show_scan();
            ScanForm->findChild<QRadioButton *>(QStringLiteral("ScanFind"))->setChecked(true);
            ScanForm->Edit1->setText(QStringLiteral("G-0005"));
            ScanForm->BitBtn3->click();
            ScanForm->hide();
        } else if (command == "Login") {
            // Login is clicked with a value pending, as any other command is.
            MainForm->Frame11->LoginButton->click();
        } else if (command == "Save New Calibration") {
            button("SaveNewCalibrationButton")->click();
        } else if (command == "close") {
            // The close must be accepted; the database is reopened afterwards so stored() can
            // still read what the close wrote.
            QVERIFY(MainForm->close());
            QString error;   // closing closed the connection
            QVERIFY2(DataModule1->ADOConnection1.openSqliteFile(w_->folder() + QStringLiteral("gages.mdb"), &error),
                     qPrintable(error));
        } else {
            // QFAIL returns from run_command only; the caller checks currentTestFailed before
            // going on.
            QFAIL(qPrintable("unknown command " + command));
        }
    }

private slots:
    // Destroying the window after each test or row closes it and its connection before the next
    // start().
    void cleanup() { w_.reset(); }

    void typedValueIsStoredOnItsRecord_data();
    void typedValueIsStoredOnItsRecord();
    void newGageKeepsItsRowsAtGetFilename();
    void calibrationDateIsTheUsersOnly();
    void scriptReportLeavesTheRecords();
    void historyEditGridSwitchesEveryChange();
    void useCountOfTheGageIsShownNotTyped();
};

void TestPendingEdits::typedValueIsStoredOnItsRecord_data()
{
    QTest::addColumn<QString>("editor");    // "cell": Find Gage cell; "entered": the same after Enter; "rows": Edit
                                            // Gage rows; "history": the calibration history's cell; "calibration":
                                            // the calibration editor (a new calibration: kept, or saved)
    QTest::addColumn<QString>("field");
    // The command run while the editor is still open, spelled as run_command knows it.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("asked");     // the question's title, "" when none is asked

    const QStringList findCommands = {"page Overdue", "page Edit Gage", "page Check-In", "page Calibration", "F5",
                                      "Refresh Grid", "Check Out", "Check-In", "Out for Calibration", "Status", "Scan",
                                      "Print", "Preview", "script", "Login", "close"};
    for (const QString &command : findCommands) {
        if (command == "page Calibration")
            continue;   // the Calibration page stored it already; kept out of the table on purpose: nothing to show
        // Check-in clears the gage's user: the location is typed there.
        const QString field = command == "Check-In" ? "GageLocation" : "GageUser";
        // No grid cell command asks anything: each is expected to store the value silently on
        // G-0003.
        QTest::addRow("grid cell, %s", qPrintable(command)) << "cell" << field << command << "";
    }
    // After Enter the editor has closed and the value sits in the dataset's edit buffer, a
    // different stage of pending, checked against the commands most likely to lose it.
    for (const char *command : {"Check Out", "Check-In", "F5", "page Edit Gage"})
        QTest::addRow("grid cell after Enter, %s", command)
            << "entered" << QString(QString(command) == "Check-In" ? "GageLocation" : "GageUser") << QString(command) << "";
    // Of the Edit Gage row commands, only leaving for Find Gage, running a script and scanning ask
    // with this title; the others store without asking.
    const QString unsaved = QStringLiteral("Changes have not been saved");
    for (const auto &[command, asked] : {std::pair<const char *, QString>{"page Find Gage", unsaved},
                                         {"Get Filename", ""}, {"close", ""}, {"Print", ""}, {"script", unsaved},
                                         {"Login", ""}, {"Scan", unsaved}})
        QTest::addRow("Edit Gage rows, %s", command) << "rows" << "GageLocation" << QString(command) << asked;
    // History rows edit the calibration record, so Remarks is typed there and its own calibration
    // row is checked.
    for (const char *command : {"page Find Gage", "page Overdue", "Print", "Preview", "Save New Calibration", "Login",
                                "close"})
        QTest::addRow("history cell, %s", command) << "history" << "Remarks" << QString(command) << "";
    // In the calibration editor, "Save New Calibration" stores Remarks as a new calibration; every
    // other command must leave the text in the editor and store nothing.
    for (const char *command : {"Print", "Preview", "script", "Login", "Save New Calibration"})
        QTest::addRow("calibration editor, %s", command) << "calibration" << "Remarks" << QString(command) << "";
}

// Types the same text into the chosen editor, leaves it open, runs the command and then checks
// where the text ended up, and whether the user was asked.
void TestPendingEdits::typedValueIsStoredOnItsRecord()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, command);
    QFETCH(QString, asked);
    start();
    // The same distinctive text in every row, so a count of records holding it shows every record
    // it reached.
    const QString typed = QStringLiteral("Typed77");
    InspectorBar *bar = CalibrationPage->CalibrationInspectorBar;
    if (editor == "calibration") {
        onFindGage(QStringLiteral("G-0003"));
        click_tab(mpCalibration);
        // The inspector bar's editor for the Remarks row is a QLineEdit; it gets the focus first
        // so the key clicks land in it.
        auto *edit = qobject_cast<QLineEdit *>(bar->editor(bar->rowOfField(field)));
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
    } else if (editor == "history") {
        onHistory();
        type_in_cell(MainForm->cxCalibrationHistoryGridDBTableView1, field, typed);
    } else if (editor == "rows") {
        onFindGage(QStringLiteral("G-0003"));
        click_tab(mpEditGage);
        type_in_row(field, typed);
    } else {
        onFindGage(QStringLiteral("G-0003"));
        type_in_cell(MainForm->cxFindGageGridDBTableView1, field, typed);
        if (editor == "entered") {
            QTest::keyClick(focused_line(), Qt::Key_Return);
            // QTRY_VERIFY waits until the dataset is editing, that is, until the value has left
            // the closed editor.
            QTRY_VERIFY(DataModule1->MasterTable.isEditing());   // the editor hands its value over, then closes
        }
    }
    // A QVERIFY inside a helper returns only from that helper, so a failure there is caught here
    // before the command runs on a broken setup.
    if (QTest::currentTestFailed())
        return;
    run_command(command);
    if (QTest::currentTestFailed())
        return;
    // A question with this title appears exactly when the row expects one, and never otherwise.
    QCOMPARE(w_->titles().contains(QStringLiteral("Changes have not been saved")), !asked.isEmpty());

    if (editor == "calibration" && command != "Save New Calibration") {
        // The text is still in its editor and on no calibration record.
        QCOMPARE(bar->text(bar->rowOfField(field)), typed);   // still there, to be saved
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Remarks = '%1'").arg(typed)).toInt(), 0);
        return;
    }
    if (editor == "calibration") {   // a new calibration of G-0003
        // The saved calibration belongs to gage_id 3, G-0003, the gage it was typed for.
        QCOMPARE(stored(QStringLiteral("SELECT gage_id FROM calibrationheader WHERE Remarks = '%1'").arg(typed)).toInt(), 3);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Remarks = '%1'").arg(typed)).toInt(), 1);
        return;
    }
    // On its own record, and on no other.
    const QString table = editor == "history" ? QStringLiteral("calibrationheader") : QStringLiteral("gagemaster");
    // Its own record is the seeded calibration for the history, and G-0003's row for the grid and
    // the Edit Gage rows.
    const QString own = editor == "history" ? QStringLiteral("calibration_id = 1")
                                            : QStringLiteral("gagesn = 'G-0003'");
    QCOMPARE(stored(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(field, table, own)).toString(), typed);
    // A count of one rules out a second copy: after "Scan", for instance, G-0005 must not hold
    // "Typed77" as well as G-0003.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'").arg(table, field, typed)).toInt(), 1);
}

// A new gage typed in, then its picture chosen: the gage is stored with everything typed, and its picture.
void TestPendingEdits::newGageKeepsItsRowsAtGetFilename()
{
    // A new gage is typed field by field in the Edit Gage rows, and "Get Filename" runs while that
    // insert is still pending.
    start();
    onFindGage(QStringLiteral("G-0003"));
    click_tab(mpEditGage);
    button("AddNewGageButton")->click();
    // Add New Gage must leave the master dataset inserting, with no record stored yet.
    QCOMPARE(DataModule1->MasterTable.state(), Dataset::State::Insert);
    type_in_row(QStringLiteral("gagesn"), QStringLiteral("N-1"));
    type_in_row(QStringLiteral("GageDescription"), QStringLiteral("New caliper"));
    type_in_row(QStringLiteral("GageLocation"), QStringLiteral("Lab"));
    type_in_row(QStringLiteral("frequency"), QStringLiteral("6"));
    run_command(QStringLiteral("Get Filename"));
    // No question is asked: choosing the picture stores the pending gage without asking.
    QCOMPARE(w_->questions.size(), 0);
    // One row has every typed value and the picture path together, so the insert and the picture
    // were stored as one record.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gagesn = 'N-1' AND GageDescription = "
                                   "'New caliper' AND GageLocation = 'Lab' AND frequency = 6 AND picturelink = '%1'")
                        .arg(w_->path(QStringLiteral("gage.png"))))
                 .toInt(),
             1);
    // Five seeded gages plus the new one: the insert was stored once, not twice.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt(), 6);
}

// A history row's values shown (Ctrl+click) and cleared again (click) leave the date of the next calibration today's.
void TestPendingEdits::calibrationDateIsTheUsersOnly()
{
    start();
    onFindGage(QStringLiteral("G-0003"));
    click_tab(mpCalibration);
    GridView *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    QTreeView *tree = history->treeView();
    const int dateColumn = history->columnOfField(QStringLiteral("calibrationdate"));
    history->setFocusedSourceRow(0, true);
    const QRect cell = tree->visualRect(tree->currentIndex().siblingAtColumn(dateColumn));
    InspectorBar *bar = CalibrationPage->CalibrationInspectorBar;
    const int dateItem = bar->rowOfField(QStringLiteral("calibrationdate"));
    const int remarks = bar->rowOfField(QStringLiteral("Remarks"));
    QVERIFY(dateItem >= 0 && remarks >= 0);

    // A Ctrl+click on the date cell copies the history row's values into the inspector bar, shown
    // here by the old Remarks.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QCOMPARE(bar->text(remarks), QStringLiteral("old"));
    // A plain click clears them again: the date text is empty while its value falls back to today.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(bar->text(dateItem), QString());
    QCOMPARE(bar->dateValue(dateItem), QDate::currentDate());
    // Its calendar opens on today too.
    auto *calendar = bar->editor(dateItem)->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QMenu *menu = qobject_cast<QMenu *>(calendar->parentWidget());
    QVERIFY(menu);
    emit menu->aboutToShow();
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());

    auto *edit = qobject_cast<QLineEdit *>(bar->editor(remarks));
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("new"));
    // The new calibration is saved with today's date and frequency 12, so the due date is twelve
    // months from today, not from the date that was shown and cleared.
    button("SaveNewCalibrationButton")->click();
    const QDate due = QDate::currentDate().addMonths(12);
    QCOMPARE(stored(QStringLiteral("SELECT duedate FROM gagemaster WHERE gagesn = 'G-0003'")).toDateTime().date(), due);
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Remarks = 'new'")).toInt(), 1);
}

// A script that stands on G-0005, previews a report and writes a field: the field is G-0005's.
void TestPendingEdits::scriptReportLeavesTheRecords()
{
    // The record starts on G-0002; the script moves to G-0005, previews and prints plain.fr3, then
    // sets a field.
    start();
    onFindGage(QStringLiteral("G-0002"));
    QFile script(w_->folder() + QStringLiteral("scanfind.bas"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("a = locaterow(\"gagesn\", \"G-0005\", 0)\r\na = previewreport(\"plain.fr3\")\r\n"
                 "a = printreport(\"plain.fr3\")\r\na = setfield(\"GageLocation\", \"Moved\")\r\n");
    script.close();
    ScanForm->show_scan();
    ScanForm->Edit1->setText(QStringLiteral("G-0005"));
    ScanForm->BitBtn3->click();
    // After both reports the master dataset is still on G-0005, where the script placed it.
    QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("G-0005"));
    // Posting whatever setfield left in the edit buffer, so stored() reads the value from the
    // database.
    if (DataModule1->MasterTable.isEditing())
        DataModule1->MasterTable.post();
    // The single "Moved" row belongs to G-0005 and not to G-0002, where the test began.
    QCOMPARE(stored(QStringLiteral("SELECT gagesn FROM gagemaster WHERE GageLocation = 'Moved'")).toString(),
             QStringLiteral("G-0005"));
}

// The history's "Edit Grid" switches typing, deleting, inserting and appending together; its gage column is never
// typed in.
void TestPendingEdits::historyEditGridSwitchesEveryChange()
{
    start();
    onFindGage(QStringLiteral("G-0003"));
    click_tab(mpCalibration);
    GridView *history = MainForm->cxCalibrationHistoryGridDBTableView1;
    QAction *editGrid = CalibrationPage->CalibrationHistoryEditGridPopup;
    QTreeView *tree = history->treeView();
    // Ctrl+Delete on the first history row, with the tree focused as the user's would be.
    const auto deleteKey = [&] {
        history->setFocusedSourceRow(0, true);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    };
    // The first round checks the starting state; the second round checks the state after Edit Grid
    // was checked and unchecked again.
    for (int round = 0; round < 2; ++round) {   // at the start, and checked then unchecked again
        QVERIFY(!history->isEditingEnabled());
        QVERIFY(!history->isDeletingEnabled() && !history->isInsertingEnabled() && !history->isAppendingEnabled());
        // A queued answer, so that a delete question, if asked, would be answered; with editing
        // off none is asked and the single row remains.
        w_->answer = 6;
        deleteKey();
        QCOMPARE(w_->questions.size(), 0);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader")).toInt(), 1);
        editGrid->setChecked(true);
        emit editGrid->triggered(true);
        QVERIFY(history->isEditingEnabled());
        QVERIFY(history->isDeletingEnabled() && history->isInsertingEnabled() && history->isAppendingEnabled());
        // Even with editing on, the gage_id cell of the focused row is not editable.
        const QModelIndex gage = tree->currentIndex().siblingAtColumn(history->columnOfField(QStringLiteral("gage_id")));
        QVERIFY(gage.isValid());
        QVERIFY(!(gage.flags() & Qt::ItemIsEditable));
        editGrid->setChecked(false);
        emit editGrid->triggered(false);
    }
}

// With the gage counting its uses, the calibration's use count is the gage's: shown, not typed.
void TestPendingEdits::useCountOfTheGageIsShownNotTyped()
{
    // NumUses has a read-only editor, while the bar as a whole and the Remarks editor stay
    // editable, so the read-only state belongs to that one field.
    start();
    onFindGage(QStringLiteral("G-0003"));
    click_tab(mpCalibration);
    InspectorBar *bar = CalibrationPage->CalibrationInspectorBar;
    const int uses = bar->rowOfField(QStringLiteral("NumUses"));
    QVERIFY(uses >= 0);
    auto *edit = qobject_cast<QLineEdit *>(bar->editor(uses));
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    QVERIFY(!bar->isReadOnly());
    QVERIFY(!qobject_cast<QLineEdit *>(bar->editor(bar->rowOfField(QStringLiteral("Remarks"))))->isReadOnly());
}

// QTEST_MAIN builds the application object the window needs and runs each private slot as a test.
QTEST_MAIN(TestPendingEdits)
#include "tst_pending_edits.moc"
