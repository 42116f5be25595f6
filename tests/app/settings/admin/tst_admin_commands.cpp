// The administration commands in the running program (started in-process on a fixture database, the message seam
// and the login answering): "Add Field" and "Delete Field" with their messages and the datasets read again, the
// displayed-field rows, "Clean Database" with each answer, compacting that shrinks the file, and a file another
// program holds locked, reported with nothing damaged.
#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "tests/support/TestOutput.h"
#include "app/data/DatabaseClean.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/settings/admin/DatabaseAdminCommands.h"
#include "app/ui/settings/admin/DisplayedFieldGrids.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/Startup.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/DateText.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/security/LoginDialog.h"
#include "platform/system/MessageSeam.h"
#include "tests/app/ui/FixtureDatabase.h"
#include "tests/support/SeamTitles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace TarnwickTypes;
using DatabaseAdmin::CalibrationTable;
using DatabaseAdmin::GageTable;

namespace {

// Gages 1 and 2 exist; gage 9 does not. Orphans: two calibrations and one test point of gage 9, and the two results
// of that test point. An indexed column, which SQLite will not drop. The Edit Gage editor is to show a field Remark
// that does not exist yet.
const char *fixtureRows = R"(
ALTER TABLE gagemaster ADD Indexed VARCHAR(10);
CREATE INDEX gagemaster_indexed ON gagemaster (Indexed);
INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (1, '2024-01-01 00:00:00'), (2, '2024-01-02 00:00:00'),
  (9, '2024-01-03 00:00:00'), (9, '2024-01-04 00:00:00');
INSERT INTO testpoints (testpoint_id, gage_id, test_point) VALUES (1, 1, 'Zero'), (2, 9, 'Span');
INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (1, 1, 'a'), (3, 2, 'b'), (4, 2, 'c');
DELETE FROM gagecolumns;
INSERT INTO gagecolumns ("order", fieldname, heading, ListItems) VALUES (1, 'gagesn', 'Serial', NULL),
  (2, 'GageType', 'Type', 'Caliper' || char(13) || char(10) || 'Gauge block'), (3, 'Remark', 'Remark', NULL);
DELETE FROM calibrationcolumns;
INSERT INTO calibrationcolumns ("order", fieldname, heading) VALUES (1, 'calibrationdate', 'Date');
)";

// Rows that were written and deleted again: the file keeps their pages until it is compacted.
const char *bulkRows = R"(
CREATE TABLE bulk (t TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
  INSERT INTO bulk SELECT hex(randomblob(500)) FROM n;
DELETE FROM bulk;
)";

}  // namespace

// Runs the program's administration commands in-process against a fresh fixture database for each
// test, with the message seam and the login dialog answered by lambdas that record every question,
// so each test can compare the messages shown with what the database and the datasets hold
// afterwards.
class AdminCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function: it makes a new temporary folder, resets the
    // program's globals and installs the answerers and the ini the program reads.
    void init();
    // Qt Test calls this after every test function, even a failed one, to shut the program down
    // and undo what init and start installed.
    void cleanup();
    void addAndDropColumns();
    void deleteFieldAsksFirst_data();
    void deleteFieldAsksFirst();
    void addedFieldInTheEditor_data();
    void addedFieldInTheEditor();
    void refusals_data();
    void refusals();
    void refusedStatementShownAndDatasetsReopened();
    void displayedFieldRows_data();
    void displayedFieldRows();
    void newDisplayedFieldGoesLast_data();
    void newDisplayedFieldGoesLast();
    void displayedFieldGrids();
    void frameButtons();
    void clean_data();
    void clean();
    void cleanWithoutDatabase();
    void compactShrinksFile();
    void lockedFileReportedWithoutDamage();
    void commandsCheckTheirPermission();

private:
    // Every file of a test lives under this folder inside the temporary directory, which init
    // points the program's common documents at.
    QString folder() const { return dir_->path() + QStringLiteral("/Orvane/Tarnwick/"); }
    QString databaseFile() const { return folder() + QStringLiteral("gages.mdb"); }
    // Builds the database with the fixture rows plus extraRows, starts the program on it and wraps
    // its hooks with counters. A test must call it before using DataModule1 or MainForm.
    void start(const char *extraRows = nullptr);
    // The table text is appended after "FROM", so it may carry a WHERE clause.
    int count(const QString &table) const;
    // Titles of the recorded questions, in the order they were asked.
    QStringList titles() const { return testseam::titles(questions_); }

    // Held by pointer so init can make a new, empty directory for each test and cleanup can delete
    // it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Every question the seam answered, including plain messages, in order; start clears it so
    // only a command's own messages remain.
    QList<seam::Question> questions_;
    // Each question with buttons takes the first answer; once the list is empty it gets 6, the Yes
    // of the comment.
    QList<int> answers_;   // answers to the questions with buttons, in order; then Yes
    // Counts of calls to the wrapped hooks after start; init sets them back to zero.
    int editorBuilds_ = 0, dropdownFills_ = 0, settingsClosed_ = 0;
    // Tells cleanup whether finish_application must run.
    bool started_ = false;
    // Passed to addUser in start; commandsCheckTheirPermission clears it before starting to get a
    // user without rights.
    bool everyPermission_ = true;
};

void AdminCommandsTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // The nested folder must exist before the ini can be written into it.
    QVERIFY(QDir().mkpath(folder()));
    // The program looks up its common documents here, so the ini and gages.mdb written under
    // folder() are the files it uses.
    qputenv("TARNWICK_COMMON_DOCUMENTS", dir_->path().toLocal8Bit());
    // The program keeps its page and startup state in globals, and every test starts it again in
    // the same process, so these go back to their not-started values first.
    pages_enabled = startup_done = layout_ready = false;
    current_page = new_page = previous_page = mpOverdue;
    questions_.clear();
    answers_.clear();
    editorBuilds_ = dropdownFills_ = settingsClosed_ = 0;
    everyPermission_ = true;
    // Every question is recorded. Kind 0 is answered 1 without taking from answers_, so the queued
    // answers line up only with the questions that offer a choice.
    seam::setAnswerer([this](const seam::Question &question, QString *) {
        questions_ << question;
        if (question.messageKind == 0)
            return 1;
        return answers_.isEmpty() ? 6 : answers_.takeFirst();
    });
    // Logs in as the user that start adds to the fixture, with an empty password, so no dialog
    // waits for input.
    LoginDialog::setAnswerer([](QString *user, QString *password) {
        *user = QStringLiteral("tester");
        password->clear();
        return true;
    });
    // Set to a hook that does nothing while the program starts.
    startup_hooks::compile_default_script = [] {};
    // The ini names gages.mdb, the file databaseFile() creates, with CRLF line ends.
    QFile ini(folder() + QStringLiteral("Tarnwick.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\n");
}

void AdminCommandsTest::cleanup()
{
    // started_ is set before start_application, so a start that fails part way is still finished.
    if (started_)
        finish_application();
    started_ = false;
    // The hooks that start wrapped capture this test; clearing them lets the next start wrap the
    // program's own hooks again.
    startup_hooks::compile_default_script = {};
    startup_hooks::build_edit_gage_rows = {};
    admin_hooks::set_fieldname_dropdowns = {};
    admin_hooks::close_settings_view = {};
    // Cleared so no later message reaches this test's lists.
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    // Deleted last, after the program has ended and let go of its database file.
    dir_.reset();
}

void AdminCommandsTest::start(const char *extraRows)
{
    {
        fixture::Database db;
        QString error;
        QVERIFY2(db.create(databaseFile(), &error), qPrintable(error));
        // The user's rights depend on everyPermission_.
        QVERIFY2(db.addUser(QStringLiteral("tester"), &error, everyPermission_), qPrintable(error));
        // The two gages become gage ids 1 and 2, which fixtureRows points its calibrations and
        // test points at.
        QVERIFY(db.addGage(QStringLiteral("G-1"), 10, true, 12, 0, 0, 0, &error));
        QVERIFY(db.addGage(QStringLiteral("G-2"), 10, true, 12, 0, 0, 0, &error));
        QVERIFY2(db.run(fixtureRows, &error), qPrintable(error));
        if (extraRows)
            QVERIFY2(db.run(extraRows, &error), qPrintable(error));
    }
    // Set before the program starts so cleanup finishes it even when a check below fails.
    started_ = true;
    const StartResult result = start_application({QStringLiteral("tarnwick")});
    // A quit result would mean the login or the database setup stopped the program.
    QVERIFY(!result.quit);
    QVERIFY(DataModule1->database_connected());
    // The program's own hooks (the Edit Gage page, the settings frame), counted.
    startup_hooks::build_edit_gage_rows = [this, rebuild = startup_hooks::build_edit_gage_rows] {
        ++editorBuilds_;
        rebuild();
    };
    admin_hooks::set_fieldname_dropdowns = [this, fill = admin_hooks::set_fieldname_dropdowns] {
        ++dropdownFills_;
        fill();
    };
    admin_hooks::close_settings_view = [this, close = admin_hooks::close_settings_view] {
        ++settingsClosed_;
        close();
    };
    // Gives the grids a known size for the screenshots.
    MainForm->resize(1000, 700);
    // Drops any message shown while starting, so titles() lists only what the test's commands ask.
    questions_.clear();
}

