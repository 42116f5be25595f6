// The grid layouts over the program's own start: each user's four grids come back after a restart and after another
// user's login, whether the start reads every page's gages at once or the Overdue page's first; and a read of the
// other pages' gages that fails leaves no grid without its columns and no user's file overwritten.
#include "tests/app/ui/StartupFixture.h"

#include "app/ui/security/SecurityFormUnit.h"

namespace {

GridView *view_named(const QString &name)
{
    return MainForm->findChild<GridView *>(name);
}

// What a layout holds, column by column in view order (field, shown or hidden, width, filter), then the sorting and
// grouping by field.
QString layout_of(const GridView *view)
{
    QStringList parts;
    for (int column : view->columnsInViewOrder())
        parts << QStringLiteral("%1 %2 %3 [%4]")
                     .arg(view->fieldName(column), view->isColumnVisible(column) ? QStringLiteral("shown")
                                                                                 : QStringLiteral("hidden"))
                     .arg(view->columnWidth(column))
                     .arg(view->columnFilter(column));
    auto by_field = [view](const QList<QPair<int, Qt::SortOrder>> &list) {
        QStringList fields;
        for (const auto &[column, order] : list)
            fields << view->fieldName(column) + (order == Qt::AscendingOrder ? u'+' : u'-');
        return fields.join(u',');
    };
    parts << QStringLiteral("sorted ") + by_field(view->sortColumns())
          << QStringLiteral("grouped ") + by_field(view->groupColumns());
    return parts.join(QStringLiteral("; "));
}

// A layout no start gives by itself: the first column narrower than any caption, the second hidden, the third moved
// to the front and sorted descending, the serial number filtered where the view keeps a filter, a grouping where
// the view can group. `width` tells users' layouts apart.
void change_layout(GridView *view, int width)
{
    const QList<int> order = view->columnsInViewOrder();
    QVERIFY(order.size() > 3);
    view->setColumnWidth(order[0], width);
    view->setColumnVisible(order[1], false);
    view->moveColumn(order[2], 0);
    view->sortByColumn(order[2], Qt::DescendingOrder);
    if (view->isFilterRowVisible())
        view->setColumnFilter(view->columnOfField(QStringLiteral("gagesn")), QStringLiteral("A"));
    if (view->isGroupingEnabled())
        view->groupByColumn(order[3]);
}

void log_in_as(const QString &user)
{
    LoginButtonClick();   // the login dialog answers as the fixture's loginUser_
    QCOMPARE(uilSecurityManager1->currentUser(), user);
}

}  // namespace

class StartLayoutsTest : public QObject, public StartupFixture
{
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void eachUserGetsTheirOwnLayoutBack_data();
    void eachUserGetsTheirOwnLayoutBack();
    void failedReadStillBindsTheGrids_data();
    void failedReadStillBindsTheGrids();
    void loginWhileAGridCannotBeRead();

private:
    // The start as the window starts, the other pages' gages read as after the first paint.
    void startAs(const QString &user, StartReading reading, bool restarting = true)
    {
        loginUser_ = user;
        const StartResult result = restarting ? restart(reading) : startLoggedIn(reading);
        QVERIFY(!result.quit);
        DataModule1->ensure_loaded();
    }
    QString databasePath() const { return folder() + QStringLiteral("gages.mdb"); }
};

void StartLayoutsTest::eachUserGetsTheirOwnLayoutBack_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("overdueFirst");
    for (const char *view : {"cxFindGageGridDBTableView1", "cxOverdueGridDBTableView1",
                             "cxCalibrationHistoryGridDBTableView1", "cxCheckinGridDBTableView1"}) {
        QTest::addRow("%s, Overdue page first", view) << QString::fromLatin1(view) << true;
        QTest::addRow("%s, everything at once", view) << QString::fromLatin1(view) << false;
    }
}

