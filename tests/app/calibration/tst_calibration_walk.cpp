// A seeded random walk over the main window: each step types into an editor (a Find Gage cell, left open or
// entered; an Edit Gage row; a history cell; the calibration editor, its memo dialog, its file choice, its date; a
// test point result) or runs a command (page tabs, Back and Forward, refresh, the save buttons, check-out and
// check-in, other rows chosen, history rows clicked with and without Ctrl, scans), and every question is answered
// at random. After every step the database is read: every typed value is stored on the record it was typed into,
// or the user answered No, or it is still typed on screen; no record the walk did not type into or command has
// changed; every new calibration is dated today or a date the walk entered. A failure names its seed and steps.
#include "tests/app/calibration/CalibrationWalkFixture.h"

#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/calibration/TestPointGridUnit.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace calibrationwalk;
using editgagefixture::Window;

namespace {

// A value the walk typed, where it was typed, and what became of it.
struct Typed
{
    // add treats GageRow and GageField as one place, so a value typed into an Edit Gage row
    // replaces one typed into the Find Gage cell of the same gage and column. check looks both up
    // in gagemaster.
    enum Where { GageField, GageRow, HistoryField, Calibration, TestPoint };   // GageRow: the Edit Gage editor's
    Where where = GageField;
    // For TestPoint the key is the testpoint_id, and for GageRow the gage.
    QVariant key;        // the gage (GageField, Calibration) or the calibration (HistoryField)
    QString field;       // GageField, HistoryField: the column
    // A token from token(), or for CertHyperlink the full path of the chosen file.
    QString value;
    bool settled = false;   // seen stored, or declined
    bool copied = false;    // shown in the calibration editor by a Ctrl+click: a new calibration may repeat it
    bool replaced = false;  // typed over in the same place before it was stored
};

// Every column of every row of a table, by its key.
QMap<QString, QString> snapshot(const QString &table, const QString &key)
{
    // Each map value is a row's columns joined as name=value with '|'. check compares them as
    // whole strings, so any changed column of a row shows.
    QMap<QString, QString> rows;
    QSqlQuery query = DataModule1->ADOConnection1.select(QStringLiteral("SELECT * FROM %1").arg(table), {});
    while (query.next()) {
        const QSqlRecord record = query.record();
        QStringList values;
        for (int i = 0; i < record.count(); ++i)
            values << record.fieldName(i) + QLatin1Char('=') + record.value(i).toString();
        // The key column's text is the map key. QMap::insert keeps only the last row for a
        // repeated key.
        rows.insert(record.value(key).toString(), values.join(QLatin1Char('|')));
    }
    return rows;
}

}  // namespace