int AdminCommandsTest::count(const QString &table) const
{
    // The program's own connection is used, so the count sees what the commands wrote.
    return DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

void AdminCommandsTest::addAndDropColumns()
{
    start();
    // Remark is listed in gagecolumns but not yet in gagemaster, so the editor has no row for it.
    QCOMPARE(EditGagePage->cxDBVerticalGrid1->rowOfField(QStringLiteral("Remark")), -1);
    // A memo field is reported as TEXT; a text of 50 below is reported as varchar(50).
    AddDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("Remark"), SqlDialect::ftMemo});
    QCOMPARE(titles(), QStringList{QStringLiteral("New Field Created")});
    QCOMPARE(questions_.last().body, QStringLiteral("\"Remark\", type = TEXT"));
    // The gage data is read again, so the grid shows the column, and the Edit Gage editor is rebuilt.
    QVERIFY(DataModule1->MasterTable.fieldIndex(QStringLiteral("Remark")) >= 0);
    QVERIFY(MainForm->cxFindGageGridDBTableView1->columnOfField(QStringLiteral("Remark")) >= 0);
    // One field added gives exactly one rebuild of the Edit Gage rows and one refill of the field
    // name lists.
    QCOMPARE(editorBuilds_, 1);
    QVERIFY(EditGagePage->cxDBVerticalGrid1->rowOfField(QStringLiteral("Remark")) >= 0);
    QCOMPARE(dropdownFills_, 1);

    MainForm->show();
    // A narrower window makes the grid scroll sideways, so the new column is reached by scrolling.
    MainForm->resize(1000, 500);
    MainForm->go_to_page(mpFindGage);
    QScrollBar *across = MainForm->cxFindGageGridDBTableView1->treeView()->horizontalScrollBar();
    across->setValue(across->maximum());   // the new column is the last
    // Lets the grid repaint after the scroll before it is grabbed.
    QTest::qWait(50);
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("admin-added-column.png"))));

    questions_.clear();
    AddDatabaseFieldButtonClick(*MainForm, {CalibrationTable, QStringLiteral("Technician"), SqlDialect::ftText50});
    QCOMPARE(titles(), QStringList{QStringLiteral("New Field Created")});
    QCOMPARE(questions_.last().body, QStringLiteral("\"Technician\", type = varchar(50)"));
    QVERIFY(DataModule1->CalibrationHeaderQuery.fieldIndex(QStringLiteral("technician")) >= 0);

    questions_.clear();
    // The column was created as Remark and is deleted as remark; the message below keeps the name
    // as typed.
    DeleteDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("remark"), SqlDialect::ftText50});
    QCOMPARE(titles(), (QStringList{QStringLiteral("Do You Want to Delete This Field and its data?"),
                                    QStringLiteral("Deleted Field")}));
    QCOMPARE(questions_.last().body, QStringLiteral("\"remark\" in gagemaster"));
    QCOMPARE(DataModule1->MasterTable.fieldIndex(QStringLiteral("Remark")), -1);
    QCOMPARE(MainForm->cxFindGageGridDBTableView1->columnOfField(QStringLiteral("Remark")), -1);
    QCOMPARE(EditGagePage->cxDBVerticalGrid1->rowOfField(QStringLiteral("Remark")), -1);
    // Dropping the column keeps both gage rows.
    QCOMPARE(DataModule1->MasterTable.recordCount(), 2);

    questions_.clear();
    // The first question is answered 6 from the empty answers_, which drops the column.
    DeleteDatabaseFieldButtonClick(*MainForm, {CalibrationTable, QStringLiteral("Technician"), SqlDialect::ftText50});
    QCOMPARE(titles(), (QStringList{QStringLiteral("Do You Want to Delete This Field and its data?"),
                                    QStringLiteral("Deleted Field")}));
    QCOMPARE(DataModule1->CalibrationHeaderQuery.fieldIndex(QStringLiteral("technician")), -1);
}

// A column that holds data is dropped only on Yes; No (the default) keeps the column and every value in it.
void AdminCommandsTest::deleteFieldAsksFirst_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("gage field, yes") << int(GageTable) << "Remark" << int(mrYes) << true;
    QTest::newRow("gage field, no") << int(GageTable) << "Remark" << int(mrNo) << false;
    QTest::newRow("calibration field, no") << int(CalibrationTable) << "Technician" << int(mrNo) << false;
}

void AdminCommandsTest::deleteFieldAsksFirst()
{
    QFETCH(int, table);
    QFETCH(QString, field);
    QFETCH(int, answer);
    QFETCH(bool, dropped);
    // Both columns exist, and Remark holds a value in both gage rows, so the delete would lose
    // data.
    start("ALTER TABLE gagemaster ADD Remark VARCHAR(50);"
          "ALTER TABLE calibrationheader ADD Technician VARCHAR(50);"
          "UPDATE gagemaster SET Remark = 'kept';");
    answers_ = {answer};
    // The table arrives as an int from the data rows and is turned back into the enum.
    DeleteDatabaseFieldButtonClick(*MainForm, {DatabaseAdmin::AdminTable(table), field, SqlDialect::ftText50});
    QCOMPARE(questions_.first().title, QStringLiteral("Do You Want to Delete This Field and its data?"));
    // A Yes/No question whose default is No, so Enter keeps the column.
    QCOMPARE(questions_.first().messageKind, int(mkYesNo));
    QCOMPARE(questions_.first().defaultResult, int(mrNo));
    QCOMPARE(titles().size(), dropped ? 2 : 1);   // "Deleted Field" after a Yes only
    const QString sqlTable = table == int(GageTable) ? QStringLiteral("gagemaster") : QStringLiteral("calibrationheader");
    // An empty real name means the column is gone from the table.
    QCOMPARE(DataModule1->ADOConnection1.realColumnName(sqlTable, field).isEmpty(), dropped);
    if (!dropped && table == int(GageTable))
        QCOMPARE(count(QStringLiteral("gagemaster WHERE Remark = 'kept'")), 2);
}

void AdminCommandsTest::addedFieldInTheEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // Each row pairs the field's type with the row kind the editor is to give it; names with
    // non-ASCII letters must work too.
    QTest::addColumn<int>("kind");   // of its Edit Gage row
    QTest::newRow("date") << "Received" << int(SqlDialect::ftDate) << int(EditorRow::Date);
    QTest::newRow("name with an umlaut") << QStringLiteral("Pr\u00fcfer") << int(SqlDialect::ftText50) << int(EditorRow::Text);
    QTest::newRow("cyrillic name, date") << QStringLiteral("\u0414\u0430\u0442\u0430") << int(SqlDialect::ftDate)
                                        << int(EditorRow::Date);
}