void StartLayoutsTest::eachUserGetsTheirOwnLayoutBack()
{
    QFETCH(QString, view);
    QFETCH(bool, overdueFirst);
    const StartReading reading = overdueFirst ? StartReading::OverdueFirst : StartReading::Everything;
    startAs(QStringLiteral("tester"), reading, false);
    const QString design = layout_of(view_named(view));
    change_layout(view_named(view), 9);
    const QString testers = layout_of(view_named(view));
    QVERIFY(testers != design);
    QVERIFY(MainForm->close());

    startAs(QStringLiteral("tester"), reading);
    QCOMPARE(layout_of(view_named(view)), testers);

    // Another user, new here, gets the design; the first user's layout waits for its owner.
    loginUser_ = QStringLiteral("viewer");
    log_in_as(loginUser_);
    QCOMPARE(layout_of(view_named(view)), design);
    change_layout(view_named(view), 11);
    const QString viewers = layout_of(view_named(view));
    QVERIFY(MainForm->close());

    startAs(QStringLiteral("viewer"), reading);
    QCOMPARE(layout_of(view_named(view)), viewers);
    loginUser_ = QStringLiteral("tester");
    log_in_as(loginUser_);
    QCOMPARE(layout_of(view_named(view)), testers);
}

// A read of the other pages' gages that fails after the start: the message says so once, the grids are bound all
// the same, and the next command reads again; the user's layouts are applied once the grids have their columns, and
// closing never writes the design over them.
void StartLayoutsTest::failedReadStillBindsTheGrids_data()
{
    QTest::addColumn<QByteArray>("breaking");
    QTest::addColumn<QByteArray>("mending");
    QTest::addColumn<bool>("gagesRead");     // the gage lists were read before the failure
    QTest::addColumn<bool>("closedBroken");  // the program is closed before the database is mended
    const QByteArray noTestPoints("ALTER TABLE testpoints RENAME TO testpoints_gone");
    const QByteArray testPointsBack("ALTER TABLE testpoints_gone RENAME TO testpoints");
    const QByteArray noGages("ALTER TABLE gagemaster RENAME TO gagemaster_gone");
    const QByteArray gagesBack("ALTER TABLE gagemaster_gone RENAME TO gagemaster");
    QTest::newRow("test point table missing") << noTestPoints << testPointsBack << true << false;
    QTest::newRow("gage table missing") << noGages << gagesBack << false << false;
    QTest::newRow("gage table missing, closed so") << noGages << gagesBack << false << true;
    // Another program holds the file locked longer than the connection waits for it.
    QTest::newRow("file locked") << QByteArray("BEGIN EXCLUSIVE") << QByteArray("ROLLBACK") << false << false;
}

