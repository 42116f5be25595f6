// The grid commands over the program's own data: a real SQLite database made from data/schema.sql, the data
// module's datasets, and grids bound to them as the main window binds them.
#include "../DataModuleFixture.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/overdue/GridCommands.h"
#include "app/ui/layouts/GridLayouts.h"
#include "app/ui/layouts/MainLayouts.h"
#include "app/ui/MainUnit.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

Q_DECLARE_METATYPE(GridView::FilterBoxMode)

namespace {

// Gages 1 to 5. Gage 2 has two calibrations with two results each and two test points; gage 5 one calibration with
// one result and one test point; gage 4 a test point and no calibration; gage 1 a calibration that must survive.
const QStringList kRows{
    "INSERT INTO gagemaster (gagesn, GageType, duedate, checkedout) VALUES ('AB-1', 'Caliper', '2025-01-10 00:00:00', 0)",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, checkedout) VALUES ('ab-2', 'Micrometer', '2025-03-01 00:00:00', 1)",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, checkedout) VALUES ('CD-3', 'Caliper', '2026-02-01 00:00:00', 0)",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, checkedout) VALUES ('AB-4', 'Micrometer', '2025-07-01 00:00:00', 2)",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, checkedout) VALUES ('EF-5', 'Caliper', '2027-01-01 00:00:00', 0)",
    "INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (1, '2024-01-10 00:00:00')",   // 1
    "INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (2, '2024-03-01 00:00:00')",   // 2
    "INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (2, '2023-03-01 00:00:00')",   // 3
    "INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (5, '2026-01-01 00:00:00')",   // 4
    "INSERT INTO testpoints (gage_id, test_point) VALUES (1, 'one')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (2, 'ten')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (2, 'twenty')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (4, 'forty')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (5, 'fifty')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (1, 1, 'ok')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (2, 2, '10.01')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (2, 3, '20.02')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (3, 2, '10.00')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (3, 3, '19.98')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (4, 5, '50.1')"};

// Every question the commands ask, answered with `answer`.
struct Answers
{
    explicit Answers(int answer)
    {
        seam::setAnswerer([this, answer](const seam::Question &q, QString *) {
            asked << q;
            return answer;
        });
    }
    ~Answers() { seam::setAnswerer({}); }
    QList<seam::Question> asked;
};

}  // namespace