// A field added and named in the Edit Gage settings gets the editor of its kind, and a value the page hands over
// is stored under its name and read back.
void AdminCommandsTest::addedFieldInTheEditor()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, kind);
    // The field gets order 4, after the three fixture rows, under its own name as heading. The
    // name sits between quotes in the SQL, which holds for these rows since none contains a quote.
    const QByteArray row = QStringLiteral("INSERT INTO gagecolumns (\"order\", fieldname, heading) VALUES (4, '%1', '%1');")
                               .arg(name).toUtf8();
    // row outlives start, which takes only its bytes.
    start(row.constData());
    AddDatabaseFieldButtonClick(*MainForm, {GageTable, name, SqlDialect::AddedFieldType(type)});
    QCOMPARE(titles(), QStringList{QStringLiteral("New Field Created")});
    TEditGageGrid *editor = EditGagePage->cxDBVerticalGrid1;
    const int at = editor->rowOfField(name);
    QVERIFY(at >= 0);
    // The row's kind follows the type the column was added with.
    QCOMPARE(int(editor->rows().at(at).kind), kind);

    Dataset &master = DataModule1->MasterTable;
    // The value is typed into gage G-2's record.
    QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("G-2")}));
    const QDate date(2026, 12, 14);
    QWidget *cell = editor->editor(at);
    // The editor is either a line edit or a widget holding one, as a date editor may be.
    auto *typing = qobject_cast<QLineEdit *>(cell) ? qobject_cast<QLineEdit *>(cell) : cell->findChild<QLineEdit *>();
    QVERIFY(typing);
    // A date is typed in the program's display form for dates, so the page must parse it back.
    QTest::keyClicks(typing, kind == EditorRow::Date ? DateText::show(date) : QStringLiteral("J. Mueller"));
    // post_edit_gage writes the typed value; a refusal would add a message to titles().
    EditGagePage->post_edit_gage();
    QCOMPARE(titles(), QStringList{QStringLiteral("New Field Created")});   // nothing refused
    // Closing and opening reads the record from the database again, so the check below sees what
    // was stored, not what was typed.
    master.close();
    master.open();
    QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("G-2")}));
    if (kind == EditorRow::Date)
        QCOMPARE(master.fieldByName(name).asDateTime().date(), date);
    else
        QCOMPARE(master.fieldByName(name).asString(), QStringLiteral("J. Mueller"));
}

void AdminCommandsTest::refusals_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    // An empty body means the message has no text; "*" means its text is not checked.
    QTest::newRow("add, no name") << true << int(GageTable) << "" << "Need Field Name" << "";
    QTest::newRow("add, blanks only") << true << int(GageTable) << "   " << "Need Field Name" << "";
    // gagesn exists, so the name is refused in any case.
    QTest::newRow("add, existing name in other case") << true << int(GageTable) << "GAGESN" << "Field Name already exits" << "";
    QTest::newRow("add, existing calibration name") << true << int(CalibrationTable) << "numuses"
                                                     << "Field Name already exits" << "";
    QTest::newRow("add, blank inside") << true << int(GageTable) << "my field" << "Invalid Field Name"
                                       << "my field\r\nA field name starts with a letter and has only letters, digits and underscores (_).";
    // Text that would end the statement is refused as a name; its message text is not compared.
    QTest::newRow("add, statement in the name") << true << int(GageTable) << "x INT; DROP TABLE gagemaster"
                                                << "Invalid Field Name" << "*";
    QTest::newRow("delete, no name") << false << int(GageTable) << "" << "Need Field Name" << "";
    // Key fields are refused whatever their case: gage_id here, Gage_ID in the calibrations.
    QTest::newRow("delete, gage key in lower case") << false << int(GageTable) << "gage_id"
                                                    << "Cannot delete requied field" << "gage_id";
    QTest::newRow("delete, calibration's Gage_ID") << false << int(CalibrationTable) << "Gage_ID"
                                                   << "Cannot delete requied field" << "Gage_ID";
    QTest::newRow("delete, missing gage field") << false << int(GageTable) << "NoSuch"
                                                << "Field not found in table gagemaster" << "NoSuch";
    QTest::newRow("delete, missing calibration field") << false << int(CalibrationTable) << "NoSuch"
                                                       << "Field not found in table CalibrationHeader" << "NoSuch";
}

// Each refusal shows its one message and leaves the tables as they were.
void AdminCommandsTest::refusals()
{
    QFETCH(bool, add);
    QFETCH(int, table);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, body);
    start();
    Connection &c = DataModule1->ADOConnection1;
    // Column counts of both tables before the command, to show nothing was added or dropped.
    const int gageColumns = c.columns(QStringLiteral("gagemaster")).count();
    const int calibrationColumns = c.columns(QStringLiteral("calibrationheader")).count();
    // Every row asks for an integer; the refusals come before the type matters.
    const FieldRequest request{DatabaseAdmin::AdminTable(table), name, SqlDialect::ftInteger};
    if (add)
        AddDatabaseFieldButtonClick(*MainForm, request);
    else
        DeleteDatabaseFieldButtonClick(*MainForm, request);
    QCOMPARE(titles(), QStringList{title});
    if (body != QLatin1String("*"))
        QCOMPARE(questions_.last().body, body);
    QCOMPARE(c.columns(QStringLiteral("gagemaster")).count(), gageColumns);
    QCOMPARE(c.columns(QStringLiteral("calibrationheader")).count(), calibrationColumns);
    QCOMPARE(count(QStringLiteral("gagemaster")), 2);
    // A refused command does not rebuild the Edit Gage rows.
    QCOMPARE(editorBuilds_, 0);
}