// Walks the window one step at a time with a single random generator and keeps, across the steps
// of one data row, what was typed, what was touched and the starting snapshots, which check
// compares against after each step.
class TestCalibrationWalk : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;
    // Seeded in walk before start. Every random choice goes through pick or token, so a seed
    // replays the same choices as long as the window answers the same way.
    QRandomGenerator random_;
    // One entry per step, named by the step and extended by note. walk prints it when a check
    // fails.
    QStringList steps_;
    QList<Typed> typed_;
    // Gage ids and calibration ids the walk typed into or ran a command on. check skips them when
    // it compares snapshots, and it accepts new calibrations only for touched gages.
    QSet<QString> touchedGages_, touchedCalibrations_;
    // Every date picked or typed in the calibration editor. A later step may empty the editor, but
    // the date stays accepted for new calibrations.
    QSet<QDate> enteredDates_;
    // Taken by start, after the window opened and before the first step.
    QMap<QString, QString> gages_, calibrations_;
    // Reset by start and raised by each token, so no two tokens of one walk are equal: a draw of
    // 512 with serial_ at 6 gives "W512x7".
    int serial_ = 0;

    // Returns 0 to n - 1.
    int pick(int n) { return int(random_.bounded(n)); }
    QString token() { return QStringLiteral("W%1x%2").arg(random_.bounded(1000)).arg(++serial_); }
    // The gage shown on the Calibration page, as text, so it compares with the keys of
    // touchedGages_.
    QString shownGage() const { return CalibrationPage->shown_gage_id().toString(); }
    QString masterGage() const
    {
        Dataset &master = DataModule1->MasterTable;
        // Empty when MasterTable holds no rows. The Edit Gage typing step then types nothing.
        return master.isEmpty() ? QString() : master.fieldByName(QStringLiteral("gage_id")).value().toString();
    }
    // `field`: the column, the editor item or the result row typed into; a value typed over another one there
    // replaces it.
    void add(Typed::Where where, const QVariant &key, const QString &field, const QString &value)
    {
        // Collapses GageRow into GageField, so the two editors of one gage column count as one
        // place.
        const auto group = [](Typed::Where w) { return w == Typed::GageRow ? Typed::GageField : w; };
        // An earlier value in the same place can no longer be expected stored. It is marked
        // settled, and replaced, which lets check accept it on a new calibration when it was also
        // copied.
        for (Typed &t : typed_)
            if (group(t.where) == group(where) && t.key == key && t.field == field)
                t.settled = t.replaced = true;
        // copied and replaced start false from their member initializers.
        typed_.append(Typed{where, key, field, value, false});
        note(QStringLiteral(" [%1 on %2]").arg(value, key.toString()));
        // A history cell touches only its calibration row. A test point name touches no gage, and
        // test points are not snapshotted.
        if (where == Typed::HistoryField)
            touchedCalibrations_.insert(key.toString());
        else if (where != Typed::TestPoint)
            touchedGages_.insert(key.toString());
    }
    void note(const QString &text)
    {
        // Makes a "start" entry for notes written before the first step, such as a question asked
        // while the window opens.
        if (steps_.isEmpty())
            steps_ << QStringLiteral("start");
        steps_.last() += text;
    }
    // Called after the step for each question answered No. A title starting with "Calibration"
    // drops the calibration editor's values, and any other title drops the Edit Gage row's values.
    // Find Gage cells, history cells and test point names are never dropped this way.
    void declined(const QString &title)
    {
        // No to a question drops what it asked about.
        for (Typed &t : typed_) {
            if (t.settled)
                continue;
            if (title.startsWith(QLatin1String("Calibration")) ? t.where == Typed::Calibration
                                                                 : t.where == Typed::GageRow)
                if (!on_screen(t.value))
                    t.settled = true;
        }
    }

    void start()
    {
        steps_.clear();
        typed_.clear();
        touchedGages_.clear();
        touchedCalibrations_.clear();
        enteredDates_.clear();
        serial_ = 0;
        // Cleared because the window is created anew for each data row.
        calibration_edited = false;
        w_ = std::make_unique<Window>();
        QVERIFY(w_->start(kSql));
        // The memo dialog gets memo_. A question about unsaved changes gets 6, 7 or 2 at random
        // (Yes, No, Cancel), and any other question gets 6. Every answer is noted in the step.
        seam::setAnswerer([this](const seam::Question &question, QString *input) {
            w_->questions.append(question);
            if (question.kind == seam::Question::InputBox) {   // the memo dialog
                *input = memo_;
                return 1;
            }
            if (!question.title.contains(QLatin1String("not been saved"))) {
                note(QStringLiteral(" <%1>").arg(question.title));
                return 6;
            }
            const int answers[] = {6, 7, 2};
            const int answer = answers[pick(3)];
            note(QStringLiteral(" <%1: %2>").arg(question.title).arg(answer));
            // Handled after the step rather than here, because the answerer runs in the middle of
            // the command, before the window has finished clearing or keeping the input.
            if (answer == 7)
                pendingNo_ << question.title;
            return answer;
        });
        MainForm->show();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        // The baseline every later check compares with. It is taken after the window has started,
        // so start's own writes count as unchanged.
        gages_ = snapshot(QStringLiteral("gagemaster"), QStringLiteral("gage_id"));
        calibrations_ = snapshot(QStringLiteral("calibrationheader"), QStringLiteral("calibration_id"));
    }

    bool on_screen(const QString &value) const;
    void step();
    void type_step();
    void command_step();
    QString check();

    // Set just before memo_item, so the next memo dialog returns the value the step recorded.
    QString memo_;
    // Titles answered No during the current step. Cleared at the start of each step.
    QStringList pendingNo_;