class TestGridCommands : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> dm_;
    std::unique_ptr<QStackedWidget> notebook_;
    GridView *overdue_ = nullptr, *find_ = nullptr, *history_ = nullptr, *checkin_ = nullptr;
    std::unique_ptr<GridCommands> commands_;
    int gageCounts_ = 0;

    int count(const QString &sql)
    {
        return dm_->ADOConnection1.scalar(sql).toInt();
    }
    // Rows of every table, to show that nothing was deleted.
    QList<int> allCounts()
    {
        QList<int> counts;
        for (const char *table : {"gagemaster", "calibrationheader", "testpoints", "testpointresults"})
            counts << count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
        return counts;
    }
    QStringList shownSerials(GridView *view)
    {
        QStringList serials;
        const int column = view->columnOfField(QStringLiteral("gagesn"));
        for (int row : view->visibleSourceRows())
            serials << view->cellText(row, column);
        return serials;
    }
    // Ctrl-style selection of several rows, through the view's own selection model (no grouping: view row =
    // position among the visible rows).
    void selectSerials(const QStringList &serials)
    {
        find_->clearSelection();
        const int column = find_->columnOfField(QStringLiteral("gagesn"));
        QTreeView *tree = find_->treeView();
        const std::vector<int> &rows = find_->visibleSourceRows();
        for (int viewRow = 0; viewRow < int(rows.size()); ++viewRow)
            if (serials.contains(find_->cellText(rows[size_t(viewRow)], column)))
                tree->selectionModel()->select(tree->model()->index(viewRow, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(find_->selectedSourceRows().size(), serials.size());
    }

    void login(const QString &user)
    {
        uilSecurityManager1->logout();
        QCOMPARE(uilSecurityManager1->login(user, QString()), SecurityManager::LoginResult::Success);
    }
    // The main window's Calibration History grid, bound as the window binds it, with the window's commands.
    GridView *windowHistory(std::unique_ptr<TMainForm> &form)
    {
        form = std::make_unique<TMainForm>();
        bind_grid(form->cxCalibrationHistoryGridDBTableView1, &dm_->CalibrationHeaderDataSource);
        return form->cxCalibrationHistoryGridDBTableView1;
    }
    // The Calibration History grid on gage 2 (calibrations 2 and 3, two results each).
    void showGageTwoHistory()
    {
        QVERIFY(dm_->MasterTable.locate(QStringLiteral("gage_id"), {2}));
        dm_->CalibrationHeaderQuery.close();
        dm_->CalibrationHeaderQuery.setSql(
            QStringLiteral("select * from calibrationheader where gage_id = 2 order by calibrationdate desc"));
        dm_->CalibrationHeaderQuery.open();
        QCOMPARE(dm_->CalibrationHeaderQuery.recordCount(), 2);
    }

private slots:
    void init()
    {
        dm_ = open_fixture_data_module(dir_.path(), kRows);
        create_security_components(dm_.get());
        uilSecurityManager1->addUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QString(), true);
        uilSecurityManager1->grantUser(QStringLiteral("clerk"), permission_name(pmDeleteGage));
        uilSecurityManager1->grantUser(QStringLiteral("clerk"), permission_name(pmEditGage));
        uilSecurityManager1->addUser(QStringLiteral("viewer"), QStringLiteral("Viewer"), QString(), true);
        uilSecurityManager1->grantUser(QStringLiteral("viewer"), permission_name(pmAddNewGage));
        uilSecurityManager1->grantUser(QStringLiteral("clerk"), permission_name(pmAddNewGage));
        uilSecurityManager1->addUser(QStringLiteral("historian"), QStringLiteral("Historian"), QString(), true);
        uilSecurityManager1->grantUser(QStringLiteral("historian"), permission_name(pmEditCalibrationHistory));
        QCOMPARE(uilSecurityManager1->login(QStringLiteral("clerk"), QString()), SecurityManager::LoginResult::Success);

        notebook_ = std::make_unique<QStackedWidget>();
        overdue_ = new GridView;
        find_ = new GridView;
        history_ = new GridView;
        checkin_ = new GridView;
        for (QWidget *page : {static_cast<QWidget *>(overdue_), static_cast<QWidget *>(find_), new QWidget,
                              static_cast<QWidget *>(history_), static_cast<QWidget *>(checkin_)})
            notebook_->addWidget(page);
        bind_grid(overdue_, &dm_->OverdueDataSource);
        bind_grid(find_, &dm_->MasterDataSource);
        bind_grid(history_, &dm_->CalibrationHeaderDataSource);
        bind_grid(checkin_, &dm_->GageLogDataSource);
        commands_ = std::make_unique<GridCommands>(GridCommands::Views{notebook_.get(), overdue_, find_, history_, checkin_});
        commands_->apply_initial_options();
        gageCounts_ = 0;
        commands_->show_gage_count = [this] { ++gageCounts_; };
        notebook_->setCurrentIndex(mpFindGage);
        notebook_->resize(900, 600);
        notebook_->show();
    }

    void cleanup()
    {
        commands_.reset();
        notebook_.reset();
        free_security_components();
        DataModule1 = nullptr;
        dm_.reset();
    }

    // Conditions typed in the Find Gage filter row, over the gage table as the program reads it.
    void filterRowConditions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("serial prefix, any case") << "gagesn" << "ab" << QStringList{"AB-1", "ab-2", "AB-4"};
        QTest::newRow("serial contains") << "gagesn" << "*-3" << QStringList{"CD-3"};
        QTest::newRow("due date before") << "duedate" << "<2025-06-01" << QStringList{"AB-1", "ab-2"};
        QTest::newRow("due date on a day") << "duedate" << "2026-02-01" << QStringList{"CD-3"};
        QTest::newRow("status above zero") << "checkedout" << ">0" << QStringList{"ab-2", "AB-4"};
        QTest::newRow("type equals, any case") << "GageType" << "=caliper" << QStringList{"AB-1", "CD-3", "EF-5"};
        QTest::newRow("nothing matches") << "gagesn" << "ZZ" << QStringList{};
    }
    void filterRowConditions()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        find_->setColumnFilter(find_->columnOfField(field), typed);
        QCOMPARE(shownSerials(find_), shown);
        QVERIFY(find_->isFiltered() == true);
        QCOMPARE(dm_->MasterTable.recordCount(), 5);   // the grid filters in memory; the table keeps every gage
    }

    // Filter and group commands act on the grid of the page shown; on Edit Gage and Calibration they do nothing.
    void commandsFollowTheShownPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("target");   // index into overdue, find, history, checkin; -1 none
        QTest::newRow("Overdue") << int(mpOverdue) << 0;
        QTest::newRow("Find Gage") << int(mpFindGage) << 1;
        QTest::newRow("Edit Gage") << int(mpEditGage) << -1;
        QTest::newRow("Calibration") << int(mpCalibration) << -1;
        QTest::newRow("Check-In") << int(mpCheckIn) << 3;
    }
    void commandsFollowTheShownPage()
    {
        QFETCH(int, page);
        QFETCH(int, target);
        GridView *views[] = {overdue_, find_, history_, checkin_};
        for (GridView *view : views)
            view->setColumnFilter(view->columnOfField(QStringLiteral("gage_id")), QStringLiteral(">0"));
        notebook_->setCurrentIndex(page);
        QCOMPARE(commands_->target_view(), target < 0 ? nullptr : views[target]);
        commands_->FilterRowClick();
        commands_->ShowGroupHeader1Click();
        commands_->ClearFilterButtonClick();
        for (int i = 0; i < 4; ++i) {
            const bool hit = i == target;
            QCOMPARE(views[i]->isFilterRowVisible(), i == 2 ? false : !hit);
            QCOMPARE(views[i]->isFiltered(), !hit);
            if (i != 2)
                QCOMPARE(views[i]->isGroupByBoxVisible(), !hit);
        }
    }

    // "Filter Query" three times from the start, with a filter set: always, never, always; the menu's checks follow.
    void filterQueryThreeTimes()
    {
        find_->setColumnFilter(find_->columnOfField(QStringLiteral("gagesn")), QStringLiteral("AB"));
        QCOMPARE(find_->filterBoxMode(), GridView::FilterBoxMode::WhenFiltered);
        QVERIFY(find_->isFilterBoxShown());
        const QList<GridView::FilterBoxMode> modes{GridView::FilterBoxMode::Always, GridView::FilterBoxMode::Never,
                                                   GridView::FilterBoxMode::Always};
        for (GridView::FilterBoxMode mode : modes) {
            commands_->FilterQuery->trigger();
            QCOMPARE(find_->filterBoxMode(), mode);
            QCOMPARE(find_->isFilterBoxShown(), mode == GridView::FilterBoxMode::Always);
            emit commands_->FilterPopup->aboutToShow();
            QCOMPARE(commands_->FilterQuery->isChecked(), mode == GridView::FilterBoxMode::Always);
            QVERIFY(commands_->FilterRow->isChecked());
        }
        QCOMPARE(shownSerials(find_), (QStringList{"AB-1", "ab-2", "AB-4"}));   // the filter itself stays
        commands_->FilterRow->trigger();
        emit commands_->FilterPopup->aboutToShow();
        QVERIFY(!commands_->FilterRow->isChecked());
    }

    // The "Clear Filter" button clears the whole filter, the filter row's texts too.
    void clearFilterButtonClearsEverything()
    {
        find_->setColumnFilter(find_->columnOfField(QStringLiteral("gagesn")), QStringLiteral("AB"));
        find_->setColumnFilter(find_->columnOfField(QStringLiteral("checkedout")), QStringLiteral(">0"));
        QCOMPARE(find_->visibleRowCount(), 2);
        commands_->ClearFilter1->trigger();
        QVERIFY(!find_->isFiltered());
        QCOMPARE(find_->visibleRowCount(), 5);
        QVERIFY(find_->columnFilter(find_->columnOfField(QStringLiteral("gagesn"))).isEmpty());
    }

    // "Clear Sorting" on a grouped view keeps the grouping and its order; "Clear Grouping" leaves the box shown.
    void clearSortingThenGrouping()
    {
        const int type = find_->columnOfField(QStringLiteral("GageType"));
        const int serial = find_->columnOfField(QStringLiteral("gagesn"));
        find_->groupByColumn(type);
        find_->sortByColumn(type, Qt::DescendingOrder);   // a grouped column's order is the group's order
        find_->sortByColumn(serial, Qt::DescendingOrder, true);
        const auto grouping = find_->groupColumns();
        QCOMPARE(grouping.size(), 1);
        QVERIFY(!find_->sortColumns().isEmpty());

        commands_->ClearSorting1->trigger();
        QVERIFY(find_->sortColumns().isEmpty());
        QCOMPARE(find_->groupColumns(), grouping);

        emit commands_->GroupPopup->aboutToShow();
        QVERIFY(commands_->ShowGroupHeader1->isChecked());
        commands_->ClearGroups1->trigger();
        QVERIFY(find_->groupColumns().isEmpty());
        QVERIFY(find_->isGroupByBoxVisible());
        QCOMPARE(find_->visibleRowCount(), 5);
    }

    // Grid editing starts on, and the item and the button show it from the start; the first use switches it off
    // and posts the pending edit.
    void editGridToggle()
    {
        QToolButton button;
        commands_->EditGridButton = &button;
        commands_->show_editing_state();
        QVERIFY(find_->isEditingEnabled());
        QVERIFY(commands_->FindGageEditGridPopup->isChecked());
        QVERIFY(button.isChecked());
        dm_->MasterTable.first();
        dm_->MasterTable.edit();
        dm_->MasterTable.fieldByName(QStringLiteral("GageType")).setValue(QStringLiteral("Edited"));

        commands_->EditGridButtonClick();
        QVERIFY(!find_->isEditingEnabled());
        QVERIFY(!button.isChecked());
        QVERIFY(!commands_->FindGageEditGridPopup->isChecked());
        QVERIFY(!dm_->MasterTable.isEditing());
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE GageType = 'Edited'"), 1);

        commands_->FindGageEditGridPopup->trigger();
        QVERIFY(find_->isEditingEnabled());
        QVERIFY(button.isChecked());
        QVERIFY(commands_->FindGageEditGridPopup->isChecked());
    }

    // Switching editing off over an empty gage table adds no blank gage.
    void editGridOffOnEmptyTableAddsNoRow()
    {
        dm_->ADOConnection1.exec(QStringLiteral("DELETE FROM gagemaster"));
        dm_->MasterTable.refresh();
        QVERIFY(dm_->MasterTable.isEmpty());
        commands_->EditGridButtonClick();
        commands_->EditGridButtonClick();
        commands_->EditGridButtonClick();
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster"), 0);
        QVERIFY(dm_->MasterTable.isEmpty());
    }

    // Three selected gages, one with two calibrations: every child row of theirs goes, nothing of the others.
    void deleteThreeSelectedGages()
    {
        dm_->ADOConnection1.exec(QStringLiteral("CREATE TABLE deleted (gage_id INTEGER)"));
        dm_->ADOConnection1.exec(QStringLiteral("CREATE TRIGGER note_deleted AFTER DELETE ON gagemaster"
                                                " BEGIN INSERT INTO deleted VALUES (old.gage_id); END"));
        selectSerials({"ab-2", "AB-4", "EF-5"});
        Answers answers(6);
        commands_->DeleteRowButtonClick();
        // From the last selected row to the first.
        QCOMPARE(dm_->ADOConnection1.scalar(QStringLiteral("SELECT group_concat(gage_id) FROM"
                                                           " (SELECT gage_id FROM deleted ORDER BY rowid)")).toString(),
                 QStringLiteral("5,4,2"));

        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].kind, seam::Question::AppMessage);
        QCOMPARE(answers.asked[0].title,
                 QStringLiteral("Do You Want to Delete These 3\r\nRecords and all Their Calibrations?"));
        QVERIFY(answers.asked[0].body.isEmpty());
        QCOMPARE(answers.asked[0].messageKind, int(mkYesNoCancel));
        QCOMPARE(answers.asked[0].defaultResult, 7);   // No: Enter never deletes

        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE gage_id IN (2, 4, 5)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM calibrationheader WHERE gage_id IN (2, 4, 5)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM testpointresults WHERE calibration_id IN (2, 3, 4)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM testpoints WHERE gage_id IN (2, 4, 5)"), 0);
        // The others keep everything.
        QCOMPARE(allCounts(), (QList<int>{2, 1, 1, 1}));
        QCOMPARE(dm_->MasterTable.recordCount(), 2);
        QCOMPARE(shownSerials(find_), (QStringList{"AB-1", "CD-3"}));
        QVERIFY(find_->selectedSourceRows().isEmpty());
        QCOMPARE(gageCounts_, 4);   // after each gage and once at the end
        QVERIFY(!history_->isEditingEnabled());
    }

    void answersThatDeleteNothing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << 7;
        QTest::newRow("Cancel") << 2;
    }
    void answersThatDeleteNothing()
    {
        QFETCH(int, answer);
        const QList<int> before = allCounts();
        selectSerials({"ab-2"});
        Answers answers(answer);
        commands_->DeleteRowButtonClick();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].title, QStringLiteral("Do You Want to Delete This\r\nRecord and all Its Calibrations?"));
        QCOMPARE(allCounts(), before);
        QCOMPARE(dm_->MasterTable.recordCount(), 5);
    }

    void nothingSelected()
    {
        find_->clearSelection();
        const QList<int> before = allCounts();
        Answers answers(6);
        commands_->DeleteRowButtonClick();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].title, QStringLiteral("No Record Selected"));
        QCOMPARE(answers.asked[0].messageKind, int(mkInformation));
        QCOMPARE(allCounts(), before);
    }

    // Deleting needs "Delete Gage" at the moment the command runs, whatever control started it.
    void deletingNeedsThePermission()
    {
        uilSecurityManager1->logout();
        QCOMPARE(uilSecurityManager1->login(QStringLiteral("viewer"), QString()), SecurityManager::LoginResult::Success);
        const QList<int> before = allCounts();
        selectSerials({"ab-2"});
        Answers answers(6);
        commands_->DeleteRowButtonClick();
        commands_->FindGageDeleteRowPopup->trigger();
        QCOMPARE(allCounts(), before);
        QCOMPARE(answers.asked.size(), 2);
        for (const seam::Question &q : answers.asked) {
            QCOMPARE(q.kind, seam::Question::PlainMessage);
            QVERIFY(q.body.contains(QStringLiteral("Delete Gage")));
        }
    }

    // Editing the Find Gage grid needs "Edit Gage" when the command runs; switching it off is always allowed.
    void editingNeedsThePermission()
    {
        QVERIFY(find_->isEditingEnabled());
        uilSecurityManager1->logout();
        QCOMPARE(uilSecurityManager1->login(QStringLiteral("viewer"), QString()), SecurityManager::LoginResult::Success);
        QToolButton button;
        button.setCheckable(true);
        commands_->EditGridButton = &button;
        connect(&button, &QToolButton::clicked, commands_.get(), &GridCommands::EditGridButtonClick);
        Answers answers(1);
        commands_->EditGridButtonClick();
        QVERIFY(!find_->isEditingEnabled());
        // Refused from the item and from the button: both go back to showing editing off.
        commands_->FindGageEditGridPopup->trigger();
        button.click();
        QVERIFY(!find_->isEditingEnabled());
        QVERIFY(!commands_->FindGageEditGridPopup->isChecked());
        QVERIFY(!button.isChecked());
        QCOMPARE(answers.asked.size(), 2);
        for (const seam::Question &q : answers.asked) {
            QCOMPARE(q.kind, seam::Question::PlainMessage);
            QVERIFY(q.body.contains(QStringLiteral("Edit Gage")));
        }
    }

    // A failing deletion rolls back the whole gage: nothing of it is half gone.
    void failedDeletionLeavesTheGageWhole()
    {
        dm_->ADOConnection1.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON gagemaster WHEN old.gage_id = 2"
                                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QList<int> before = allCounts();
        selectSerials({"ab-2"});
        Answers answers(6);
        commands_->DeleteRowButtonClick();
        QCOMPARE(allCounts(), before);
        QCOMPARE(dm_->MasterTable.recordCount(), 5);
        QCOMPARE(answers.asked.size(), 2);   // the question, then the error
        QVERIFY(answers.asked[1].body.contains(QStringLiteral("refused")));
    }

    // Three selected gages, the second to go refused: the one before it is deleted and committed, the refused one
    // keeps everything of its own and the one after it is not touched; the error is shown once, at the end.
    void failureKeepsTheGagesBeforeIt()
    {
        dm_->ADOConnection1.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON gagemaster WHEN old.gage_id = 4"
                                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const int calibrationsOf4 = count("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 4");
        const int pointsOf4 = count("SELECT COUNT(*) FROM testpoints WHERE gage_id = 4");
        selectSerials({"ab-2", "AB-4", "EF-5"});
        Answers answers(6);
        commands_->DeleteRowButtonClick();
        QCOMPARE(answers.asked.size(), 2);   // the question, then the error
        QCOMPARE(answers.asked[1].title, QStringLiteral("Gage could not be deleted"));
        QVERIFY(answers.asked[1].body.contains(QStringLiteral("refused")));
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE gage_id = 5"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE gage_id IN (2, 4)"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 4"), calibrationsOf4);
        QCOMPARE(count("SELECT COUNT(*) FROM testpoints WHERE gage_id = 4"), pointsOf4);
        QCOMPARE(dm_->MasterTable.recordCount(), 4);
        QCOMPARE(shownSerials(find_), (QStringList{"AB-1", "ab-2", "CD-3", "AB-4"}));
        // Committed: another connection sees gage 5 gone, and the next command can begin its own transaction.
        Connection other;
        QVERIFY(other.openSqliteFile(dm_->ADOConnection1.connectionText()));
        QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gage_id = 5")).toInt(), 0);
        dm_->ADOConnection1.beginTransaction();
        dm_->ADOConnection1.rollback();
    }

    // The popup's "Delete Row" removes the focused gage row alone, after asking.
    void singleRowDelete_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("gages");
        QTest::newRow("Yes") << 6 << 4;
        QTest::newRow("No") << 7 << 5;
        QTest::newRow("Cancel") << 2 << 5;
    }
    void singleRowDelete()
    {
        QFETCH(int, answer);
        QFETCH(int, gages);
        QVERIFY(dm_->MasterTable.locate(QStringLiteral("gage_id"), {2}));
        Answers answers(answer);
        commands_->FindGageDeleteRowPopup->trigger();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].title, QStringLiteral("Do You Want to Delete This Record?"));
        QCOMPARE(answers.asked[0].messageKind, int(mkYesNoCancel));
        QCOMPARE(answers.asked[0].defaultResult, 7);
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster"), gages);
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE gage_id = 2"), gages == 4 ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 2"), 2);   // its calibrations stay
    }

    void singleRowDeleteOnEmptyTableAsksNothing()
    {
        dm_->ADOConnection1.exec(QStringLiteral("DELETE FROM gagemaster"));
        dm_->MasterTable.refresh();
        Answers answers(6);
        QVERIFY(!delete_current_record(&dm_->MasterDataSource));
        QVERIFY(answers.asked.isEmpty());
    }

    // Ctrl+Del and Insert in the Find Gage and Calibration History grids: the focused row goes after the popup's
    // question (No the default), a calibration with its results; without the permission nothing changes.
    void inGridRowKeys_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("optionOn");   // the grid's deleting / inserting option, as the permissions set it
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Find Gage, Yes") << false << "clerk" << true << 6 << true;
        QTest::newRow("Find Gage, No") << false << "clerk" << true << 7 << false;
        QTest::newRow("Find Gage, without Delete Gage") << false << "viewer" << true << 6 << false;
        QTest::newRow("Find Gage, option off") << false << "clerk" << false << 6 << false;
        QTest::newRow("History, Yes") << true << "historian" << true << 6 << true;
        QTest::newRow("History, Cancel") << true << "historian" << true << 2 << false;
        QTest::newRow("History, without Edit Calibration History") << true << "clerk" << true << 6 << false;
        QTest::newRow("History, option off") << true << "historian" << false << 6 << false;
    }
    void inGridRowKeys()
    {
        QFETCH(bool, history);
        QFETCH(QString, user);
        QFETCH(bool, optionOn);
        QFETCH(int, answer);
        QFETCH(bool, changed);
        showGageTwoHistory();
        login(user);
        std::unique_ptr<TMainForm> form;   // the history's Delete Row is the Calibration page's command
        GridView *view = history ? windowHistory(form) : find_;
        view->setDeletingEnabled(optionOn);
        view->setInsertingEnabled(optionOn);
        view->setEditingEnabled(true);
        const QList<int> before = allCounts();

        // Delete: gage 2 alone (its calibrations stay, as the popup's Delete Row), or calibration 2 with its results.
        Dataset &data = history ? dm_->CalibrationHeaderQuery : dm_->MasterTable;
        const QString key = history ? QStringLiteral("calibration_id") : QStringLiteral("gage_id");
        QVERIFY(data.locate(key, {2}));
        view->setFocusedSourceRow(data.recNo());
        {
            Answers answers(answer);
            QTest::keyClick(view->treeView(), Qt::Key_Delete, Qt::ControlModifier);
            const bool asked = optionOn && user != (history ? "clerk" : "viewer");
            QCOMPARE(answers.asked.size(), optionOn ? 1 : 0);
            if (asked) {
                QCOMPARE(answers.asked[0].title, QStringLiteral("Do You Want to Delete This Record?"));
                QCOMPARE(answers.asked[0].defaultResult, 7);
            } else if (optionOn) {
                QCOMPARE(answers.asked[0].kind, seam::Question::PlainMessage);   // the permission refused
            }
        }
        QList<int> after = before;   // gagemaster, calibrationheader, testpoints, testpointresults
        if (changed && history) {
            after[1] -= 1;
            after[3] -= 2;
        } else if (changed) {
            after[0] -= 1;
        }
        QCOMPARE(allCounts(), after);
        QCOMPARE(count("SELECT COUNT(*) FROM testpointresults WHERE calibration_id = 3"), 2);

        // Insert: a new record to type in; posted, it is a gage, or a calibration of the gage shown.
        {
            Answers answers(6);
            QTest::keyClick(view->treeView(), Qt::Key_Insert);
            if (data.isEditing())
                data.post();
        }
        // Adding needs "Add New Gage" (both clerk and viewer have it) or, in the history, "Edit Calibration History".
        const bool inserted = optionOn && (!history || user == "historian");
        QCOMPARE(count(history ? "SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 2"
                               : "SELECT COUNT(*) FROM gagemaster"),
                 (history ? 2 - (changed ? 1 : 0) : 5 - (changed ? 1 : 0)) + (inserted ? 1 : 0));
    }

    // A calibration that cannot be deleted keeps its results: both go in one transaction or neither.
    void failedCalibrationDeletionKeepsItsResults()
    {
        showGageTwoHistory();
        login("historian");
        dm_->ADOConnection1.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON calibrationheader"
                                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QList<int> before = allCounts();
        std::unique_ptr<TMainForm> form;
        GridView *history = windowHistory(form);
        // The history's rows are deleted while its "Edit Grid" is checked.
        QAction *editGrid = form->findChild<QAction *>(QStringLiteral("CalibrationHistoryEditGridPopup"));
        QVERIFY(editGrid);
        editGrid->setChecked(true);
        emit editGrid->triggered(true);
        QVERIFY(history->isDeletingEnabled());
        QVERIFY(dm_->CalibrationHeaderQuery.locate(QStringLiteral("calibration_id"), {2}));
        history->setFocusedSourceRow(dm_->CalibrationHeaderQuery.recNo());
        Answers answers(6);
        QTest::keyClick(history->treeView(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(answers.asked.size(), 2);   // the question, then the error
        QVERIFY(answers.asked[1].body.contains(QStringLiteral("refused")));
        QCOMPARE(allCounts(), before);
        QCOMPARE(dm_->CalibrationHeaderQuery.recordCount(), 2);
    }

    // The focused and selected gages stay so across sorting, filtering, grouping and refreshing, where still shown:
    // Delete Row then finds them.
    void selectionKeptAcrossRearrangements_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("selected");   // afterwards, in view order
        QTest::newRow("sort") << "sort" << QStringList{"EF-5", "CD-3", "ab-2"};
        QTest::newRow("sort by a click on the heading") << "sort-click" << QStringList{"ab-2", "CD-3", "EF-5"};
        QTest::newRow("filter keeping them") << "filter" << QStringList{"ab-2", "CD-3", "EF-5"};
        QTest::newRow("filter hiding one") << "filter-hide" << QStringList{"CD-3", "EF-5"};
        QTest::newRow("filter cleared") << "filter-clear" << QStringList{"ab-2", "CD-3", "EF-5"};
        QTest::newRow("group") << "group" << QStringList{"CD-3", "EF-5", "ab-2"};
        QTest::newRow("group cleared") << "group-clear" << QStringList{"CD-3", "EF-5", "ab-2"};   // still by type
        QTest::newRow("refresh") << "refresh" << QStringList{"ab-2", "CD-3", "EF-5"};
        QTest::newRow("refresh after another user's new gage") << "refresh-new" << QStringList{"ab-2", "CD-3", "EF-5"};
    }
    void selectionKeptAcrossRearrangements()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, selected);
        TMainForm form;
        form.cxFindGageGridDBTableView1->deleteLater();   // the window's own grids are not used here
        form.cxFindGageGridDBTableView1 = find_;
        const int serial = find_->columnOfField(QStringLiteral("gagesn"));
        selectSerials({"ab-2", "CD-3", "EF-5"});
        find_->setFocusedSourceRow(2, false);   // CD-3 focused, as a Ctrl+click leaves it
        QCOMPARE(dm_->MasterTable.fieldByName(QStringLiteral("gagesn")).value().toString(), QStringLiteral("CD-3"));
        QCOMPARE(find_->selectedSourceRows().size(), 3);
        auto selectedSerials = [&] {
            QStringList serials;
            for (int row : find_->selectedSourceRows())
                serials << find_->cellText(row, serial);
            return serials;
        };
        if (change == "sort") {
            find_->sortByColumn(serial, Qt::DescendingOrder);
        } else if (change == "sort-click") {
            QHeaderView *header = find_->treeView()->header();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(serial) + 5, header->sectionSize(serial) > 0 ? 5 : 0));
            QCOMPARE(find_->sortColumns().size(), 1);
        } else if (change == "filter") {
            find_->setColumnFilter(serial, QStringLiteral("<F"));
        } else if (change == "filter-hide") {
            find_->setColumnFilter(serial, QStringLiteral(">B"));
        } else if (change == "filter-clear") {
            find_->setColumnFilter(serial, QStringLiteral("<F"));
            commands_->ClearFilterButtonClick();
        } else if (change == "group") {
            find_->groupByColumn(find_->columnOfField(QStringLiteral("GageType")));
        } else if (change == "group-clear") {
            find_->groupByColumn(find_->columnOfField(QStringLiteral("GageType")));
            commands_->ClearGroups1Click();
        } else if (change.startsWith("refresh")) {
            if (change == "refresh-new")
                dm_->ADOConnection1.exec(QStringLiteral("INSERT INTO gagemaster (gage_id, gagesn) VALUES (0, '0-NEW')"));
            form.refresh_grid(mpFindGage, false);
        }
        QCOMPARE(selectedSerials().join(','), selected.join(','));
        QCOMPARE(find_->cellText(find_->focusedSourceRow(), serial), QStringLiteral("CD-3"));
        QCOMPARE(dm_->MasterTable.fieldByName(QStringLiteral("gagesn")).value().toString(), QStringLiteral("CD-3"));
        form.cxFindGageGridDBTableView1 = nullptr;
    }

    // Closing the window while a grid cell is being edited: the edit is saved and the grid lets go of its editor
    // quietly (no complaint about an editor that does not belong to the view).
    void closingWithOpenCellEditor()
    {
        TMainForm form;
        bind_grid(form.cxFindGageGridDBTableView1, &dm_->MasterDataSource);
        GridView *find = form.cxFindGageGridDBTableView1;
        find->setEditingEnabled(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.go_to_page(mpFindGage);
        form.Notebook1->setCurrentIndex(mpFindGage);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor")));
        const int type = find->columnOfField(QStringLiteral("GageType"));
        QTreeView *tree = find->treeView();
        const QModelIndex cell = tree->model()->index(0, type);
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("Typed"));
        QVERIFY(form.close());
        QCoreApplication::processEvents();
        QString error;   // closing closed the connection
        QVERIFY(dm_->ADOConnection1.openSqliteFile(dir_.filePath(QStringLiteral("gages.mdb")), &error));
        QCOMPARE(count("SELECT COUNT(*) FROM gagemaster WHERE GageType = 'Typed'"), 1);
    }

    // A login while the program runs brings that user's grids and window; closing writes only the user logged in.
    void layoutsFollowTheUserLoggedIn()
    {
        TMainForm form;
        bind_grid(form.cxFindGageGridDBTableView1, &dm_->MasterDataSource);
        bind_grid(form.cxOverdueGridDBTableView1, &dm_->OverdueDataSource);
        bind_grid(form.cxCalibrationHistoryGridDBTableView1, &dm_->CalibrationHeaderDataSource);
        bind_grid(form.cxCheckinGridDBTableView1, &dm_->GageLogDataSource);
        TarnwickTypes::startup_done = true;
        TarnwickTypes::layout_ready = true;
        GridView *find = form.cxFindGageGridDBTableView1;
        const int serial = find->columnOfField(QStringLiteral("gagesn"));
        auto login = [](const char *user) {
            uilSecurityManager1->logout();
            QCOMPARE(uilSecurityManager1->login(QLatin1String(user), QString()), SecurityManager::LoginResult::Success);
            uilSecurityManager1SuccessfulLogin();
        };

        uilSecurityManager1SuccessfulLogin();   // clerk, logged in at start: no files yet
        const int design = find->columnWidth(serial);
        const QSize designSize = form.size();
        find->setColumnWidth(serial, design + 50);
        find->setColumnFilter(serial, QStringLiteral("AB"));
        form.resize(880, 640);
        QVERIFY(store_grid_layouts(form));
        QVERIFY(save_window_layout(form));

        login("viewer");
        QCOMPARE(find->columnWidth(serial), design);
        QVERIFY(!find->isFiltered());
        QCOMPARE(form.size(), designSize);
        find->setColumnWidth(serial, design + 9);

        login("clerk");
        QCOMPARE(find->columnWidth(serial), design + 50);
        QCOMPARE(find->columnFilter(serial), QStringLiteral("AB"));
        QCOMPARE(form.size(), QSize(880, 640));

        QVERIFY(form.close());
        QVERIFY(!QFile::exists(layout_file_path(1, QStringLiteral("viewer"))));
        const IniFile clerk(layout_file_path(1, QStringLiteral("clerk")));
        QCOMPARE(clerk.readInteger(QStringLiteral("cxFindGageGridDBTableView1/gagesn"), QStringLiteral("Width")),
                 qint64(design + 50));
        QCOMPARE(clerk.readInteger(QStringLiteral("Splitter"), QStringLiteral("WindowWidth")), qint64(880));
        TarnwickTypes::startup_done = false;
        TarnwickTypes::layout_ready = false;
    }

    // Leaving through the settings page's Login or Logout stores the leaving user's grids and window first, as
    // closing does: logging in as another user and back brings them back as they were left.
    void leavingUserKeepsLayouts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Login") << "Login";
        QTest::newRow("Logout") << "Logout";
    }

    void leavingUserKeepsLayouts()
    {
        QFETCH(QString, button);
        TMainForm form;
        bind_grid(form.cxFindGageGridDBTableView1, &dm_->MasterDataSource);
        bind_grid(form.cxOverdueGridDBTableView1, &dm_->OverdueDataSource);
        bind_grid(form.cxCalibrationHistoryGridDBTableView1, &dm_->CalibrationHeaderDataSource);
        bind_grid(form.cxCheckinGridDBTableView1, &dm_->GageLogDataSource);
        TarnwickTypes::startup_done = true;
        TarnwickTypes::layout_ready = true;
        // Each user starts without layouts of earlier tests, and leaves none to later ones.
        const auto removeLayouts = [] {
            QDir folder(ProductCodes::UserDataPath);
            for (const QString &name : folder.entryList({QStringLiteral("*clerk*"), QStringLiteral("*viewer*")}, QDir::Files))
                folder.remove(name);
        };
        removeLayouts();
        auto restore = qScopeGuard([removeLayouts] {
            LoginDialog::setAnswerer({});
            TarnwickTypes::startup_done = false;
            TarnwickTypes::layout_ready = false;
            removeLayouts();
        });
        GridView *find = form.cxFindGageGridDBTableView1;
        const int serial = find->columnOfField(QStringLiteral("gagesn"));
        uilSecurityManager1SuccessfulLogin();   // clerk, logged in at start: no files yet
        const int design = find->columnWidth(serial);
        find->setColumnWidth(serial, design + 50);   // changed since the start, never stored
        form.resize(880, 640);

        QString next = QStringLiteral("viewer");
        LoginDialog::setAnswerer([&next](QString *userName, QString *password) {
            *userName = next;
            password->clear();
            return true;
        });
        if (button == QLatin1String("Logout")) {
            LogoutButtonClick();
            QVERIFY(!uilSecurityManager1->isLoggedIn());
        }
        LoginButtonClick();
        QCOMPARE(uilSecurityManager1->currentUser(), QStringLiteral("viewer"));
        QCOMPARE(find->columnWidth(serial), design);
        next = QStringLiteral("clerk");
        LoginButtonClick();
        QCOMPARE(uilSecurityManager1->currentUser(), QStringLiteral("clerk"));
        QCOMPARE(find->columnWidth(serial), design + 50);
        QCOMPARE(form.size(), QSize(880, 640));
    }
};

QTEST_MAIN(TestGridCommands)
#include "tst_gridcommands.moc"