// SQLite will not drop an indexed column: the database's reason is shown, the data read again, nothing changed.
void AdminCommandsTest::refusedStatementShownAndDatasetsReopened()
{
    start();
    // The question is answered 6 from the empty answers_, so the drop is really tried and the
    // database refuses it.
    DeleteDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("Indexed"), SqlDialect::ftText50});
    QCOMPARE(titles(), (QStringList{QStringLiteral("Do You Want to Delete This Field and its data?"), QStringLiteral("Failed to Delete")}));
    // The body starts with the field and table names, then a CRLF, then the database's reason.
    QVERIFY2(questions_.last().body.startsWith(QStringLiteral("Indexed in gagemaster\r\n")), qPrintable(questions_.last().body));
    QVERIFY(questions_.last().body.contains(QStringLiteral("Indexed"), Qt::CaseInsensitive));
    QVERIFY(DataModule1->MasterTable.isActive());
    QVERIFY(DataModule1->MasterTable.fieldIndex(QStringLiteral("Indexed")) >= 0);
    QCOMPARE(DataModule1->MasterTable.recordCount(), 2);
    // The datasets are reopened after the failure, which rebuilds the editor once.
    QCOMPARE(editorBuilds_, 1);
    // The busy cursor set during the command is taken down on the failing path too.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void AdminCommandsTest::displayedFieldRows_data()
{
    QTest::addColumn<bool>("gage");
    QTest::newRow("gagecolumns") << true;
    QTest::newRow("calibrationcolumns") << false;
}

// "Add Item" gives a new row to edit; "Delete Item" on a row never stored leaves the table as it was, on a stored row
// removes it from the table and the grid.
void AdminCommandsTest::displayedFieldRows()
{
    QFETCH(bool, gage);
    start();
    Dataset &settings = gage ? DataModule1->GageSettingsTable : DataModule1->CalibrationSettingsTable;
    const QString table = gage ? QStringLiteral("gagecolumns") : QStringLiteral("calibrationcolumns");
    // Both tests run the same steps; only the table, its dataset and its two commands change.
    const auto addItem = gage ? AddGageFieldButtonClick : AddCalibrationFieldButtonClick;
    const auto deleteItem = gage ? DeleteGageFieldButtonClick : DeleteCalibrationFieldButtonClick;
    const int stored = count(table);

    // A new row, typed in but never stored, simply goes away: nothing is written, so no key is spent on it.
    const auto written = [] { return DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT total_changes()")).toInt(); };
    // The key is an autoincrement one, so sqlite_sequence holds the last key handed out; an insert
    // would raise it even if the row were deleted again.
    const auto lastKey = [&table] {
        return DataModule1->ADOConnection1
            .scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table})
            .toInt();
    };
    const int changesBefore = written(), keyBefore = lastKey();
    addItem();
    QCOMPARE(settings.state(), Dataset::State::Insert);
    // The new row has a value typed in, so it is not blank when deleted.
    settings.fieldByName(QStringLiteral("fieldname")).setAsString(QStringLiteral("gagesn"));
    // A global that, set, holds posts back; cleared so the delete may proceed.
    posting_blocked = false;   // nothing holds a post back
    deleteItem();
    // Deleting an unstored row cancels the insert and returns to browsing.
    QCOMPARE(settings.state(), Dataset::State::Browse);
    QCOMPARE(settings.recordCount(), stored);
    QCOMPARE(count(table), stored);
    QCOMPARE(written(), changesBefore);
    QCOMPARE(lastKey(), keyBefore);

    addItem();
    settings.fieldByName(QStringLiteral("fieldname")).setAsString(QStringLiteral("frequency"));
    settings.fieldByName(QStringLiteral("order")).setAsInteger(7);
    // Stored this time, so the next delete must remove it from the table.
    settings.post();
    QCOMPARE(count(table), stored + 1);
    QVERIFY(settings.locate(QStringLiteral("fieldname"), {QStringLiteral("frequency")}));
    deleteItem();
    QCOMPARE(count(table), stored);
    QCOMPARE(settings.recordCount(), stored);
    QVERIFY(!settings.locate(QStringLiteral("fieldname"), {QStringLiteral("frequency")}));
    QVERIFY(titles().isEmpty());
}

void AdminCommandsTest::newDisplayedFieldGoesLast_data()
{
    QTest::addColumn<bool>("gage");
    QTest::addColumn<QString>("extraRows");
    QTest::addColumn<int>("order");
    // The fixture has orders 1, 2 and 3 for gage fields, so the new row gets 4.
    QTest::newRow("gage fields 1 to 3") << true << QString() << 4;
    QTest::newRow("calibration fields 1") << false << QString() << 2;
    // A NULL order is passed over and the gap counts for nothing: the highest order is 12, so the
    // new row gets 13.
    QTest::newRow("an empty order and a gap") << true
        << QStringLiteral("INSERT INTO gagecolumns (\"order\", fieldname) VALUES (NULL, 'suffix'), (12, 'frequency');")
        << 13;
    // With no rows the order starts at 1.
    QTest::newRow("no calibration fields") << false << QStringLiteral("DELETE FROM calibrationcolumns;") << 1;
}

