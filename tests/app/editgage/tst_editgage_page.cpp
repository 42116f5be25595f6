// The Edit Gage page in the running program: the editor's rows from gagecolumns, Copy to New, Add New, Generate
// S/N, Save and Cancel with their questions, Back and Forward at the ends, choosing a picture file, and a
// screenshot of the page with the gage's picture.
#include "tests/app/editgage/WindowFixture.h"
#include "tests/support/TestOutput.h"

#include "app/data/DataUnit1.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/calibration/TestPointGridUnit.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace TarnwickTypes;
using editgagefixture::Window;

namespace {

// Gages 1..4 (serials A-1 .. A-4, 1 and 2 with the same serial S-7 stored as their gagesn? no: see rows).
const QStringList kGages{
    "INSERT INTO gagemaster (gagesn, suffix, GageType, duedate, frequency, picturelink, checkedout) VALUES "
    "('S-7', '01', 'Caliper', '2031-05-06 00:00:00', 6, 'C:\\Pics\\a1.png', 2)",
    "INSERT INTO gagemaster (gagesn, suffix, GageType, duedate, frequency) VALUES "
    "('S-7', '02', 'Caliper', '2031-05-06 00:00:00', 6)",
    "INSERT INTO gagemaster (gagesn, suffix, GageType) VALUES ('B-1', '', 'Micrometer')",
    "INSERT INTO gagemaster (gagesn, suffix, GageType) VALUES ('C-1', '0X', 'Gauge')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (1, 'ten')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (1, 'twenty')",
    // The first eleven rows of the ready-made settings, then the test's own.
    "DELETE FROM gagecolumns WHERE \"order\" > 11",
    "UPDATE gagecolumns SET ListItems = 'Shop' || char(13) || char(10) || 'Lab' WHERE fieldname = 'GageLocation'",
    "INSERT INTO gagecolumns (\"order\", fieldname, heading, ListItems) VALUES (12, 'calscriptmemo', 'Script memo', 'x')",
    "INSERT INTO gagecolumns (\"order\", fieldname, heading) VALUES (13, 'nosuchfield', 'Gone')"};

// Looks up a ribbon tool button of the main window by its object name. findChild gives null for an
// unknown name, and the callers click the result without a check, so every name passed here must
// exist under MainForm.
QToolButton *button(const char *name)
{
    return MainForm->findChild<QToolButton *>(QLatin1String(name));
}

// The data module's master table, whose current record is the gage the Edit Gage page shows; the
// tests move it with locate and read the shown gage's fields from it.
Dataset &master()
{
    return DataModule1->MasterTable;
}

// Reads one value straight from the database connection, so a check sees what was written to the
// table and not what a dataset holds in memory.
QVariant stored(const QString &sql)
{
    return DataModule1->ADOConnection1.scalar(sql);
}

// The page's vertical editor, one row per gagecolumns entry whose field exists.
TEditGageGrid *grid()
{
    return EditGagePage->cxDBVerticalGrid1;
}

// Types into the row's line edit as the user does.
void type_into(const QString &field, const QString &text)
{
    // The row is found by field name, so the check fails with the field's name when gagecolumns
    // gives that field no row.
    const int row = grid()->rowOfField(field);
    QVERIFY2(row >= 0, qPrintable(field));
    QWidget *editor = grid()->editor(row);
    // A row's editor is either the line edit itself or a compound widget (a combo box, a date box)
    // that holds one; findChild reaches the inner edit.
    auto *edit = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY2(edit, qPrintable(field));
    // Selecting all first makes the typed text replace the shown value instead of being inserted
    // into it. Unlike type_in_row, the edit is given no focus first.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

// Each test function starts the program afresh through startOn or its own Window, and cleanup
// tears it down after every function and every data row, so no test sees another's database,
// settings or answers.
class TestEditGagePage : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;

    // Started on the Edit Gage page, standing on `serial` (coming from Find Gage).
    void startOn(const QString &serial, const QString &settings = {}, const QString &user = QStringLiteral("tester"),
                 const QStringList &moreRows = {})
    {
        // A new Window per test gives a new temporary folder, database and settings file, and
        // installs the message, dialog and file chooser answerers again.
        w_ = std::make_unique<Window>();
        // Set before start because the login answerer reads `user` while start_application logs
        // in; "viewer" logs in without permissions.
        w_->user = user;
        // The test's own rows run after kGages, so they can refer to the four gages and their keys
        // 1 to 4.
        QVERIFY(w_->start(kGages + moreRows, settings));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        // Going to Find Gage first makes it the page the user came from, which the previous_page
        // check below depends on, and which Back and Forward step through.
        MainForm->AdvToolBarPager1->setCurrentIndex(mpFindGage);
        // locate moves the master table's current record to the first gage with that serial; for
        // S-7 the other tests show it lands on gage 1 (suffix 01, status 2).
        QVERIFY(master().locate(QStringLiteral("gagesn"), {serial}));
        // Switching the ribbon's page drives the notebook, which the next check confirms.
        MainForm->AdvToolBarPager1->setCurrentIndex(mpEditGage);
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpEditGage));
        QCOMPARE(previous_page, int(mpFindGage));
    }

