/*
 * Checks that a grid's column layout (screen order, visibility, widths, grouping, sorting and, on
 * request, column filters) survives being stored in an IniFile under a view name and read back
 * from the file's bytes. The restored model may have different fields. `arrange` sets up a known
 * layout, and `fieldsOnScreen` reads it back as field names in view order. The other tests check
 * that storing rewrites only the view's own sections, and that restoring a view the file lacks
 * keeps the grid as it is.
 */
#include "GridFixture.h"

#include "platform/grid/GridLayout.h"
#include "platform/ini/IniFile.h"

#include <QTest>

class GridLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTripSurvivesFieldChanges_data();
    void roundTripSurvivesFieldChanges();
    void storeRewritesOnlyTheViewsSections();
    void restoreOfUnknownViewChangesNothing();
};

namespace {
// fields a..e: "a" sorted descending, "d" grouped, "b" hidden and narrow, "c" first on screen, "a" filtered.
void arrange(GridView &grid)
{
    // Moving "c" to position 0 gives the stored screen order c, a, b, d, e.
    grid.moveColumn(grid.columnOfField("c"), 0);
    grid.setColumnVisible(grid.columnOfField("b"), false);
    grid.setColumnWidth(grid.columnOfField("b"), 33);
    grid.setColumnWidth(grid.columnOfField("e"), 140);
    grid.groupByColumn(grid.columnOfField("d"));
    // Sorting a grouped column sets its group order, so "d" is stored as a descending group rather
    // than as a sort column.
    grid.sortByColumn(grid.columnOfField("d"), Qt::DescendingOrder);
    // A plain sort replaces the sort columns, so after this line only "a" is sorted, and "d" keeps
    // its group.
    grid.sortByColumn(grid.columnOfField("a"), Qt::DescendingOrder);
    // The trailing true adds "e" to the sort instead of replacing it, so the stored sort is a
    // descending, then e ascending.
    grid.sortByColumn(grid.columnOfField("e"), Qt::AscendingOrder, true);
    grid.setColumnFilter(grid.columnOfField("a"), "a-1");
}

QStringList fieldsOnScreen(const GridView &grid)
{
    QStringList names;
    for (int c : grid.columnsInViewOrder())
        names << grid.fieldName(c);
    return names;
}
}

void GridLayoutTest::roundTripSurvivesFieldChanges_data()
{
    QTest::addColumn<bool>("withFilter");
    QTest::newRow("with filter") << true;
    QTest::newRow("without filter") << false;
}

void GridLayoutTest::roundTripSurvivesFieldChanges()
{
    QFETCH(bool, withFilter);
    auto before = makeGageModel({"a", "b", "c", "d", "e"});
    GridView stored;
    stored.setModel(before.get());
    arrange(stored);
    IniFile ini;
    stored.storeLayout(ini, "FindGage", withFilter);
    // The Filter key in column a's section is written only when filters are stored.
    QCOMPARE(ini.hasKey(GridLayout::columnSection("FindGage", "a"), "Filter"), withFilter);

    // The table lost "b" and gained "x" (in the middle) since the layout was stored.
    IniFile reread;
    // Restoring from a reparse of the serialized bytes tests what was written, not the live
    // in-memory IniFile.
    reread.loadFromBytes(ini.toBytes());
    auto after = makeGageModel({"a", "x", "c", "d", "e"});
    GridView restored;
    restored.setModel(after.get());
    restored.restoreLayout(reread, "FindGage", withFilter);

    QCOMPARE(restored.columnCount(), 5);   // nothing created, nothing deleted
    // Stored order c, a, b, d, e without the missing "b" gives c, a, d, e. The new field "x" has
    // no stored position and comes last.
    QCOMPARE(fieldsOnScreen(restored), (QStringList{"c", "a", "d", "e", "x"}));
    QVERIFY(restored.isColumnVisible(restored.columnOfField("x")));
    QCOMPARE(restored.columnWidth(restored.columnOfField("e")), 140);
    QCOMPARE(restored.groupColumns(), (QList<QPair<int, Qt::SortOrder>>{{restored.columnOfField("d"), Qt::DescendingOrder}}));
    QCOMPARE(restored.sortColumns(), (QList<QPair<int, Qt::SortOrder>>{{restored.columnOfField("a"), Qt::DescendingOrder},
                                                                        {restored.columnOfField("e"), Qt::AscendingOrder}}));
    QCOMPARE(restored.columnFilter(restored.columnOfField("a")), withFilter ? QString("a-1") : QString());
    // The filter "a-1" leaves one row; without filters all six fixture rows show.
    QCOMPARE(restored.visibleRowCount(), withFilter ? 1 : 6);

    // The hidden column comes back hidden when its field returns.
    GridView again;
    // The original fields again, restored from the same file, so "b" finds its stored section.
    again.setModel(before.get());
    again.restoreLayout(reread, "FindGage", withFilter);
    QVERIFY(!again.isColumnVisible(again.columnOfField("b")));
    QCOMPARE(again.columnWidth(again.columnOfField("b")), 33);
    // "b" gets back its stored place between "a" and "d".
    QCOMPARE(fieldsOnScreen(again), (QStringList{"c", "a", "b", "d", "e"}));
}

void GridLayoutTest::storeRewritesOnlyTheViewsSections()
{
    IniFile ini;
    // The file is seeded with another window's section, another view's column, and a FindGage
    // column section for a field the model lacks.
    ini.loadFromBytes("[Splitter]\nWindowWidth=700\n[FindGage/old]\nPosition=0\n[Overdue/a]\nPosition=4\n");
    auto model = makeGageModel({"a", "b"});
    GridView grid;
    grid.setModel(model.get());
    grid.storeLayout(ini, "FindGage", false);
    QVERIFY(!ini.hasSection("FindGage/old"));   // a field that is gone leaves no stale section
    QVERIFY(ini.hasSection(GridLayout::columnSection("FindGage", "a")));
    QCOMPARE(ini.readString("Splitter", "WindowWidth"), QString("700"));
    QCOMPARE(ini.readString("Overdue/a", "Position"), QString("4"));
    // The layout version is written as an integer in the view's top section, named after the view.
    QCOMPARE(ini.readInteger("FindGage", "Version"), qint64(GridLayout::Version));
}

void GridLayoutTest::restoreOfUnknownViewChangesNothing()
{
    // The default fixture has the five columns listed in the check at the end.
    auto model = makeGageModel();
    GridView grid;
    grid.setModel(model.get());
    grid.sortByColumn(1, Qt::AscendingOrder);
    grid.setColumnFilter(0, "ab");
    IniFile empty;
    // An IniFile with no FindGage sections at all.
    grid.restoreLayout(empty, "FindGage", false);
    QCOMPARE(grid.columnCount(), 5);
    QCOMPARE(grid.columnFilter(0), QString("ab"));
    QCOMPARE(fieldsOnScreen(grid), (QStringList{"gagesn", "description", "duedate", "frequency", "checkedout"}));
}

QTEST_MAIN(GridLayoutTest)
#include "tst_GridLayout.moc"