// "Add Item" gives the new row the order after the last one, so the field appears below the others in its editor,
// and is stored with it.
void AdminCommandsTest::newDisplayedFieldGoesLast()
{
    QFETCH(bool, gage);
    QFETCH(QString, extraRows);
    QFETCH(int, order);
    const QByteArray rows = extraRows.toUtf8();
    // No extra rows in a test row means no extra SQL.
    start(rows.isEmpty() ? nullptr : rows.constData());
    Dataset &settings = gage ? DataModule1->GageSettingsTable : DataModule1->CalibrationSettingsTable;
    const QString table = gage ? QStringLiteral("gagecolumns") : QStringLiteral("calibrationcolumns");
    (gage ? AddGageFieldButtonClick : AddCalibrationFieldButtonClick)();
    QCOMPARE(settings.state(), Dataset::State::Insert);
    // The order is set as soon as the row is added, before anything is typed.
    QCOMPARE(settings.fieldByName(QStringLiteral("order")).asInteger(), order);
    settings.fieldByName(QStringLiteral("fieldname")).setAsString(QStringLiteral("GageUser"));
    settings.post();
    QCOMPARE(DataModule1->ADOConnection1
                 .scalar(QStringLiteral("SELECT \"order\" FROM %1 WHERE fieldname = 'GageUser'").arg(table))
                 .toInt(),
             order);
    QVERIFY(titles().isEmpty());
}

// The settings frame's two displayed-field grids: ListItems opens a memo editor; FieldName offers the field names,
// in alphabetical order, and after a column is added they include it.
void AdminCommandsTest::displayedFieldGrids()
{
    start();
    GridView &gageFields = *MainForm->Frame11->cxGageFieldsGrid1DBTableView1;
    GridView &calibrationFields = *MainForm->Frame11->cxCalibrationFieldsDBTableView1;
    for (GridView *view : {&gageFields, &calibrationFields}) {
        const int listItems = view->columnOfField(QStringLiteral("ListItems"));
        QVERIFY(listItems >= 0);
        // Only the ListItems column has the memo editor.
        for (int column = 0; column < view->columnCount(); ++column)
            QCOMPARE(view->gridColumn(column).memoEditor, column == listItems);
    }
    const auto offered = [](GridView &view) {
        return view.gridColumn(view.columnOfField(QStringLiteral("fieldname"))).listItems;
    };
    // Field names are sorted without regard to case: gage_id comes before NumUses.
    QCOMPARE(offered(calibrationFields),
             QStringList({"calibration_id", "calibrationdate", "gage_id", "NumUses"}));
    QCOMPARE(offered(gageFields).first(), QStringLiteral("active"));
    QCOMPARE(offered(gageFields).last(), QStringLiteral("UsesSinceCalibration"));
    // Bore_Size is not a column yet, so neither list offers it.
    QVERIFY(!offered(gageFields).contains(QStringLiteral("Bore_Size")));
    TFrame1 *frame = MainForm->Frame11;
    QCOMPARE(frame->SNCombo->findText(QStringLiteral("Bore_Size")), -1);
    AddDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("Bore_Size"), SqlDialect::ftDecimal});
    // Sorted without regard to case, Bore_Size falls between active and the other names, at index
    // 1.
    QCOMPARE(offered(gageFields).indexOf(QStringLiteral("Bore_Size")), 1);   // right after "active"
    // The list offers every gage column, one entry each.
    QCOMPARE(offered(gageFields).size(), DataModule1->MasterTable.fieldCount());
    // The S/N display's lists follow too: the empty entry, then the gage fields in the same order.
    for (QComboBox *combo : {frame->SNCombo, frame->SN2Combo}) {
        // One more entry than the field names, for the empty choice at index 0.
        QCOMPARE(combo->count(), offered(gageFields).size() + 1);
        QCOMPARE(combo->itemText(0), QString());
        // Index 0 is empty and index 1 is active, so Bore_Size is at index 2.
        QCOMPARE(combo->itemText(2), QStringLiteral("Bore_Size"));
    }
    frame->SNCombo->setCurrentIndex(frame->SNCombo->findText(QStringLiteral("gagesn")));
    // The second S/N field is set to Bore_Size, which the delete below takes away.
    frame->SN2Combo->setCurrentIndex(2);
    QCOMPARE(MainForm->Settings.SNItem2Field, QStringLiteral("Bore_Size"));
    // The answers_ list is empty, so the delete is answered 6 and goes through.
    DeleteDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("Bore_Size"), SqlDialect::ftDecimal});
    QCOMPARE(frame->SNCombo->findText(QStringLiteral("Bore_Size")), -1);
    QCOMPARE(frame->SN2Combo->findText(QStringLiteral("Bore_Size")), -1);
    QCOMPARE(frame->SNCombo->currentText(), QStringLiteral("gagesn"));   // a field still there stays chosen
    // The chosen field is gone, so the list falls back to the empty entry and the setting is
    // cleared with it.
    QCOMPARE(frame->SN2Combo->currentText(), QString());
    QCOMPARE(MainForm->Settings.SNItem2Field, QString());
}