private slots:
    // Dropping the Window finishes the running program and clears every answerer it installed.
    void cleanup() { w_.reset(); }

    void editorRows()
    {
        // Gage 1 is shown: serial S-7, frequency 6, status 2.
        startOn(QStringLiteral("S-7"));
        TEditGageGrid *g = grid();
        QStringList fields, captions;
        QList<int> kinds;
        // Field names, captions and kinds are gathered in row order so that one comparison checks
        // which rows exist and in what order.
        for (const EditorRow &row : g->rows()) {
            fields << row.fieldName;
            captions << row.caption;
            kinds << int(row.kind);
        }
        // The missing field gives no row; the memo field with drop-down values gets the drop-down.
        QCOMPARE(fields, QStringList({"gagesn", "GageDescription", "GageType", "GageLocation", "frequency", "duedate",
                                      "active", "checkedout", "GageUser", "picturelink", "gagememo", "calscriptmemo"}));
        // Every gagecolumns row is kept from the first eleven plus calscriptmemo: twelve rows,
        // with nosuchfield dropped.
        QCOMPARE(captions.at(0), QStringLiteral("Serial Number"));
        QCOMPARE(kinds.at(fields.indexOf("GageLocation")), int(EditorRow::Values));
        // The ListItems text 'Shop', CR LF, 'Lab' splits at the line break into two values.
        QCOMPARE(g->rows().at(fields.indexOf("GageLocation")).values, QStringList({"Shop", "Lab"}));
        QCOMPARE(kinds.at(fields.indexOf("gagememo")), int(EditorRow::Memo));
        // calscriptmemo gets the drop-down only because its gagecolumns row has ListItems ('x');
        // gagememo has none and stays a memo.
        QCOMPARE(kinds.at(fields.indexOf("calscriptmemo")), int(EditorRow::Values));
        QCOMPARE(kinds.at(fields.indexOf("checkedout")), int(EditorRow::ImageCombo));
        const EditorRow &status = g->rows().at(fields.indexOf("checkedout"));
        QCOMPARE(status.values, QStringList({"0", "1", "2", "3"}));   // the built-in status list
        QCOMPARE(status.descriptions, QStringList({"In", "Out", "Calibration", "Other"}));
        // Index 2 is the Calibration status, the one gage 1 holds.
        QVERIFY(!status.icons.value(2).value<QIcon>().isNull());
        auto *combo = qobject_cast<QComboBox *>(g->editor(fields.indexOf("checkedout")));
        QVERIFY(combo);
        QCOMPARE(combo->itemText(0), QString());   // the empty first item
        // The stored code 2 is shown by its description, not by the code.
        QCOMPARE(combo->currentText(), QStringLiteral("Calibration"));
        QCOMPARE(kinds.at(fields.indexOf("active")), int(EditorRow::Boolean));
        QCOMPARE(kinds.at(fields.indexOf("duedate")), int(EditorRow::Date));
        // Editor object names join the grid's name, the field name and the row index: gagesn at 0,
        // checkedout at 7.
        QCOMPARE(g->editor(0)->objectName(), QStringLiteral("cxDBVerticalGrid1gagesn0"));
        QCOMPARE(g->editor(7)->objectName(), QStringLiteral("cxDBVerticalGrid1checkedout7"));
        // The values of the gage shown.
        QCOMPARE(g->text(0), QStringLiteral("S-7"));
        QCOMPARE(g->text(fields.indexOf("frequency")), QStringLiteral("6"));
        // kGages never writes active, so its True comes from the table's default, the same -1 that
        // addNewGage finds on a new gage.
        QCOMPARE(g->text(fields.indexOf("active")), QStringLiteral("True"));
        // The row's text is the stored status code, while the combo box shows its description.
        QCOMPARE(g->text(fields.indexOf("checkedout")), QStringLiteral("2"));
    }

    // The gage's key shown in the editor: the database gives it, so its row cannot change it (the gage's
    // calibrations and test points hang on it).
    void keyRowIsReadOnly()
    {
        // The extra gagecolumns row has order 0, so the key row comes before the serial row, as
        // the next check confirms.
        startOn(QStringLiteral("B-1"), {}, QStringLiteral("tester"),
                {"INSERT INTO gagecolumns (\"order\", fieldname, heading) VALUES (0, 'gage_id', 'Key')"});
        const int row = grid()->rowOfField(QStringLiteral("gage_id"));
        QCOMPARE(row, 0);
        // B-1 is the third gage inserted, so its key is 3.
        QCOMPARE(grid()->text(row), QStringLiteral("3"));
        auto *edit = qobject_cast<QLineEdit *>(grid()->editor(row));
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        QVERIFY(!grid()->isReadOnly());   // the other rows stay editable
        // Typing into the read-only key row changes nothing; the typed GageType is the change that
        // must be stored.
        type_into(QStringLiteral("gage_id"), QStringLiteral("99"));
        type_into(QStringLiteral("GageType"), QStringLiteral("Bore gauge"));
        button("SaveChangesButton")->click();
        // The edited gage is found by its new type and still has key 3, so the save kept the key
        // and stored the other row.
        QCOMPARE(stored(QStringLiteral("SELECT gage_id FROM gagemaster WHERE GageType = 'Bore gauge'")).toInt(), 3);
        // No message at all: the read-only key row is not reported as a failed change.
        QVERIFY(w_->questions.isEmpty());
    }

    void typedValuesSaved()
    {
        // B-1 starts with status empty and frequency empty.
        startOn(QStringLiteral("B-1"));
        type_into(QStringLiteral("GageType"), QStringLiteral("Bore gauge"));
        type_into(QStringLiteral("frequency"), QStringLiteral("18"));
        // A typed change marks the gage edited but is not a status change.
        QVERIFY(gage_edited);
        QVERIFY(!status_edited);
        // The status row: a change there is a status change, and the Check-In page reads again after the save.
        auto *combo = qobject_cast<QComboBox *>(grid()->editor(grid()->rowOfField(QStringLiteral("checkedout"))));
        QVERIFY(combo);
        // Item 0 is the empty first item, so the Out code 1 sits at an index above 0.
        const int out = combo->findData(QStringLiteral("1"));
        QVERIFY(out > 0);
        combo->setCurrentIndex(out);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here to stand for the user picking Out.
        emit combo->activated(out);
        QVERIFY(status_edited);
        // The gage log's record count before the save; the status change must add exactly one
        // record.
        const int checkedOut = DataModule1->GageLogTable.recordCount();
        button("SaveChangesButton")->click();
        // Saving clears both flags, the status flag included.
        QVERIFY(!gage_edited);
        QVERIFY(!status_edited);
        // One query joins the three stored columns, so all three are checked at once: type,
        // frequency 18 and status 1.
        QCOMPARE(stored(QStringLiteral("SELECT GageType || '/' || frequency || '/' || checkedout FROM gagemaster "
                                       "WHERE gagesn = 'B-1'")).toString(),
                 QStringLiteral("Bore gauge/18/1"));
        QCOMPARE(DataModule1->GageLogTable.recordCount(), checkedOut + 1);
        QVERIFY(w_->questions.isEmpty());
    }

    void valueThatDoesNotFitIsKept()
    {
        // B-1 has no due date stored, so a refused save leaves that column NULL.
        startOn(QStringLiteral("B-1"));
        type_into(QStringLiteral("duedate"), QStringLiteral("not a date"));
        button("SaveChangesButton")->click();
        // The save is refused with a single message whose title says the value is not valid.
        QCOMPARE(w_->questions.size(), 1);
        QVERIFY(w_->questions.at(0).title.contains(QStringLiteral("not valid")));
        QVERIFY(gage_edited);   // still to be saved, the text kept
        QCOMPARE(grid()->text(grid()->rowOfField(QStringLiteral("duedate"))), QStringLiteral("not a date"));
        // Nothing reached the database: the due date is still NULL.
        QVERIFY(stored(QStringLiteral("SELECT duedate FROM gagemaster WHERE gagesn = 'B-1'")).isNull());
    }

    void cancelDropsEdits()
    {
        // Cancel must both drop the typed text from the editor and leave the database alone.
        startOn(QStringLiteral("B-1"));
        type_into(QStringLiteral("GageType"), QStringLiteral("changed"));
        button("CancelEditsButton")->click();
        QVERIFY(!gage_edited);
        // The editor shows the stored type again, not the typed one.
        QCOMPARE(grid()->text(grid()->rowOfField(QStringLiteral("GageType"))), QStringLiteral("Micrometer"));
        QCOMPARE(stored(QStringLiteral("SELECT GageType FROM gagemaster WHERE gagesn = 'B-1'")).toString(),
                 QStringLiteral("Micrometer"));
    }

    // Copy to New runs with different suffix settings. Gage 1 and gage 2 share serial S-7 with
    // suffixes 01 and 02, and the copy of gage 1 gets 03, padded to SuffixDigits: 03 with two
    // digits, 0003 with four. With IncrementSuffix off, or from B-1's empty suffix, the copy gets
    // neither serial nor suffix. C-1's suffix 0X is no number: a message names it before the
    // copied message, and the copy keeps C-1 and 0X.
    void copyToNew_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("messages");
        const QStringList copied{"Gage data has been copied to this new gage"};
        QTest::newRow("increment off: no serial, no suffix") << "S-7" << "IncrementSuffix=0\r\n" << "" << "" << copied;
        QTest::newRow("increment on, two digits") << "S-7" << "IncrementSuffix=1\r\nSuffixDigits=2\r\n" << "S-7" << "03"
                                                  << copied;
        QTest::newRow("increment on, four digits") << "S-7" << "IncrementSuffix=1\r\nSuffixDigits=4\r\n" << "S-7"
                                                   << "0003" << copied;
        QTest::newRow("increment on, empty suffix") << "B-1" << "IncrementSuffix=1\r\n" << "" << "" << copied;
        QTest::newRow("increment on, bad suffix") << "C-1" << "IncrementSuffix=1\r\n" << "C-1" << "0X"
                                                  << QStringList{"Bad Suffix Number in 0X"} + copied;
    }

    void copyToNew()
    {
        QFETCH(QString, source);
        QFETCH(QString, settings);
        QFETCH(QString, serial);
        QFETCH(QString, suffix);
        QFETCH(QStringList, messages);
        startOn(source, settings);
        // The source's key, read before the copy becomes the current record.
        const qint64 sourceId = master().fieldByName(QStringLiteral("gage_id")).asInteger();
        const int gages = stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt();
        // Cleared so the later check shows that the copy itself leaves the page unedited.
        gage_edited = false;
        button("CopytoNewGageButton")->click();
        // The titles of every message asked during the copy, in order, must match the row's list
        // exactly.
        QCOMPARE(w_->titles(), messages);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster")).toInt(), gages + 1);
        // The largest key is taken to be the copy, the gage just inserted.
        const qint64 newId = stored(QStringLiteral("SELECT MAX(gage_id) FROM gagemaster")).toLongLong();
        // The program remembers the copy's key as the gage to come back to.
        QCOMPARE(remembered_gage_id, int(newId));
        QCOMPARE(master().fieldByName(QStringLiteral("gage_id")).asInteger(), newId);   // the page shows the copy
        QVERIFY(!gage_edited);
        const QString row = QStringLiteral(" FROM gagemaster WHERE gage_id = %1").arg(newId);
        // COALESCE turns a NULL into "", so an absent serial or suffix compares equal to the row's
        // empty expectation.
        QCOMPARE(stored(QStringLiteral("SELECT COALESCE(gagesn, '')") + row).toString(), serial);
        QCOMPARE(stored(QStringLiteral("SELECT COALESCE(suffix, '')") + row).toString(), suffix);
        // A copy is active (-1) whatever the source holds.
        QCOMPARE(stored(QStringLiteral("SELECT active") + row).toInt(), -1);
        // Every other field as the source holds it, with its type.
        const QString compare = QStringLiteral(
            "SELECT COUNT(*) FROM gagemaster a, gagemaster b WHERE a.gage_id = %1 AND b.gage_id = %2 "
            "AND a.GageType IS b.GageType AND a.duedate IS b.duedate AND a.frequency IS b.frequency "
            "AND typeof(a.frequency) = typeof(b.frequency) AND a.picturelink IS b.picturelink "
            "AND a.checkedout IS b.checkedout").arg(sourceId).arg(newId);
        QCOMPARE(stored(compare).toInt(), 1);
        QCOMPARE(grid()->text(grid()->rowOfField(QStringLiteral("gagesn"))), serial);
        // The test points too, now the copy's.
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(test_point, ',') FROM (SELECT test_point FROM testpoints "
                                       "WHERE gage_id = %1 ORDER BY test_point)").arg(newId)).toString(),
                 stored(QStringLiteral("SELECT group_concat(test_point, ',') FROM (SELECT test_point FROM testpoints "
                                       "WHERE gage_id = %1 ORDER BY test_point)").arg(sourceId)).toString());
    }

    void addNewGage()
    {
        // Add New starts from B-1 and must put the master table into insert mode and mark the page
        // edited at once.
        startOn(QStringLiteral("B-1"));
        button("AddNewGageButton")->click();
        QVERIFY(gage_edited);
        QVERIFY(master().state() == Dataset::State::Insert);
        type_into(QStringLiteral("gagesn"), QStringLiteral("N-1"));
        button("SaveChangesButton")->click();
        // Only the serial was typed, yet the new gage is stored active (-1).
        QCOMPARE(stored(QStringLiteral("SELECT active FROM gagemaster WHERE gagesn = 'N-1'")).toInt(), -1);
    }

    // A right click anywhere in the test point grid opens its popup, also on a gage with no test points yet:
    // "Add Row" always (with the permission), "Delete Row" only when there is a row.
    void testPointPopupAnywhere_data()
    {
        // Gage 1 (S-7) has two test points, gage 3 (B-1) none.
        QTest::addColumn<QString>("gage");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::newRow("gage with test points") << "S-7" << true;
        QTest::newRow("gage without test points") << "B-1" << false;
    }

    void testPointPopupAnywhere()
    {
        QFETCH(QString, gage);
        QFETCH(bool, deleteEnabled);
        startOn(gage);
        // The test point commands are found by object name under the main window, with the grid
        // and its popup actions.
        auto *commands = MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"));
        QVERIFY(commands);
        QWidget *viewport = commands->TestPointGrid->treeView()->viewport();
        // Below the last row: no cell there.
        const QPoint empty(viewport->width() / 2, viewport->height() - 5);
        QVERIFY(!commands->TestPointGrid->treeView()->indexAt(empty).isValid());
        // The context menu event is sent straight to the viewport with its local and global
        // positions, as a right click there would be.
        QContextMenuEvent event(QContextMenuEvent::Mouse, empty, viewport->mapToGlobal(empty));
        QApplication::sendEvent(viewport, &event);
        QVERIFY(commands->TestPointGridPopup->isVisible());
        QVERIFY(commands->TestPointAddRowPopup->isEnabled());
        QCOMPARE(commands->TestPointDeleteRowPopup->isEnabled(), deleteEnabled);
        // Closed so that the popup is not left open for the window's teardown.
        commands->TestPointGridPopup->close();
    }

    // Clicking a test point counts as a change of the gage only for a user who may change it: a read-only user is
    // never asked to save what could not be changed.
    void testPointClickMarksEdited_data()
    {
        // "tester" holds the Edit Gage permission, "viewer" holds none.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("edited");
        QTest::newRow("with Edit Gage") << "tester" << true;
        QTest::newRow("without") << "viewer" << false;
    }

    void testPointClickMarksEdited()
    {
        QFETCH(QString, user);
        QFETCH(bool, edited);
        startOn(QStringLiteral("S-7"), {}, user);
        // Cleared so that only the click below can set the flag.
        gage_edited = false;
        auto *commands = MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"));
        QVERIFY(commands);
        QTreeView *tree = commands->TestPointGrid->treeView();
        const int column = commands->TestPointGrid->columnOfField(QStringLiteral("test_point"));
        QVERIFY(column >= 0);
        // Gage 1 has two test points, so row 0 exists and has a visible cell in the test_point
        // column.
        const QRect cell = tree->visualRect(tree->model()->index(0, column));
        QVERIFY(cell.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(gage_edited, edited);
        gage_edited = false;
    }

    // "Add Row" opens the new row's test point for typing: what the user types next lands in the new row.
    void testPointAddRowOpensTheRow_data()
    {
        // The count of test points before Add Row: two for S-7, none for B-1.
        QTest::addColumn<QString>("gage");
        QTest::addColumn<int>("points");   // the gage's test points before
        QTest::newRow("gage with test points") << "S-7" << 2;
        QTest::newRow("gage without test points") << "B-1" << 0;
    }

    void testPointAddRowOpensTheRow()
    {
        QFETCH(QString, gage);
        QFETCH(int, points);
        startOn(gage);
        auto *commands = MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"));
        QVERIFY(commands);
        // The popup action is triggered directly, without opening the popup.
        commands->TestPointAddRowPopup->trigger();
        Dataset &table = DataModule1->TestPointsTable;
        // Add Row puts the test point table into insert mode.
        QCOMPARE(table.state(), Dataset::State::Insert);
        QWidget *viewport = commands->TestPointGrid->treeView()->viewport();
        QLineEdit *editor = nullptr;
        // The last visible line edit inside the viewport is taken as the cell editor that Add Row
        // opened.
        for (QLineEdit *edit : viewport->findChildren<QLineEdit *>())
            if (edit->isVisible())
                editor = edit;
        QVERIFY2(editor, "no cell editor open");
        QTest::keyClicks(editor, QStringLiteral("thirty"));
        // Committing hands the typed text to the dataset without posting it: the table is still
        // inserting, with the text in its field.
        commands->TestPointGrid->commitEdit();
        QCOMPARE(table.state(), Dataset::State::Insert);
        QCOMPARE(table.fieldByName(QStringLiteral("test_point")).asString(), QStringLiteral("thirty"));
        // Posting writes the row; it must then be stored under the shown gage's key, one row more
        // than before: 2 to 3 for S-7, 0 to 1 for B-1.
        table.post();
        const QString key = master().fieldByName(QStringLiteral("gage_id")).asString();
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE gage_id = %1").arg(key)).toInt(), points + 1);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE gage_id = %1 AND test_point = 'thirty'")
                            .arg(key)).toInt(), 1);
    }

    // Generate S/N with prefix Q- and four digits, on B-1. With gage 2 renamed Q-0003 the highest
    // Q- number is 3, so the next is Q-0004. Answers 6, 7 and 2 stand for Yes, No and Cancel, and
    // only Yes writes it. A NULL serial is replaced without a question. Q-9999 and Q-10000 already
    // stored make the next number taken, so a message and no change follow. Q-00X1 has a tail that
    // is no number. Without the serial row the question still comes (no Q- serial exists, so
    // Q-0001), and then a message that the field has no row.
    void generateSerial_data()
    {
        QTest::addColumn<QString>("gage");
        QTest::addColumn<QStringList>("extra");   // SQL run before the click
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");       // the gagesn row afterwards
        QTest::addColumn<QStringList>("titles");
        // The first 38 characters of this text are the question without the serial, which the last
        // row joins to Q-0001?.
        const QString replace = QStringLiteral("Replace Existing Serial Number With:\r\nQ-0004?");
        const QStringList fourGages{"UPDATE gagemaster SET gagesn = 'Q-0003' WHERE gage_id = 2"};
        QTest::newRow("replace, yes") << "B-1" << fourGages << 6 << "Q-0004" << QStringList{replace};
        QTest::newRow("replace, no") << "B-1" << fourGages << 7 << "B-1" << QStringList{replace};
        QTest::newRow("replace, cancel") << "B-1" << fourGages << 2 << "B-1" << QStringList{replace};
        QTest::newRow("empty serial: no question")
            << "B-1" << (fourGages + QStringList{"UPDATE gagemaster SET gagesn = NULL WHERE gage_id = 3"}) << 6
            << "Q-0004" << QStringList();
        QTest::newRow("9999: the next one exists already")
            << "B-1" << QStringList{"UPDATE gagemaster SET gagesn = 'Q-9999' WHERE gage_id = 1",
                                    "UPDATE gagemaster SET gagesn = 'Q-10000' WHERE gage_id = 2"}
            << 6 << "B-1" << QStringList{"Serial Number Already Exists: Q-10000"};
        QTest::newRow("bad tail") << "B-1" << QStringList{"UPDATE gagemaster SET gagesn = 'Q-00X1' WHERE gage_id = 4"}
                                  << 6 << "B-1" << QStringList{"Bad Serial Number in 00X1"};
        QTest::newRow("no serial row") << "B-1" << QStringList{"DELETE FROM gagecolumns WHERE fieldname = 'gagesn'"}
                                       << 6 << "" << QStringList{replace.left(38) + "Q-0001?",
                                                                 "Field \"Gagesn\" not found in grid"};
    }

    // Each row starts on B-1 (key 3) with its own SQL and answer.
    void generateSerial()
    {
        QFETCH(QString, gage);
        QFETCH(QStringList, extra);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(QStringList, titles);
        startOn(gage, QStringLiteral("PrefixString=Q-\r\nSNDigits=4\r\n"));
        // The SQL runs on the connection behind the program's datasets, which do not see it until
        // they are read again.
        for (const QString &sql : extra)
            DataModule1->ADOConnection1.exec(sql);
        // A change of gagecolumns needs the settings table read again and the editor's rows
        // rebuilt from it.
        if (extra.join(QString()).contains(QLatin1String("gagecolumns"))) {
            DataModule1->GageSettingsTable.refresh();
            EditGagePage->build_edit_gage_rows();
        }
        // Reading the master table again moves its current record, so gage 3 is located once more.
        master().refresh();
        QVERIFY(master().locate(QStringLiteral("gage_id"), {3}));
        w_->answer = answer;
        button("GenerateSerialButton")->click();
        QCOMPARE(w_->titles(), titles);
        // Only the bad-tail row gives a single title beginning with "Bad"; its body names the gage
        // whose serial is bad.
        if (titles.size() == 1 && titles.at(0).startsWith(QLatin1String("Bad")))
            QCOMPARE(w_->questions.at(0).body, QStringLiteral("Gage_id=4"));
        const int row = grid()->rowOfField(QStringLiteral("gagesn"));
        // Skipped in the row without a serial row, where no row can show the number.
        if (row >= 0)
            QCOMPARE(grid()->text(row), shown);
        QVERIFY(!gage_edited);   // the number is written, not yet stored
    }

    // SNDigits=0 numbers serials of any width: the settings keep it, the digit box shows it in words, and the
    // largest trailing number of AB7, AB12 and ABX gives AB13.
    void anyWidthSerial()
    {
        // Gages 1, 2 and 4 get serials AB7, AB12 and ABX; B-1 (gage 3) is the one shown.
        startOn(QStringLiteral("B-1"), QStringLiteral("PrefixString=AB\r\nSNDigits=0\r\n"), QStringLiteral("tester"),
                {"UPDATE gagemaster SET gagesn = 'AB7' WHERE gage_id = 1",
                 "UPDATE gagemaster SET gagesn = 'AB12' WHERE gage_id = 2",
                 "UPDATE gagemaster SET gagesn = 'ABX' WHERE gage_id = 4"});
        // The settings frame's digit box, which shows and changes Settings.SNDigits.
        QSpinBox *digits = MainForm->Frame11->SNDigitsSpin;
        QCOMPARE(digits->value(), 0);
        // The value 0 is shown as the word "any".
        QCOMPARE(digits->text(), QStringLiteral("any"));
        QCOMPARE(MainForm->Settings.SNDigits, 0);
        w_->answer = 6;
        button("GenerateSerialButton")->click();
        // B-1 has a serial, so the new one is offered as a replacement and the answer 6 takes it.
        QCOMPARE(w_->titles(), QStringList{QStringLiteral("Replace Existing Serial Number With:\r\nAB13?")});
        QCOMPARE(grid()->text(grid()->rowOfField(QStringLiteral("gagesn"))), QStringLiteral("AB13"));
        // The arrows step between "any" and 3 digits; 1 and 2 are no choice.
        digits->stepBy(1);
        QCOMPARE(digits->value(), 3);
        QCOMPARE(MainForm->Settings.SNDigits, 3);
        digits->stepBy(-1);
        QCOMPARE(digits->value(), 0);
        QCOMPARE(MainForm->Settings.SNDigits, 0);
        digits->selectAll();
        // Typing 2 and pressing Return ends at 3, since 2 is no choice.
        QTest::keyClicks(digits, QStringLiteral("2"));
        QTest::keyClick(digits, Qt::Key_Return);
        QCOMPARE(digits->value(), 3);
    }

    // Back and Forward step the grid of the page the user came from; at the ends it stays.
    void backForward_data()
    {
        // The four gages, sorted by key, are 1 to 4: Back at 1 and Forward at 4 leave the gage as
        // it is; from 3 the gage moves one row either way.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("after");
        QTest::newRow("back at the first") << 1 << false << 1;
        QTest::newRow("forward at the last") << 4 << true << 4;
        QTest::newRow("forward in the middle") << 3 << true << 4;
        QTest::newRow("back in the middle") << 3 << false << 2;
    }

    void backForward()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, after);
        startOn(QStringLiteral("S-7"));
        GridView *find = MainForm->cxFindGageGridDBTableView1;
        // Sorting the Find Gage grid by key makes its row order the key order that the rows of the
        // data function expect.
        find->sortByColumn(find->columnOfField(QStringLiteral("gage_id")), Qt::AscendingOrder);
        QVERIFY(master().locate(QStringLiteral("gage_id"), {start}));
        button(forward ? "ForwardGageButton" : "BackGageButton")->click();
        QCOMPARE(master().fieldByName(QStringLiteral("gage_id")).asInteger(), after);
        // The editor shows the gage the master table now stands on.
        QCOMPARE(grid()->text(0), master().fieldByName(QStringLiteral("gagesn")).asString());
        // Stepping, even at the ends, asks nothing while there are no edits.
        QVERIFY(w_->questions.isEmpty());
    }

    void backWithUnsavedEdits_data()
    {
        // 6 (Yes) and 2 (Cancel) both store the edit; 7 (No) drops it and B-1 keeps Micrometer.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves") << 6 << "edited";
        QTest::newRow("cancel saves too") << 2 << "edited";
        QTest::newRow("no drops") << 7 << "Micrometer";
    }

    void backWithUnsavedEdits()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        startOn(QStringLiteral("B-1"));
        type_into(QStringLiteral("GageType"), QStringLiteral("edited"));
        w_->answer = answer;
        button("BackGageButton")->click();
        QCOMPARE(w_->titles(), QStringList{"Edit Gage changes have not been saved"});
        // ::stored names the helper, which the local QString called stored hides.
        QCOMPARE(::stored(QStringLiteral("SELECT GageType FROM gagemaster WHERE gagesn = 'B-1'")).toString(), stored);
        // Whatever the answer, the page is no longer marked edited afterwards.
        QVERIFY(!gage_edited);
    }

    // Save without the permission to change the gage is refused, and the message names the permission.
    void saveRefusedNamesThePermission()
    {
        startOn(QStringLiteral("B-1"), QString(), QStringLiteral("viewer"));
        // Messages asked while starting are cleared, so only the save's refusal is counted.
        w_->questions.clear();
        MainForm->findChild<QAbstractButton *>(QStringLiteral("SaveChangesButton"))->click();
        QCOMPARE(w_->questions.size(), 1);
        // The permission's name appears in quotes in the body of the message.
        QVERIFY2(w_->questions.first().body.contains(QLatin1String("\"Edit Gage\"")), qPrintable(w_->questions.first().body));
        // The editor the user may not change looks it: its rows on the window's colour.
        QVERIFY(grid()->isReadOnly());
        QCoreApplication::processEvents();   // the ribbon lays out its page as the window shows
        // The screenshot goes to the test output folder for a person to look at.
        QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("editgage-page-read-only.png"))));
    }

    void rowsLookAsTheyAct_data()
    {
        // Three themes for each of the two users, six rows in all.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("theme");
        for (int theme : {0, 1, 2}) {
            QTest::addRow("may edit, theme %d", theme) << "tester" << theme;
            QTest::addRow("may not edit, theme %d", theme) << "viewer" << theme;
        }
    }
    // Every row's editor looks as it acts: on the editing colour where the user may type, on the window's colour
    // (as the gage's key row) where the user may not; drawn, not only set.
    void rowsLookAsTheyAct()
    {
        QFETCH(QString, user);
        QFETCH(int, theme);
        // The theme is set through the settings file's Style entry.
        startOn(QStringLiteral("B-1"), QStringLiteral("Style=%1\r\n").arg(theme), user);
        const bool may = user == QLatin1String("tester");
        QCoreApplication::processEvents();
        QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("editgage-rows-%1-%2.png").arg(user).arg(theme))));
        for (const char *field : {"GageType", "GageLocation", "duedate", "GageUser"}) {
            const int row = grid()->rowOfField(QLatin1String(field));
            QVERIFY2(row >= 0, field);
            QWidget *editor = grid()->editor(row);
            auto *edit = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
            QVERIFY2(edit, field);
            // A read-only or a disabled edit both count as one the user may not type into.
            QCOMPARE(edit->isReadOnly() || !edit->isEnabled(), !may);
            const QImage drawn = edit->grab().toImage();
            // The colour is sampled six pixels in from the right edge at mid height, inside the
            // frame and past where the text ends.
            const QColor inside = drawn.pixelColor(drawn.width() - 6, drawn.height() / 2);
            // An editable row must be drawn in the palette's Base colour, a row the user may not
            // change in its Window colour.
            const QColor expected = edit->palette().color(may ? QPalette::Base : QPalette::Window);
            QVERIFY2(inside == expected, qPrintable(QStringLiteral("%1: %2, not %3").arg(QLatin1String(field), inside.name(), expected.name())));
        }
    }

    // A double click on the picture row chooses the file; writing it needs the Edit Gage permission.
    void doubleClickChoosesPicture_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("written");
        QTest::newRow("with Edit Gage") << "tester" << true;
        QTest::newRow("without") << "viewer" << false;
    }

    void doubleClickChoosesPicture()
    {
        QFETCH(QString, user);
        QFETCH(bool, written);
        // UsePictures=1 turns on the picture box that the chosen file is shown in.
        startOn(QStringLiteral("B-1"), QStringLiteral("UsePictures=1\r\n"), user);
        const QString file = w_->path(QStringLiteral("chosen.png"));
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(file));
        // The file chooser answers this file for its first call.
        w_->chosenFiles = {file};
        const int row = grid()->rowOfField(QStringLiteral("picturelink"));
        // The double click goes to the row's caption label, not to its editor.
        QTest::mouseDClick(grid()->captionLabel(row), Qt::LeftButton);
        // The picture row becomes the current field for both users.
        QCOMPARE(current_field_name, QStringLiteral("picturelink"));
        // A user without the permission is never shown the file chooser.
        QCOMPARE(w_->filterAsked.size(), written ? 1 : 0);
        QCOMPARE(::stored(QStringLiteral("SELECT COALESCE(picturelink, '') FROM gagemaster WHERE gagesn = 'B-1'")).toString(),
                 written ? file : QString());
        // The picture box shows the file only when it was written.
        QCOMPARE(EditGagePage->Image1->pixmap().isNull(), !written);
        if (!written)
            QCOMPARE(w_->questions.size(), 1);   // the permission is named
    }

    void screenshotWithPicture()
    {
        // The start is done here instead of in startOn because the window is resized before it
        // shows and the settings map the stored picture paths.
        w_ = std::make_unique<Window>();
        const QString pictures = w_->path(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        QImage image(160, 120, QImage::Format_RGB32);
        // A blue picture with a yellow band, easy to tell apart in the screenshot.
        image.fill(QColor(40, 90, 160));
        for (int x = 20; x < 140; ++x)
            for (int y = 50; y < 70; ++y)
                image.setPixelColor(x, y, QColor(230, 200, 40));
        QVERIFY(image.save(pictures + QStringLiteral("/a1.png")));
        // Gage 1's stored path C:\Pics\a1.png has its C:\Pics prefix replaced by the temporary
        // pictures folder, the rest kept; the missing-file note below shows the backslash that
        // remains.
        QVERIFY(w_->start(kGages, QStringLiteral("UsePictures=1\r\nSubstitutePaths=1\r\nSubstitutePathFrom1=C:\\Pics\r\n"
                                                 "SubstitutePathTo1=%1\r\n").arg(pictures)));
        MainForm->resize(1000, 700);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->AdvToolBarPager1->setCurrentIndex(mpFindGage);
        // Located by suffix, because gages 1 and 2 share serial S-7: suffix 01 is gage 1, the gage
        // with the picture.
        QVERIFY(master().locate(QStringLiteral("suffix"), {QStringLiteral("01")}));
        MainForm->AdvToolBarPager1->setCurrentIndex(mpEditGage);
        // Events run for 50 ms, so the page can load the picture and lay itself out before the
        // checks.
        QTest::qWait(50);
        QVERIFY(!EditGagePage->Image1->pixmap().isNull());
        // The missing-file note is hidden while a picture is shown.
        QVERIFY(!EditGagePage->Label9->isVisible());
        QVERIFY(EditGagePage->PictureGroupbox->isVisible());
        QCOMPARE(EditGagePage->PictureGroupbox->title(), QStringLiteral("Picture"));
        QCOMPARE(EditGagePage->TestPointsGroupbox->title(), QStringLiteral("Test Points - Right Click to Add/Delete"));
        QCOMPARE(EditGagePage->Label6->text(), QStringLiteral("Edit Gage Data"));
        QVERIFY(grid()->isVisible());
        QCOMPARE(grid()->captionLabel(0)->text(), QStringLiteral("Serial Number"));
        QCOMPARE(MainForm->EditGageNav->text(), QStringLiteral("Gages"));
        auto *testPoints = MainForm->findChild<GridView *>(QStringLiteral("TestPointGrid"));
        QVERIFY(testPoints && testPoints->isVisible());
        // Gage 1's two test points, ten and twenty.
        QCOMPARE(testPoints->visibleRowCount(), 2);
        const QString png = testoutput::path(QStringLiteral("editgage-page.png"));
        QVERIFY(MainForm->grab().save(png));
        // A missing file shows the note instead.
        QVERIFY(master().locate(QStringLiteral("suffix"), {QStringLiteral("02")}));
        // The path is changed in the database directly, so the master table is read again and the
        // picture shown anew explicitly.
        DataModule1->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET picturelink = 'C:\\Pics\\none.png' WHERE gage_id = 2"));
        master().refresh();
        EditGagePage->show_gage_picture();
        QVERIFY(EditGagePage->Label9->isVisible());
        // The note is "File not found", CR LF, and the path after substitution.
        QCOMPARE(EditGagePage->Label9->text(), QStringLiteral("File not found\r\n") + pictures + QStringLiteral("\\none.png"));
        QVERIFY(MainForm->grab().save(testoutput::path(QStringLiteral("editgage-page-missing.png"))));
    }
};

// Makes the application and runs every private slot in turn, each test function once for each row
// of its data function.
QTEST_MAIN(TestEditGagePage)
#include "tst_editgage_page.moc"