private slots:
    // Destroys the window after each seed so the next row starts from kSql again.
    void cleanup() { w_.reset(); }
    void walk_data();
    void walk();
};

// Still typed: in an editor of the window, the calibration editor or results, or a record's pending edit. An
// editor closed (hidden, deleted later) holds nothing.
bool TestCalibrationWalk::on_screen(const QString &value) const
{
    // Hidden line edits are skipped, because a closed cell editor can linger until it is deleted.
    for (QLineEdit *edit : MainForm->findChildren<QLineEdit *>())
        if (!edit->isHidden() && edit->text().contains(value))
            return true;
    for (InspectorBar *editor : QList<InspectorBar *>{CalibrationPage->CalibrationInspectorBar,
                                                      EditGagePage->cxDBVerticalGrid1})
        for (int row = 0; row < editor->rowCount(); ++row)
            if (editor->text(row).contains(value))
                return true;
    // Column 1 holds the result text that type_result enters.
    QTableWidget *results = CalibrationPage->CalibrationTestPointGrid;
    for (int row = 0; row < results->rowCount(); ++row)
        if (results->item(row, 1) && results->item(row, 1)->text() == value)
            return true;
    // A value posted to a record buffer but not yet written is found only while its dataset is in
    // edit state.
    for (Dataset *dataset : {&DataModule1->MasterTable, &DataModule1->CalibrationHeaderQuery,
                             &DataModule1->TestPointsTable})
        if (dataset->isEditing())
            for (const char *field : {"GageLocation", "GageDescription", "Remarks", "test_point"})
                if (const Field f = dataset->findField(QLatin1String(field)); f.isValid() && f.asString() == value)
                    return true;
    return false;
}

void TestCalibrationWalk::walk_data()
{
    // Sixteen seeds of sixty steps each.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    for (quint32 seed : {11u, 23u, 37u, 41u, 53u, 67u, 79u, 83u, 97u, 101u, 113u, 127u, 131u, 149u, 157u, 163u})
        QTest::addRow("seed %u", seed) << seed << 60;
}

void TestCalibrationWalk::walk()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    // Seeded before start, so the answerer's first picks are already part of the seed's sequence.
    random_.seed(seed);
    start();
    for (int n = 0; n < count; ++n) {
        // Opens the step's entry, which type_step or command_step renames and note extends.
        steps_ << QString();
        step();
        note(QStringLiteral(" (page %1)").arg(MainForm->Notebook1->currentIndex()));
        // A QVERIFY inside a step has already failed the row, so the steps are printed here,
        // because check would not run.
        if (QTest::currentTestFailed()) {
            qWarning("seed %u, steps:\n  %s", seed, qPrintable(steps_.join(QStringLiteral("\n  "))));
            return;
        }
        const QString wrong = check();
        if (!wrong.isEmpty())
            qWarning("seed %u, steps:\n  %s", seed, qPrintable(steps_.join(QStringLiteral("\n  "))));
        // The message names the seed and the step number, counted from 1, so the row can be
        // replayed.
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("seed %1, step %2: %3").arg(seed).arg(n + 1).arg(wrong)));
    }
}

void TestCalibrationWalk::step()
{
    // Clears the No answers of the previous step, so declined sees only this step's.
    pendingNo_.clear();
    const int page = MainForm->Notebook1->currentIndex();
    // Overdue and Check-In have nothing to type into, so they always get a command. The other
    // pages type half the time.
    if (page != mpOverdue && page != mpCheckIn && pick(2) == 0)
        type_step();
    else
        command_step();
    // Runs after the step finishes, so on_screen sees what the No left on the screen.
    for (const QString &title : std::as_const(pendingNo_))
        declined(title);
}