// The buttons of the settings frame run the commands with what its controls hold.
void AdminCommandsTest::frameButtons()
{
    start();
    MainForm->show();
    MainForm->resize(1000, 760);
    TFrame1 *frame = MainForm->Frame11;
    // Opens the application menu, where the settings frame and its pages live.
    MainForm->AdvToolBarPager1->fileButton()->click();
    frame->findChild<QToolButton *>(QStringLiteral("SettingsDatabase"))->click();
    frame->AddGageFieldButton->click();
    QCOMPARE(DataModule1->GageSettingsTable.state(), Dataset::State::Insert);
    // The row added by the button is never stored, so deleting it leaves the three fixture rows.
    frame->DeleteGageFieldButton->click();
    QCOMPARE(DataModule1->GageSettingsTable.state(), Dataset::State::Browse);
    QCOMPARE(count(QStringLiteral("gagecolumns")), 3);

    frame->findChild<QToolButton *>(QStringLiteral("SettingsTables"))->click();
    // The command reads table, type and name from these controls.
    frame->CalibrationDataTableRadio->setChecked(true);
    frame->BooleanFieldRadio->setChecked(true);
    frame->GageDataFieldName->setText(QStringLiteral("Passed"));
    frame->AddDatabaseFieldButton->click();
    QCOMPARE(titles(), QStringList{QStringLiteral("New Field Created")});
    // The boolean radio gives a BOOLEAN column.
    QCOMPARE(questions_.last().body, QStringLiteral("\"Passed\", type = BOOLEAN"));
    QVERIFY(DataModule1->CalibrationHeaderQuery.fieldIndex(QStringLiteral("Passed")) >= 0);
    QCOMPARE(dropdownFills_, 1);
    // Lets the page finish painting before it is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("admin-tables-page.png"))));

    questions_.clear();
    // The controls still hold Passed and the calibration table, so this deletes the column just
    // added.
    frame->DeleteDatabaseFieldButton->click();
    QCOMPARE(titles(), (QStringList{QStringLiteral("Do You Want to Delete This Field and its data?"), QStringLiteral("Deleted Field")}));
    QCOMPARE(questions_.last().body, QStringLiteral("\"Passed\" in CalibrationHeader"));

    questions_.clear();
    // Yes to cleaning, then No to compacting.
    answers_ = {6, 7};
    frame->CleanDatabaseButton->click();
    // The five dead links are the fixture's orphans: two calibrations and one test point of gage
    // 9, and that point's two results.
    QCOMPARE(titles(), QStringList({QStringLiteral("Clean Database. Continue?"), QStringLiteral("5 dead links removed"),
                                    QStringLiteral("Do you want to Compact Database?")}));
    // After cleaning, the settings view is closed once and the menu with it.
    QCOMPARE(settingsClosed_, 1);
    QVERIFY(!MainForm->AdvToolBarPager1->isApplicationMenuOpen());
}

void AdminCommandsTest::clean_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("expectedTitles");
    QTest::addColumn<bool>("cleaned");
    const QString ask = QStringLiteral("Clean Database. Continue?");
    const QString compact = QStringLiteral("Do you want to Compact Database?");
    // 6, 7 and 2 are the answers the row names call Yes, No and Cancel.
    QTest::newRow("Yes, then no compacting") << QList<int>{6, 7}
        << QStringList{ask, QStringLiteral("5 dead links removed"), compact} << true;
    QTest::newRow("Cancel ends the command") << QList<int>{2} << QStringList{ask} << false;
    // No skips the cleaning but still offers compacting, here cancelled.
    QTest::newRow("No skips to compacting") << QList<int>{7, 2} << QStringList{ask, compact} << false;
}