void StartLayoutsTest::failedReadStillBindsTheGrids()
{
    QFETCH(QByteArray, breaking);
    QFETCH(QByteArray, mending);
    QFETCH(bool, gagesRead);
    QFETCH(bool, closedBroken);
    startAs(QStringLiteral("tester"), StartReading::Everything, false);
    GridView *find = MainForm->cxFindGageGridDBTableView1, *checkin = MainForm->cxCheckinGridDBTableView1;
    change_layout(find, 9);
    change_layout(checkin, 9);
    const QString findLayout = layout_of(find), checkinLayout = layout_of(checkin);
    QVERIFY(MainForm->close());

    loginUser_ = QStringLiteral("tester");
    QVERIFY(!restart(StartReading::OverdueFirst).quit);
    find = MainForm->cxFindGageGridDBTableView1;
    checkin = MainForm->cxCheckinGridDBTableView1;
    DataModule1->OverDueTable.readRemaining();   // the Overdue page as it is before the rest is read
    fixture::Database other;
    QString error;
    QVERIFY2(other.open(databasePath(), &error), qPrintable(error));
    QVERIFY2(other.run(breaking, &error), qPrintable(error));

    MainForm->AdvToolBarPager1->setCurrentIndex(mpFindGage);
    QCOMPARE(titles(), QStringList{QStringLiteral("Database Error")});
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpFindGage));
    QVERIFY(find->model() && checkin->model());
    if (gagesRead) {
        QCOMPARE(layout_of(find), findLayout);
        QCOMPARE(layout_of(checkin), checkinLayout);
    } else {
        QCOMPARE(find->columnCount(), 0);
    }

    if (closedBroken) {   // the grids without columns leave the user's files as they are
        QVERIFY(MainForm->close());
        QVERIFY2(other.run(mending, &error), qPrintable(error));
        startAs(QStringLiteral("tester"), StartReading::Everything);
        QCOMPARE(layout_of(MainForm->cxFindGageGridDBTableView1), findLayout);
        QCOMPARE(layout_of(MainForm->cxCheckinGridDBTableView1), checkinLayout);
        return;
    }
    QVERIFY2(other.run(mending, &error), qPrintable(error));
    QCoreApplication::processEvents();   // the command that met the failure has ended
    MainForm->findChild<QToolButton *>(QStringLiteral("FindGageRefreshGridButton"))->click();
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(find->model()->rowCount(), 5);
    QCOMPARE(checkin->model()->rowCount(), 2);
    QCOMPARE(MainForm->status_text(1), QStringLiteral("5 Gages"));
    QVERIFY(DataModule1->TestPointsTable.isActive());
    QCOMPARE(layout_of(find), findLayout);
    QCOMPARE(layout_of(checkin), checkinLayout);
    QVERIFY2(questions_.first().body.startsWith(QStringLiteral("Reading the gages failed: ")),
             qPrintable(questions_.first().body));
    QVERIFY(MainForm->close());

    startAs(QStringLiteral("tester"), StartReading::Everything);
    QCOMPARE(layout_of(MainForm->cxFindGageGridDBTableView1), findLayout);
    QCOMPARE(layout_of(MainForm->cxCheckinGridDBTableView1), checkinLayout);
}

// Another user logs in while a grid's rows cannot be read again: that user's layout comes once they can, and is what
// closing writes.
void StartLayoutsTest::loginWhileAGridCannotBeRead()
{
    startAs(QStringLiteral("tester"), StartReading::Everything, false);
    change_layout(MainForm->cxFindGageGridDBTableView1, 9);
    const QString testers = layout_of(MainForm->cxFindGageGridDBTableView1);
    QVERIFY(MainForm->close());

    startAs(QStringLiteral("viewer"), StartReading::Everything);
    GridView *find = MainForm->cxFindGageGridDBTableView1;
    const QString design = layout_of(find);
    fixture::Database other;
    QString error;
    QVERIFY2(other.open(databasePath(), &error), qPrintable(error));
    QVERIFY(other.run("ALTER TABLE gagemaster RENAME TO gagemaster_gone", &error));
    QToolButton *refresh = MainForm->findChild<QToolButton *>(QStringLiteral("FindGageRefreshGridButton"));
    MainForm->AdvToolBarPager1->setCurrentIndex(mpFindGage);
    refresh->click();
    QCOMPARE(titles(), QStringList{QStringLiteral("Database Error")});
    loginUser_ = QStringLiteral("tester");
    log_in_as(loginUser_);

    QVERIFY(other.run("ALTER TABLE gagemaster_gone RENAME TO gagemaster", &error));
    refresh->click();
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(find->model()->rowCount(), 5);
    QCOMPARE(layout_of(find), testers);
    find->setColumnVisible(find->columnOfField(QStringLiteral("suffix")), false);
    const QString changed = layout_of(find);
    QVERIFY(MainForm->close());

    startAs(QStringLiteral("tester"), StartReading::Everything);
    QCOMPARE(layout_of(MainForm->cxFindGageGridDBTableView1), changed);
    QVERIFY(changed != design);
}

QTEST_MAIN(StartLayoutsTest)
#include "tst_startlayouts.moc"