void TestCalibrationWalk::type_step()
{
    const int page = MainForm->Notebook1->currentIndex();
    const QString value = token();
    if (page == mpFindGage) {
        // pick(2) is 1 for GageLocation and 0 for GageDescription.
        const QString field = pick(2) ? QStringLiteral("GageLocation") : QStringLiteral("GageDescription");
        GridView *view = MainForm->cxFindGageGridDBTableView1;
        steps_.last() = QStringLiteral("Find Gage cell ") + field;
        const int column = view->columnOfField(field);
        QTreeView *tree = view->treeView();
        // The typed column of the focused row. It is invalid when no row is current, and then
        // nothing is recorded.
        const QModelIndex cell = tree->currentIndex().siblingAtColumn(column);
        if (!cell.isValid())
            return;
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        // When edit() opened no editor, the value is not recorded, since nothing was typed.
        QLineEdit *editor = focused_line();
        if (!editor) {
            note(QStringLiteral(" (no editor opened)"));
            return;
        }
        // The gage is read while the editor is open and before Enter can post the edit.
        const QString gage = masterGage();
        editor->selectAll();
        QTest::keyClicks(editor, value);
        add(Typed::GageField, gage, field, value);
        // Half the time Enter posts the cell. Otherwise the editor stays open for a later command
        // to save, ask about or drop.
        if (pick(2)) {
            note(QStringLiteral(" Enter"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
    } else if (page == mpEditGage && pick(3) == 0) {
        steps_.last() = QStringLiteral("test point name");
        GridView *points = MainForm->findChild<TTestPointGrid *>(QStringLiteral("TestPointGridCommands"))->TestPointGrid;
        Dataset &table = DataModule1->TestPointsTable;
        if (table.isEmpty())
            return;
        const int row = pick(table.recordCount());
        points->setFocusedSourceRow(row, true);
        QTreeView *tree = points->treeView();
        const QModelIndex cell = tree->currentIndex().siblingAtColumn(points->columnOfField(QStringLiteral("test_point")));
        if (!cell.isValid())
            return;
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        QLineEdit *editor = focused_line();
        if (!editor) {
            note(QStringLiteral(" (no editor opened)"));
            return;
        }
        // Keyed by testpoint_id, read from the row that was focused, because check looks the name
        // up by that id.
        add(Typed::TestPoint, table.valueAt(row, table.fieldIndex(QStringLiteral("testpoint_id"))),
            QStringLiteral("test_point"), value);
        editor->selectAll();
        QTest::keyClicks(editor, value);
        if (pick(2)) {
            note(QStringLiteral(" Enter"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
    } else if (page == mpEditGage) {
        const QString field = pick(2) ? QStringLiteral("GageLocation") : QStringLiteral("GageDescription");
        steps_.last() = QStringLiteral("Edit Gage row ") + field;
        InspectorBar *rows = EditGagePage->cxDBVerticalGrid1;
        const int row = rows->rowOfField(field);
        QVERIFY(row >= 0);
        auto *edit = qobject_cast<QLineEdit *>(rows->editor(row));
        QVERIFY(edit);
        // Without a current gage there is no record to expect the value on, so the step types
        // nothing.
        if (masterGage().isEmpty())
            return;
        add(Typed::GageRow, masterGage(), field, value);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
    } else if (page == mpCalibration) {
        const QString gage = shownGage();
        // Six equally likely inputs: Remarks, the Notes memo, the certificate file, the date, a
        // result, or a history cell.
        switch (pick(6)) {
        case 0:
            steps_.last() = QStringLiteral("calibration item Remarks");
            add(Typed::Calibration, gage, QStringLiteral("Remarks"), value);
            type_item(QStringLiteral("Remarks"), value);
            break;
        case 1:
            steps_.last() = QStringLiteral("calibration memo Notes");
            add(Typed::Calibration, gage, QStringLiteral("Notes"), value);
            memo_ = value;
            memo_item(QStringLiteral("Notes"));
            break;
        case 2: {
            steps_.last() = QStringLiteral("calibration file");
            const QString file = w_->path(value + QStringLiteral(".pdf"));
            add(Typed::Calibration, gage, QStringLiteral("CertHyperlink"), file);
            w_->chosenFiles = {file};
            file_item(QStringLiteral("CertHyperlink"));
            break;
        }
        case 3: {
            // A date from 2023-01-01 to 2025-06-18 (offsets 0 to 899).
            const QDate date = QDate(2023, 1, 1).addDays(pick(900));
            enteredDates_.insert(date);
            // Touches the gage because a save takes this date for the new calibration and the
            // gage's due date.
            touchedGages_.insert(gage);
            steps_.last() = QStringLiteral("calibration date ") + date.toString(Qt::ISODate);
            // The same date is picked or typed, since both count as entered.
            if (pick(2))
                pick_date(date);
            else
                type_item(QStringLiteral("calibrationdate"), DateText::show(date));
            break;
        }
        case 4: {
            const int rows = CalibrationPage->CalibrationTestPointGrid->rowCount();
            steps_.last() = QStringLiteral("result");
            if (rows == 0)
                return;
            const int row = pick(rows);
            // The field names the result row, so typing again into the same row replaces the
            // earlier value and other rows do not.
            add(Typed::Calibration, gage, QStringLiteral("result %1").arg(row), value);
            type_result(row, value);
            break;
        }
        default: {
            steps_.last() = QStringLiteral("history cell Remarks");
            Dataset &query = DataModule1->CalibrationHeaderQuery;
            if (query.isEmpty())
                return;
            // Edit Grid must be on before a history cell takes typing.
            history_edit_grid(true);
            const int row = pick(query.recordCount());
            history()->setFocusedSourceRow(row, true);
            // Keyed by the calibration_id of the row that was focused, because a history cell is
            // stored on that row.
            add(Typed::HistoryField, query.valueAt(row, query.fieldIndex(QStringLiteral("calibration_id"))),
                QStringLiteral("Remarks"), value);
            type_history(QStringLiteral("Remarks"), value);
            break;
        }
        }
    } else {
        // Overdue and Check-In never reach here, because step sends them to command_step.
        steps_.last() = QStringLiteral("nothing to type on page %1").arg(page);
    }
}

void TestCalibrationWalk::command_step()
{
    const int page = MainForm->Notebook1->currentIndex();
    // Ten outcomes: a page tab 2 in 10, F5, a scan, a save or refresh, Back/Forward or a row 2 in
    // 10, a history click 2 in 10, and check-out or check-in.
    switch (pick(10)) {
    case 0:
    case 1: {
        // Page indices 0 to 4.
        const int tab = pick(5);
        steps_.last() = QStringLiteral("tab %1").arg(tab);
        click_tab(tab);
        break;
    }
    case 2:
        steps_.last() = QStringLiteral("F5");
        // F5 goes to whatever has focus, an open cell editor included, so the refresh meets
        // pending input as a user's key would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : MainForm, Qt::Key_F5);
        break;
    case 3: {
        // Serials G-0001 to G-0005.
        const QString serial = QStringLiteral("G-000%1").arg(1 + pick(5));
        steps_.last() = QStringLiteral("scan find ") + serial;
        scan_find(serial);
        break;
    }
    case 4:
        if (page == mpCalibration) {
            steps_.last() = QStringLiteral("Save New Calibration");
            // Touched before the click, because the save adds a calibration of this gage and
            // changes its due date.
            touchedGages_.insert(shownGage());
            button("SaveNewCalibrationButton")->click();
        } else if (page == mpEditGage) {
            steps_.last() = QStringLiteral("Save Changes");
            button("SaveChangesButton")->click();
        } else {
            steps_.last() = QStringLiteral("Refresh Grid");
            MainForm->findChild<QAction *>(QStringLiteral("FindGageRefreshGridPopup"))->trigger();
        }
        break;
    case 5:
    case 6:
        if (page == mpCalibration) {
            const bool back = pick(2);
            steps_.last() = back ? QStringLiteral("Back") : QStringLiteral("Forward");
            button(back ? "CalibrationBackButton" : "CalibrationForwardButton")->click();
        } else if (page == mpFindGage) {
            const int row = pick(DataModule1->MasterTable.recordCount());
            steps_.last() = QStringLiteral("Find Gage row %1").arg(row);
            MainForm->cxFindGageGridDBTableView1->setFocusedSourceRow(row, true);
        } else {
            steps_.last() = QStringLiteral("tab Find Gage");
            click_tab(mpFindGage);
        }
        break;
    case 7:
    case 8:
        if (page == mpCalibration && !DataModule1->CalibrationHeaderQuery.isEmpty()) {
            const bool ctrl = pick(2);
            const int row = pick(DataModule1->CalibrationHeaderQuery.recordCount());
            steps_.last() = QStringLiteral("%1 history row %2").arg(ctrl ? "Ctrl+click" : "click").arg(row);
            click_history(row, ctrl);
            // After a Ctrl+click, a value equal to a shown editor item is marked copied, because
            // Save New Calibration may store it again on another calibration.
            if (ctrl)   // the values shown may be saved again as a new calibration
                for (int item = 0; item < bar()->rowCount(); ++item)
                    for (Typed &t : typed_)
                        if (!bar()->text(item).isEmpty() && t.value == bar()->text(item))
                            t.copied = true;
        } else {
            steps_.last() = QStringLiteral("tab Calibration");
            click_tab(mpCalibration);
        }
        break;
    default:
        if (page == mpFindGage) {
            const bool out = pick(2);
            steps_.last() = out ? QStringLiteral("Check Out") : QStringLiteral("Check-In");
            GridView *view = MainForm->cxFindGageGridDBTableView1;
            Dataset &master = DataModule1->MasterTable;
            // Check-out and check-in change the current gage and every selected gage, so all of
            // them are touched first.
            touchedGages_.insert(masterGage());
            for (int row : view->selectedSourceRows())
                touchedGages_.insert(master.valueAt(row, master.fieldIndex(QStringLiteral("gage_id"))).toString());
            if (out)
                button("CheckOutButton")->click();
            else
                MainForm->findChild<QAction *>(QStringLiteral("FindGageCheckInPopup"))->trigger();
        } else {
            steps_.last() = QStringLiteral("tab Edit Gage");
            click_tab(mpEditGage);
        }
        break;
    }
}

// What the database holds after the step; empty when all is well.
QString TestCalibrationWalk::check()
{
    Connection &c = DataModule1->ADOConnection1;
    // Runs over settled values too, so a value declined or replaced still may not turn up on
    // another record.
    for (Typed &t : typed_) {
        // A value typed once is on one record at most: its own.
        const QVariant gages = c.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE GageLocation = ? OR "
                                                       "GageDescription = ?"), {t.value, t.value});
        const QVariant calibrations = c.scalar(
            QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE Remarks = ? OR Notes = ? OR CertHyperlink = ? "
                           "OR calibration_id IN (SELECT calibration_id FROM testpointresults WHERE result = ?)"),
            {t.value, t.value, t.value, t.value});
        QVariant own;
        if (t.where == Typed::GageField || t.where == Typed::GageRow)
            own = c.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gage_id = ? AND %1 = ?").arg(t.field),
                           {t.key, t.value});
        else if (t.where == Typed::TestPoint)
            own = c.scalar(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE testpoint_id = ? AND test_point = ?"),
                           {t.key, t.value});
        else if (t.where == Typed::HistoryField)
            own = c.scalar(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE calibration_id = ? AND %1 = ?")
                               .arg(t.field), {t.key, t.value});
        else
            own = c.scalar(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = ? AND (Remarks = ? OR "
                                          "Notes = ? OR CertHyperlink = ? OR calibration_id IN (SELECT calibration_id "
                                          "FROM testpointresults WHERE result = ?))"),
                           {t.key, t.value, t.value, t.value, t.value});
        const QVariant points = c.scalar(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE test_point = ?"),
                                         {t.value});
        // The value's count on every record, compared with its count on its own record. A Remarks
        // saved once for its gage gives 1 and 1. If it is also on a gagemaster row, the counts are
        // 2 and 1, which fails unless the value was copied and is still on its own record or was
        // replaced.
        const int everywhere = gages.toInt() + calibrations.toInt() + points.toInt();
        // A value shown by a Ctrl+click and saved again is repeated on purpose, also when its own record was typed
        // over since.
        if (everywhere > own.toInt() && !(t.copied && (own.toInt() > 0 || t.replaced)))
        {
            // Lists only the calibrations holding the value, as id/gage, to help read the failure.
            QSqlQuery where = c.select(QStringLiteral("SELECT calibration_id, gage_id FROM calibrationheader WHERE "
                                                      "Remarks = ? OR Notes = ? OR CertHyperlink = ?"),
                                       {t.value, t.value, t.value});
            QStringList holders;
            while (where.next())
                holders << where.value(0).toString() + QLatin1Char('/') + where.value(1).toString();
            return QStringLiteral("%1, typed on %2, is stored on another record (calibrations/gages %3)%4")
                .arg(t.value, t.key.toString(), holders.join(QLatin1Char(' ')),
                     t.copied ? QStringLiteral(", shown by Ctrl+click") : QString());
        }
        // Seen stored once, it is settled for good. After that it need not stay on its record, but
        // it must never appear elsewhere.
        if (own.toInt() > 0)
            t.settled = true;
        else if (!t.settled && !on_screen(t.value))
            return QStringLiteral("%1, typed on %2, is lost: not stored, not declined, not on screen")
                .arg(t.value, t.key.toString());
    }
    // No record the walk did not type into or command has changed.
    const QMap<QString, QString> gages = snapshot(QStringLiteral("gagemaster"), QStringLiteral("gage_id"));
    // Untouched gages must match the start snapshot column for column. A gage gone since the start
    // compares as an empty string, so it fails here.
    for (auto it = gages_.cbegin(); it != gages_.cend(); ++it)
        if (!touchedGages_.contains(it.key()) && gages.value(it.key()) != it.value())
            return QStringLiteral("gage %1 changed untouched:\n%2\n%3").arg(it.key(), it.value(), gages.value(it.key()));
    // Catches gages added since the start, which the loop above does not visit.
    if (gages.size() != gages_.size())
        return QStringLiteral("the number of gages changed");
    // Only the start's rows are compared. New calibrations are judged below, and touched rows may
    // change freely.
    const QMap<QString, QString> calibrations = snapshot(QStringLiteral("calibrationheader"),
                                                         QStringLiteral("calibration_id"));
    for (auto it = calibrations_.cbegin(); it != calibrations_.cend(); ++it)
        if (!touchedCalibrations_.contains(it.key()) && calibrations.value(it.key()) != it.value())
            return QStringLiteral("calibration %1 changed untouched:\n%2\n%3")
                .arg(it.key(), it.value(), calibrations.value(it.key()));
    // New calibrations: of a gage the walk calibrated, dated today or a date it entered.
    QSqlQuery added = c.select(QStringLiteral("SELECT calibration_id, gage_id, calibrationdate FROM calibrationheader"),
                               {});
    while (added.next()) {
        // Rows present at the start are skipped; only calibrations added by the walk are judged
        // here.
        if (calibrations_.contains(added.value(0).toString()))
            continue;
        if (!touchedGages_.contains(added.value(1).toString()))
            return QStringLiteral("calibration %1 of gage %2 not calibrated by the walk")
                .arg(added.value(0).toString(), added.value(1).toString());
        const QDate date = Field::toDateTime(added.value(2)).date();
        // Today covers a save with no entered date, and enteredDates_ covers any date the walk
        // picked or typed, even one later emptied.
        if (date != QDate::currentDate() && !enteredDates_.contains(date))
            return QStringLiteral("calibration %1 dated %2, a date never entered")
                .arg(added.value(0).toString(), date.toString(Qt::ISODate));
    }
    // Empty means the step left the database as the rules allow.
    return QString();
}

QTEST_MAIN(TestCalibrationWalk)
#include "tst_calibration_walk.moc"