void AdminCommandsTest::clean()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, expectedTitles);
    QFETCH(bool, cleaned);
    start();
    answers_ = answers;
    // The file's bytes before the command, to show a command that does not clean writes nothing.
    const QByteArray before = [this] {
        QFile f(databaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    CleanDatabaseButtonClick(*MainForm);
    QCOMPARE(titles(), expectedTitles);
    // The first question's default is 7, named No in the comment.
    QCOMPARE(questions_.first().defaultResult, 7);   // it deletes rows: Enter answers No
    QCOMPARE(settingsClosed_, cleaned ? 1 : 0);
    if (cleaned) {
        // 4 calibrations, 2 test points and 3 results make the 9 records checked.
        QCOMPARE(questions_.at(1).body, QStringLiteral("9 records checked"));
        QCOMPARE(MainForm->status_text(1), QStringLiteral("Deleted test point result ID #2"));
        // The two calibrations of gage 9 are gone, 4 to 2; its test point, 2 to 1; the point's two
        // results, 3 to 1. Gages and displayed fields are untouched.
        QCOMPARE(count(QStringLiteral("calibrationheader")), 2);
        QCOMPARE(count(QStringLiteral("testpoints")), 1);
        QCOMPARE(count(QStringLiteral("testpointresults")), 1);
        QCOMPARE(count(QStringLiteral("gagemaster")), 2);
        QCOMPARE(count(QStringLiteral("gagecolumns")), 3);
    } else {
        QFile f(databaseFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Neither No nor Cancel may touch the file.
        QCOMPARE(f.readAll(), before);   // not a byte changed
    }
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void AdminCommandsTest::cleanWithoutDatabase()
{
    start();
    // The question is still asked first; only then does the command find no connection.
    DataModule1->ADOConnection1.close();
    CleanDatabaseButtonClick(*MainForm);
    QCOMPARE(titles(), QStringList({QStringLiteral("Clean Database. Continue?"), QStringLiteral("No database connected")}));
}

void AdminCommandsTest::compactShrinksFile()
{
    // bulkRows wrote 4000 rows of 1000 hex characters and deleted them, so the file keeps about 4
    // MB of free pages.
    start(bulkRows);
    const qint64 before = QFileInfo(databaseFile()).size();
    QVERIFY2(before > 2'000'000, qPrintable(QString::number(before)));
    // A gage is current before compacting, which reopens every dataset.
    DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("G-2")});
    answers_ = {7, 6};   // no cleaning, then compact
    CleanDatabaseButtonClick(*MainForm);
    QCOMPARE(titles(), QStringList({QStringLiteral("Clean Database. Continue?"),
                                    QStringLiteral("Do you want to Compact Database?")}));
    QCOMPARE(questions_.last().body, QStringLiteral("Access Database."));
    const qint64 after = QFileInfo(databaseFile()).size();
    // With the free pages dropped, the file must be under a tenth of its size.
    QVERIFY2(after < before / 10, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    // The copy made while compacting is removed once it succeeds.
    QVERIFY(!QFileInfo::exists(DatabaseClean::compact_copy_path(databaseFile())));
    // Every dataset is open again, on the same data; the orphans are still there (no cleaning was asked for).
    for (Dataset *ds : {&DataModule1->MasterTable, &DataModule1->OverDueTable, &DataModule1->GageSettingsTable,
                        &DataModule1->CalibrationHeaderQuery, &DataModule1->UsersTable})
        QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
    QCOMPARE(DataModule1->MasterTable.recordCount(), 2);
    // All 4 calibrations remain, since only compacting was asked for.
    QCOMPARE(count(QStringLiteral("calibrationheader")), 4);
    QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Another program holds a write transaction on the file: compacting reports it, the file and the data stay as they
// were, the copy stays beside it, and the program goes on working. Once the lock is gone, compacting works.
void AdminCommandsTest::lockedFileReportedWithoutDamage()
{
    start(bulkRows);
    const qint64 size = QFileInfo(databaseFile()).size();
    QProcess other;
    // The sqlite3 shell opens the same file as another program would.
    other.start(QStringLiteral("sqlite3"), {databaseFile()});
    QVERIFY(other.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once, and the insert is left uncommitted.
    other.write("BEGIN IMMEDIATE;\nINSERT INTO gagemaster (gagesn) VALUES ('other');\n");
    // Wait until the other program really holds the lock.
    sqlite3 *probe = nullptr;
    // A separate connection from this process checks the lock.
    QCOMPARE(sqlite3_open(databaseFile().toUtf8().constData(), &probe), SQLITE_OK);
    // Retries until starting a write transaction of its own fails with SQLITE_BUSY, or gives up
    // after 5000 ms. ROLLBACK runs only if the BEGIN succeeded, so the probe never keeps the lock
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(sqlite3_exec(probe, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_BUSY,
                              5000);
    sqlite3_close(probe);

    // No cleaning, then compact, which meets the lock.
    answers_ = {7, 6};
    CleanDatabaseButtonClick(*MainForm);
    QCOMPARE(titles().last(), QStringLiteral("Error:"));
    QVERIFY2(questions_.last().body.contains(QStringLiteral("locked")), qPrintable(questions_.last().body));
    // The file is not replaced: its size is what it was before.
    QCOMPARE(QFileInfo(databaseFile()).size(), size);
    // The copy stays beside the file when compacting fails.
    QVERIFY(QFileInfo::exists(DatabaseClean::compact_copy_path(databaseFile())));
    QVERIFY(DataModule1->MasterTable.isActive());
    QCOMPARE(DataModule1->MasterTable.recordCount(), 2);
    // The busy cursor is taken down on the failing path too.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    other.closeWriteChannel();   // the other program ends; its transaction never committed
    QVERIFY(other.waitForFinished());
    QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The other program's insert never committed, so the table still has 2 gages.
    QCOMPARE(count(QStringLiteral("gagemaster")), 2);

    questions_.clear();
    answers_ = {7, 6};
    CleanDatabaseButtonClick(*MainForm);
    // With the lock gone, only the clean and compact questions appear, and no error.
    QCOMPARE(titles().size(), 2);
    QVERIFY(QFileInfo(databaseFile()).size() < size / 10);
    QVERIFY(!QFileInfo::exists(DatabaseClean::compact_copy_path(databaseFile())));
}


// Without the permissions, the commands refuse when they run (their buttons are off too): nothing is asked,
// added, dropped or cleaned.
void AdminCommandsTest::commandsCheckTheirPermission()
{
    // Must be set before start, which creates the user.
    everyPermission_ = false;
    start();
    const int settingsRows = count(QStringLiteral("gagecolumns"));
    AddDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("Remark"), SqlDialect::ftMemo});
    DeleteDatabaseFieldButtonClick(*MainForm, {GageTable, QStringLiteral("GageLocation"), SqlDialect::ftText50});
    CleanDatabaseButtonClick(*MainForm);
    // The displayed-field commands are checked too; a refused Add Item leaves the dataset
    // browsing.
    AddGageFieldButtonClick();
    DeleteGageFieldButtonClick();
    QVERIFY(DataModule1->MasterTable.fieldIndex(QStringLiteral("Remark")) < 0);
    QVERIFY(DataModule1->MasterTable.fieldIndex(QStringLiteral("GageLocation")) >= 0);
    QCOMPARE(count(QStringLiteral("gagecolumns")), settingsRows);
    QCOMPARE(DataModule1->GageSettingsTable.state(), Dataset::State::Browse);
    // One refusal for each of the five commands called above, and nothing else asked.
    QCOMPARE(questions_.size(), 5);
    for (const seam::Question &question : std::as_const(questions_))
        QVERIFY2(question.body.startsWith(QStringLiteral("You do not have the permission")), qPrintable(question.body));
}

// Creates the application object and runs every private slot, with init and cleanup around each.
QTEST_MAIN(AdminCommandsTest)
#include "tst_admin_commands.moc"
