/*
 * Widget tests of GridView. They drive it through its tree view, its header with filter editors,
 * the filter box, the group-by box, the column chooser, cell editors and key presses, over the
 * six-row gage model from GridFixture. `init` builds a fresh model and grid for each test and
 * marks column 2 as a date field. `cleanup` destroys the grid before the model it was given. Tests
 * that need geometry, focus or painting call `showGrid` first. Row expectations are source row
 * numbers in view order, as returned by `visibleSourceRows`.
 */
#include "GridFixture.h"

#include "platform/grid/ColumnChooser.h"
#include "platform/grid/FilterBox.h"
#include "platform/grid/FilterHeader.h"
#include "platform/grid/GroupByBox.h"
#include "platform/grid/MemoPopupEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Registering the enum lets the data tables carry FilterBoxMode values through QTest::addColumn
// and QFETCH.
Q_DECLARE_METATYPE(GridView::FilterBoxMode)

namespace {
// Cell editors are the viewport's own children; a closed one is hidden before it goes.
QWidget *openEditor(QTreeView *tree)
{
    // Only the viewport's direct children count, and the first one not hidden is taken as the open
    // editor. Widgets nested inside an editor are never returned; nullptr means no editor is open.
    for (QWidget *w : tree->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            return w;
    return nullptr;
}
}

class GridViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filterRowFiltersRows_data();
    void filterRowFiltersRows();
    void typingInFilterRowFilters();
    void filterBoxModes_data();
    void filterBoxModes();
    void filterQueryThreeTimes();
    void filterBoxClearButtonClearsEverything();
    void headerClickSorts_data();
    void headerClickSorts();
    void clearSortingKeepsGrouping();
    void groupRowsShowCounts();
    void groupCaptionKeepsPercentSigns_data();
    void groupCaptionKeepsPercentSigns();
    void clearGroupingLeavesGroupByBox();
    void groupByBoxButtonsReverseAndUngroup();
    void columnEditorsFollowSettings();
    void statusColumnEmptyItemAndClearing();
    void columnChooserShowsAndHides();
    void captionsAreSettable();
    void editingOffOpensNoEditor();
    void editingToggleOnEmptyModelAddsNoRow();
    void editingOffCommitsOpenEditor();
    void editorOfMovedRowClosesQuietly_data();
    void editorOfMovedRowClosesQuietly();
    void selectedRowsInViewOrder();
    void focusPriorAndNextFollowViewOrder();
    void focusedRowIsInSightOnceShown_data();
    void focusedRowIsInSightOnceShown();
    void selectionFollowsRecordsByKey_data();
    void selectionFollowsRecordsByKey();
    void rowKeysAskTheOwner_data();
    void rowKeysAskTheOwner();
    void editOfSortedColumnResorts();
    void hooksShapeCells();
    void themeChangesHeaderNotFilterRow();

private:
    void showGrid();
    QPoint sectionCenter(int column) const;

    // Declared before the grid, so it is destroyed after it even if cleanup is skipped.
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<GridView> m_grid;
};

void GridViewTest::init()
{
    m_model = makeGageModel();
    // Typing column 2 as a date is what the due-date filters and the year display hook below rely
    // on.
    m_model->setHeaderData(2, Qt::Horizontal, int(QMetaType::QDate), GridView::FieldTypeRole);
    m_grid = std::make_unique<GridView>();
    m_grid->setModel(m_model.get());
}

void GridViewTest::cleanup()
{
    // The grid goes first, so it never outlives the model it was handed as a raw pointer.
    m_grid.reset();
    m_model.reset();
}

void GridViewTest::showGrid()
{
    // A fixed size gives the sections real on-screen positions for clicks and pixel reads. The
    // wait ensures the window is exposed before any test uses them.
    m_grid->resize(700, 400);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

QPoint GridViewTest::sectionCenter(int column) const
{
    FilterHeader *h = m_grid->header();
    // x is the middle of the section in viewport coordinates, which follows horizontal scrolling.
    // The qualified sizeHint gives the height of the section part alone, above the filter row, so
    // y lands on the caption and not on a filter editor.
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->QHeaderView::sizeHint().height() / 2);
}

void GridViewTest::filterRowFiltersRows_data()
{
    // Each entry is split at the first '=' only: "duedate=<2026-01-01" gives field duedate and
    // typed text "<2026-01-01".
    QTest::addColumn<QStringList>("filters");   // field=typed pairs
    QTest::addColumn<QList<int>>("rows");
    // Plain text matches the start of the value regardless of case: AB-100, ab-200 and AB-300 are
    // rows 0, 1 and 3. CAB-12 in row 5 matches only with the wildcards below.
    QTest::newRow("serial begins with, any case") << QStringList{"gagesn=ab"} << QList<int>{0, 1, 3};
    QTest::newRow("serial contains") << QStringList{"gagesn=*ab*"} << QList<int>{0, 1, 3, 5};
    // Frequencies are 12, 6, 24, 12, 0, 3, so 12 is rows 0 and 3.
    QTest::newRow("frequency equals") << QStringList{"frequency=12"} << QList<int>{0, 3};
    QTest::newRow("due date equals") << QStringList{"duedate=2026-03-01"} << QList<int>{0, 3};
    QTest::newRow("due date before") << QStringList{"duedate=<2026-01-01"} << QList<int>{1};
    // Of rows 0, 1 and 3, only row 0 has checkedout 0.
    QTest::newRow("two columns: both must hold") << QStringList{"gagesn=ab", "checkedout=0"} << QList<int>{0};
    QTest::newRow("nothing matches") << QStringList{"description=none"} << QList<int>{};
}

void GridViewTest::filterRowFiltersRows()
{
    QFETCH(QStringList, filters);
    QFETCH(QList<int>, rows);
    QSignalSpy changed(m_grid.get(), &GridView::filterChanged);
    for (const QString &f : filters)
        m_grid->setColumnFilter(m_grid->columnOfField(f.section('=', 0, 0)), f.section('=', 1));
    QCOMPARE(toList(m_grid->visibleSourceRows()), rows);
    QCOMPARE(m_grid->treeView()->model()->rowCount(), rows.size());
    // filterChanged fires once per column filter set.
    QCOMPARE(changed.size(), filters.size());
    QVERIFY(m_grid->isFiltered());
    m_grid->clearFilter();
    // Clearing brings back every model row.
    QCOMPARE(m_grid->visibleRowCount(), m_model->rowCount());
}

void GridViewTest::typingInFilterRowFilters()
{
    showGrid();
    QLineEdit *editor = m_grid->header()->filterEditor(0);
    QVERIFY(editor && editor->isVisible());
    QVERIFY(editor->y() >= m_grid->header()->QHeaderView::sizeHint().height());   // under the section, not over it
    QTest::keyClicks(editor, "xy");
    QCOMPARE(toList(m_grid->visibleSourceRows()), QList<int>{2});
    QCOMPARE(m_grid->columnFilter(0), QString("xy"));
    // Each condition names the column caption in brackets, and a text value appears in quotes.
    QCOMPARE(m_grid->filterText(), QString("[GAGESN] begins with 'xy'"));
    QCOMPARE(m_grid->filterBox()->filterText(), m_grid->filterText());

    // Scrolled sideways, the editors stay under their sections.
    m_grid->setColumnWidth(4, 900);
    m_grid->treeView()->horizontalScrollBar()->setValue(200);
    QApplication::processEvents();
    // The editor's x matches the section's scrolled viewport position, not its logical position.
    QCOMPARE(m_grid->header()->filterEditor(1)->x(), m_grid->header()->sectionViewportPosition(1));

    const int withRow = m_grid->header()->height();
    m_grid->setFilterRowVisible(false);
    QApplication::processEvents();
    QVERIFY(!editor->isVisible());
    // Hiding the filter row shrinks the header by exactly one editor's height.
    QCOMPARE(m_grid->header()->height(), withRow - editor->height());
}

void GridViewTest::filterBoxModes_data()
{
    QTest::addColumn<GridView::FilterBoxMode>("mode");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("shown");
    QTest::newRow("never, filtered") << GridView::FilterBoxMode::Never << true << false;
    QTest::newRow("when filtered, filtered") << GridView::FilterBoxMode::WhenFiltered << true << true;
    QTest::newRow("when filtered, no filter") << GridView::FilterBoxMode::WhenFiltered << false << false;
    QTest::newRow("always, no filter") << GridView::FilterBoxMode::Always << false << true;
}

void GridViewTest::filterBoxModes()
{
    QFETCH(GridView::FilterBoxMode, mode);
    QFETCH(bool, filtered);
    QFETCH(bool, shown);
    showGrid();
    m_grid->setFilterBoxMode(mode);
    if (filtered)
        m_grid->setColumnFilter(0, "ab");
    QCOMPARE(m_grid->isFilterBoxShown(), shown);
    QCOMPARE(m_grid->filterBox()->isVisible(), shown);
    // The mode holds when the filter goes away again.
    m_grid->clearFilter();
    // Once the filter is cleared, only Always keeps the box shown; WhenFiltered hides it again.
    QCOMPARE(m_grid->isFilterBoxShown(), mode == GridView::FilterBoxMode::Always);
}

void GridViewTest::filterQueryThreeTimes()
{
    showGrid();
    // Starting from WhenFiltered, toggling goes to Always and then alternates between Always and
    // Never, whatever the filter state.
    QCOMPARE(m_grid->filterBoxMode(), GridView::FilterBoxMode::WhenFiltered);
    m_grid->toggleFilterBox();
    QCOMPARE(m_grid->filterBoxMode(), GridView::FilterBoxMode::Always);
    QVERIFY(m_grid->isFilterBoxShown());
    m_grid->setColumnFilter(0, "ab");
    m_grid->toggleFilterBox();
    QCOMPARE(m_grid->filterBoxMode(), GridView::FilterBoxMode::Never);
    QVERIFY(!m_grid->isFilterBoxShown());   // hidden although a filter is set
    m_grid->toggleFilterBox();
    QCOMPARE(m_grid->filterBoxMode(), GridView::FilterBoxMode::Always);
    QVERIFY(m_grid->isFilterBoxShown());
}

void GridViewTest::filterBoxClearButtonClearsEverything()
{
    showGrid();
    m_grid->setColumnFilter(0, "ab");
    m_grid->setColumnFilter(3, "12");
    // Conditions are joined with "and", and the numeric frequency is shown as "= 12" without
    // quotes.
    QCOMPARE(m_grid->filterText(), QString("[GAGESN] begins with 'ab' and [FREQUENCY] = 12"));
    // The clear button removes both filters and empties their editors. Under the default
    // WhenFiltered mode, the box then hides.
    QTest::mouseClick(m_grid->filterBox()->clearButton(), Qt::LeftButton);
    QVERIFY(!m_grid->isFiltered());
    QCOMPARE(m_grid->visibleRowCount(), 6);
    QCOMPARE(m_grid->header()->filterEditor(0)->text(), QString());
    QCOMPARE(m_grid->header()->filterEditor(3)->text(), QString());
    QVERIFY(!m_grid->isFilterBoxShown());
}

void GridViewTest::headerClickSorts_data()
{
    // A negative entry -(c+1) encodes a Shift+click, so -1 is a Shift+click on column 0.
    QTest::addColumn<QList<int>>("clicks");   // column, negative for a Shift+click on column -(c+1)
    QTest::addColumn<QList<int>>("rows");
    // frequency: 12 6 24 12 0 3; serials: AB-100 ab-200 XY-100 AB-300 ZZ-001 CAB-12
    QTest::newRow("one click ascending") << QList<int>{3} << QList<int>{4, 5, 1, 0, 3, 2};
    QTest::newRow("second click descending") << QList<int>{3, 3} << QList<int>{2, 0, 3, 1, 5, 4};
    // Adding the serial column with Shift breaks the 12 tie by AB-100 before AB-300, which leaves
    // the order unchanged.
    QTest::newRow("shift adds a column") << QList<int>{3, -1} << QList<int>{4, 5, 1, 0, 3, 2};
    // A second Shift+click reverses only the added serial column, so row 3 now precedes row 0.
    QTest::newRow("shift twice reverses the added column") << QList<int>{3, -1, -1} << QList<int>{4, 5, 1, 3, 0, 2};
    // Folding case, the serials sort as ab-100, ab-200, ab-300, cab-12, xy-100, zz-001, which is
    // rows 0, 1, 3, 5, 2, 4.
    QTest::newRow("plain click replaces the sorting") << QList<int>{3, 0} << QList<int>{0, 1, 3, 5, 2, 4};
}

void GridViewTest::headerClickSorts()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, rows);
    showGrid();
    for (int c : clicks) {
        const int column = c >= 0 ? c : -c - 1;
        QTest::mouseClick(m_grid->header()->viewport(), Qt::LeftButton, c >= 0 ? Qt::NoModifier : Qt::ShiftModifier,
                          sectionCenter(column));
    }
    QCOMPARE(toList(m_grid->visibleSourceRows()), rows);
    m_grid->clearSorting();
    // With no sort left, rows return to source order.
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{0, 1, 2, 3, 4, 5}));
}

void GridViewTest::clearSortingKeepsGrouping()
{
    m_grid->groupByColumn(4);
    m_grid->sortByColumn(4, Qt::DescendingOrder);   // a grouped column's order is its group order
    m_grid->sortByColumn(0, Qt::DescendingOrder);
    // Checkedout values give the groups 2 (row 3), 1 (rows 4, 1) and 0 (rows 2, 5, 0). Each group
    // lists its serials in descending order.
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{3, 4, 1, 2, 5, 0}));
    m_grid->clearSorting();
    QVERIFY(m_grid->sortColumns().isEmpty());
    QCOMPARE(m_grid->groupColumns(), (QList<QPair<int, Qt::SortOrder>>{{4, Qt::DescendingOrder}}));
    // The same groups hold their rows in source order once the serial sort is gone.
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{3, 1, 4, 0, 2, 5}));
}

void GridViewTest::groupRowsShowCounts()
{
    QSignalSpy grouped(m_grid.get(), &GridView::groupingChanged);
    m_grid->groupByColumn(4);
    QCOMPARE(grouped.size(), 1);
    QAbstractItemModel *shown = m_grid->treeView()->model();
    QCOMPARE(shown->rowCount(), 3);
    // A group row reads "CAPTION : value (count)".
    QCOMPARE(shown->index(0, 0).data().toString(), QString("CHECKEDOUT : 0 (3)"));
    QCOMPARE(shown->index(1, 0).data().toString(), QString("CHECKEDOUT : 1 (2)"));
    QCOMPARE(shown->index(2, 0).data().toString(), QString("CHECKEDOUT : 2 (1)"));
    QCOMPARE(shown->rowCount(shown->index(0, 0)), 3);
    // A group row spans all columns from the first.
    QVERIFY(m_grid->treeView()->isFirstColumnSpanned(0, QModelIndex()));

    // A second level splits each group again; the filter counts only rows that pass.
    m_grid->groupByColumn(3);
    // The filter leaves rows 0, 1 and 3. Each falls in a different checkedout group, so all three
    // groups stay, each counting one row.
    m_grid->setColumnFilter(0, "ab");
    QCOMPARE(shown->rowCount(), 3);
    QCOMPARE(shown->index(0, 0).data().toString(), QString("CHECKEDOUT : 0 (1)"));
    // The nested level groups row 0 by its frequency, 12.
    QCOMPARE(shown->index(0, 0, shown->index(0, 0)).data().toString(), QString("FREQUENCY : 12 (1)"));
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{0, 1, 3}));
}

void GridViewTest::groupCaptionKeepsPercentSigns_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // Percent sequences in the value or caption must appear literally, not be replaced as argument
    // placeholders.
    QTest::newRow("value %1") << "DESCRIPTION" << "50%1 off" << "DESCRIPTION : 50%1 off (1)";
    QTest::newRow("value %2") << "DESCRIPTION" << "Ring %2" << "DESCRIPTION : Ring %2 (1)";
    QTest::newRow("value %1 %2 %3") << "DESCRIPTION" << "%1%2%3" << "DESCRIPTION : %1%2%3 (1)";
    QTest::newRow("caption %2") << "Rate %2" << "Caliper" << "Rate %2 : Caliper (1)";
}

void GridViewTest::groupCaptionKeepsPercentSigns()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    m_model->setHeaderData(1, Qt::Horizontal, caption, Qt::DisplayRole);
    m_model->setData(m_model->index(0, 1), value, Qt::EditRole);
    m_grid->setModel(m_model.get());
    m_grid->groupByColumn(1);
    QAbstractItemModel *groups = m_grid->treeView()->model();
    QStringList captions;
    for (int row = 0; row < groups->rowCount(); ++row)
        captions << groups->index(row, 0).data().toString();
    // On failure, all the group captions shown are printed.
    QVERIFY2(captions.contains(shown), qPrintable(captions.join(QStringLiteral(" | "))));
}

void GridViewTest::clearGroupingLeavesGroupByBox()
{
    showGrid();
    QVERIFY(m_grid->groupByBox()->isVisible());
    m_grid->groupByColumn(4);
    // The second argument puts column 1 at group level 0, ahead of the existing group.
    m_grid->groupByColumn(1, 0);
    QCOMPARE(m_grid->groupColumns().size(), 2);
    QCOMPARE(m_grid->groupColumns().first().first, 1);
    m_grid->clearGrouping();
    QVERIFY(m_grid->groupColumns().isEmpty());
    QVERIFY(m_grid->groupByBox()->isVisible());
    QCOMPARE(m_grid->treeView()->model()->rowCount(), 6);
    m_grid->setGroupByBoxVisible(false);
    QVERIFY(!m_grid->groupByBox()->isVisible());
}

void GridViewTest::groupByBoxButtonsReverseAndUngroup()
{
    showGrid();
    m_grid->groupByColumn(4);
    auto buttons = m_grid->groupByBox()->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), 2);   // the column and its close button
    QVERIFY(buttons[0]->text().startsWith("CHECKEDOUT"));
    // Clicking the column's button flips its group order from ascending to descending, so group 2
    // comes first.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QCOMPARE(m_grid->groupColumns(), (QList<QPair<int, Qt::SortOrder>>{{4, Qt::DescendingOrder}}));
    QCOMPARE(m_grid->treeView()->model()->index(0, 0).data().toString(), QString("CHECKEDOUT : 2 (1)"));

    buttons = m_grid->groupByBox()->findChildren<QToolButton *>();
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QVERIFY(m_grid->groupColumns().isEmpty());
    // The ungrouped column stays sorted as it was grouped.
    QCOMPARE(m_grid->sortColumns(), (QList<QPair<int, Qt::SortOrder>>{{4, Qt::DescendingOrder}}));
    QVERIFY(m_grid->groupByBox()->findChildren<QToolButton *>().isEmpty());
}

void GridViewTest::columnEditorsFollowSettings()
{
    showGrid();
    m_grid->setEditingEnabled(true);
    // Column 1 gets an editable drop-down of two entries, and column 4 gets value, text and icon
    // items.
    m_grid->setListItems(1, {"Caliper", "Micrometer"});
    m_grid->setImageItems(4, {{0, "In", QIcon()}, {1, "Out", QIcon()}});
    m_grid->setMemoEditor(0, true);
    QTreeView *tree = m_grid->treeView();
    // Makes the cell current before editing it and returns whatever editor opened, or nullptr.
    auto editorAt = [&](int row, int column) {
        const QModelIndex cell = tree->model()->index(row, column);
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        return openEditor(tree);
    };

    auto *list = qobject_cast<QComboBox *>(editorAt(1, 1));
    QVERIFY(list);
    QVERIFY(list->isEditable());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QString("Micrometer"));
    list->setCurrentText("Bore gauge");   // a value outside the list is allowed
    // Moving the current cell away commits the open editor.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QCOMPARE(m_model->index(1, 1).data().toString(), QString("Bore gauge"));

    auto *image = qobject_cast<QComboBox *>(editorAt(1, 4));
    QVERIFY(image);
    QCOMPARE(image->count(), 3);   // the empty item first
    QCOMPARE(image->itemText(0), QString());
    QCOMPARE(image->currentText(), QString("Out"));
    // Index 1 is "In", whose value is 0, because index 0 holds the added empty item.
    image->setCurrentIndex(1);
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QCOMPARE(m_model->index(1, 4).data().toInt(), 0);

    auto *memo = qobject_cast<MemoPopupEditor *>(editorAt(2, 0));
    QVERIFY(memo);
    QCOMPARE(memo->text(), QString("XY-100"));
    memo->showPopup();
    memo->memo()->setPlainText("XY-100\nsecond line");
    // Only the popup's Ok button writes the multi-line text back to the model.
    QTest::mouseClick(memo->popup()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(m_model->index(2, 0).data().toString(), QString("XY-100\nsecond line"));
}

// A status column that brings its own empty item has exactly one; status 0 is not taken for it; the drop-down is
// as wide as its longest description; Shift+Del clears the cell, in the drop-down and on the cell itself; the icons
// and an aligned column's text sit in the middle of the cell.
void GridViewTest::statusColumnEmptyItemAndClearing()
{
    showGrid();
    m_grid->setEditingEnabled(true);
    QPixmap dot(16, 16);
    dot.fill(Qt::red);
    // The first item, with a null value and no text, is the column's own empty item. Its presence
    // keeps the count at three instead of four.
    m_grid->setImageItems(4, {{QVariant(), QString(), QIcon()}, {0, "In", QIcon(dot)},
                              {2, "Calibration and repair in the workshop", QIcon(dot)}});
    m_grid->setColumnAlignment(1, Qt::AlignCenter);
    QTreeView *tree = m_grid->treeView();
    QCOMPARE(tree->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Status 0 is set so the check can show that 0 selects "In" and not the empty item.
    m_model->setData(m_model->index(0, 4), 0);
    const QModelIndex cell = tree->model()->index(0, 4);
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto *image = qobject_cast<QComboBox *>(openEditor(tree));
    QVERIFY(image);
    QCOMPARE(image->count(), 3);
    QCOMPARE(image->currentText(), QString("In"));
    QVERIFY(image->view()->minimumWidth() > image->fontMetrics().horizontalAdvance("Calibration and repair in the workshop"));
    // Shift+Del inside the drop-down writes a null value, not the value of the empty item.
    QTest::keyClick(image, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(m_model->index(0, 4).data().isNull());
    // Not editing: Shift+Del on the focused cell.
    m_model->setData(m_model->index(1, 4), 2);
    tree->setCurrentIndex(tree->model()->index(1, 4));
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(m_model->index(1, 4).data().isNull());
}

void GridViewTest::columnChooserShowsAndHides()
{
    showGrid();
    // Moves CHECKEDOUT to the front, so the chooser's first entry shows that it lists columns in
    // screen order.
    m_grid->moveColumn(4, 0);
    m_grid->showColumnChooser();
    QListWidget *list = m_grid->columnChooser()->list();
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(0)->text(), QString("CHECKEDOUT"));   // in the order on screen
    QListWidgetItem *description = list->findItems("DESCRIPTION", Qt::MatchExactly).value(0);
    QVERIFY(description);
    description->setCheckState(Qt::Unchecked);
    QVERIFY(!m_grid->isColumnVisible(1));
    QVERIFY(m_grid->header()->isSectionHidden(1));
    description->setCheckState(Qt::Checked);
    QVERIFY(m_grid->isColumnVisible(1));

    m_grid->setColumnVisible(3, false);   // hidden elsewhere: the open chooser follows
    QCOMPARE(list->findItems("FREQUENCY", Qt::MatchExactly).value(0)->checkState(), Qt::Unchecked);
}

void GridViewTest::captionsAreSettable()
{
    // Only the caption changes; the field name stays and still identifies the column.
    m_grid->setColumnCaption(0, "Serial Number");
    QCOMPARE(m_grid->treeView()->model()->headerData(0, Qt::Horizontal).toString(), QString("Serial Number"));
    QCOMPARE(m_grid->fieldName(0), QString("gagesn"));
    m_grid->groupByColumn(0);
    QVERIFY(m_grid->treeView()->model()->index(0, 0).data().toString().startsWith("Serial Number : "));
}

void GridViewTest::editingOffOpensNoEditor()
{
    showGrid();
    QTreeView *tree = m_grid->treeView();
    const QModelIndex cell = tree->model()->index(0, 1);
    m_grid->setEditingEnabled(false);
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    QVERIFY(!openEditor(tree));
    // Double-clicking with editing off opens no editor either.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell).center());
    QVERIFY(!openEditor(tree));
    // The shown model refuses writes while editing is off, and the source keeps "Caliper".
    QVERIFY(!tree->model()->setData(cell, "changed"));
    QCOMPARE(m_model->index(0, 1).data().toString(), QString("Caliper"));

    m_grid->setEditingEnabled(true);
    tree->edit(cell);
    QVERIFY(openEditor(tree));
}

void GridViewTest::editingToggleOnEmptyModelAddsNoRow()
{
    QStandardItemModel empty(0, 3);
    empty.setHeaderData(0, Qt::Horizontal, "gagesn", GridView::FieldNameRole);
    m_grid->setModel(&empty);
    showGrid();
    // Two full on-off cycles on an empty model.
    for (bool on : {true, false, true, false})
        m_grid->setEditingEnabled(on);
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(m_grid->visibleRowCount(), 0);
    // The grid is moved back to the fixture model before the local empty model goes out of scope.
    m_grid->setModel(m_model.get());
}

void GridViewTest::editingOffCommitsOpenEditor()
{
    showGrid();
    m_grid->setEditingEnabled(true);
    QTreeView *tree = m_grid->treeView();
    const QModelIndex cell = tree->model()->index(2, 1);
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText("Slip gauge");
    // Switching editing off commits the open editor's text before closing it.
    m_grid->setEditingEnabled(false);
    QVERIFY(!openEditor(tree));
    QCOMPARE(m_model->index(2, 1).data().toString(), QString("Slip gauge"));
}

// A value that moves its row (a sorted column) rearranges the grid while the editor hands it over: the editor goes
// with the old arrangement and is closed once, without Qt's warning about an editor the view no longer knows, however
// it is closed (the page holding the grid hidden, editing switched off, Enter).
void GridViewTest::editorOfMovedRowClosesQuietly_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::newRow("page change") << "page";
    QTest::newRow("editing off") << "editing";
    QTest::newRow("enter") << "enter";
}

void GridViewTest::editorOfMovedRowClosesQuietly()
{
    QFETCH(QString, closedBy);
    // The Qt warning about an editor the view does not own fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    QStackedWidget pages;
    // Inside a stacked widget, switching to the second page hides the grid.
    pages.addWidget(m_grid.get());
    pages.addWidget(new QLineEdit);
    // Taking the grid out and unparenting it keeps the stack-local QStackedWidget from deleting
    // the grid that m_grid owns.
    const auto giveBack = qScopeGuard([this, &pages] {
        pages.removeWidget(m_grid.get());
        m_grid->setParent(nullptr);
    });
    pages.resize(700, 400);
    pages.show();
    // An active window lets focus and the Return key reach the editor.
    QVERIFY(QTest::qWaitForWindowActive(&pages));
    m_grid->setEditingEnabled(true);
    m_grid->sortByColumn(3, Qt::AscendingOrder);
    QTreeView *tree = m_grid->treeView();
    // Ascending by frequency, source row 2 (24) is last. Editing its frequency to 1 moves it
    // second.
    m_grid->setFocusedSourceRow(2);
    const QModelIndex cell = tree->currentIndex().siblingAtColumn(3);
    tree->edit(cell);
    QWidget *editor = openEditor(tree);
    QVERIFY(editor);
    editor->setFocus();
    // The frequency editor may be a spin box or a line edit; either way the value entered is 1.
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        spin->setValue(1);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(QStringLiteral("1"));
    else
        QFAIL(editor->metaObject()->className());
    if (closedBy == QLatin1String("page"))
        pages.setCurrentIndex(1);
    else if (closedBy == QLatin1String("editing"))
        m_grid->setEditingEnabled(false);
    else
        QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!openEditor(tree));
    QCOMPARE(m_model->index(2, 3).data().toInt(), 1);
    // Frequency 1 still sorts after row 4's 0, so row 4 stays first.
    QCOMPARE(toList(m_grid->visibleSourceRows()).first(), 4);
}

void GridViewTest::selectedRowsInViewOrder()
{
    showGrid();
    m_grid->setMultiSelect(true);
    m_grid->sortByColumn(3, Qt::DescendingOrder);   // rows 2, 0, 3, 1, 5, 4
    QTreeView *tree = m_grid->treeView();
    // These view rows of the descending sort are source rows 5, 0 and 3. They are selected out of
    // order.
    for (int viewRow : {4, 1, 2}) {
        const QModelIndex index = tree->model()->index(viewRow, 0);
        tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Results come back in view order (view rows 1, 2, 4), which is source rows 0, 3, 5.
    QCOMPARE(m_grid->selectedSourceRows(), (QList<int>{0, 3, 5}));
    // A filter that hides a selected row: the others stay selected.
    m_grid->setColumnFilter(0, "ab");
    QCOMPARE(m_grid->selectedSourceRows(), (QList<int>{0, 3}));
    m_grid->clearSelection();
    QVERIFY(m_grid->selectedSourceRows().isEmpty());
}

// With a key field the focused and selected records are kept by key when the model's rows change under them;
// without one, by row number. (A reopened dataset, empty for a moment, is shown in tests/app/layouts.)
void GridViewTest::selectionFollowsRecordsByKey_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("keyed") << true << QStringList{"XY-100", "AB-300"};
    QTest::newRow("by row number") << false << QStringList{"ab-200", "XY-100"};
}

void GridViewTest::selectionFollowsRecordsByKey()
{
    QFETCH(bool, keyed);
    QFETCH(QStringList, selected);
    showGrid();
    m_grid->setMultiSelect(true);
    if (keyed)
        m_grid->setKeyField("gagesn");
    QTreeView *tree = m_grid->treeView();
    // Unsorted, view rows 2 and 3 are source rows 2 and 3 (XY-100, AB-300).
    for (int row : {2, 3})
        tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_grid->setFocusedSourceRow(3, false);
    auto serials = [this] {
        QStringList list;
        for (int row : m_grid->selectedSourceRows())
            list << m_grid->cellText(row, 0);
        return list;
    };
    QCOMPARE(serials(), (QStringList{"XY-100", "AB-300"}));
    // Another record arrives above them (another user's new gage, read at a refresh).
    m_model->insertRow(0, new QStandardItem("AA-000"));
    QCOMPARE(serials(), selected);
    // The focus follows the same rule: AB-300 by key, or whatever now sits at row 3 (XY-100).
    QCOMPARE(m_grid->cellText(m_grid->focusedSourceRow(), 0), keyed ? QString("AB-300") : QString("XY-100"));
}

// A row focused before the grid is first shown (a page bound before the window opens) is the current, selected row
// in sight once shown, as one focused while shown.
void GridViewTest::focusedRowIsInSightOnceShown_data()
{
    QTest::addColumn<bool>("beforeShow");
    QTest::newRow("focused before the grid is shown") << true;
    QTest::newRow("focused while shown") << false;
}

void GridViewTest::focusedRowIsInSightOnceShown()
{
    QFETCH(bool, beforeShow);
    // Five hundred rows cannot all fit in 400 pixels, so row 400 is only in sight if the grid
    // scrolls to it.
    m_model = std::make_unique<QStandardItemModel>(500, 2);
    for (int r = 0; r < 500; ++r) {
        m_model->setItem(r, 0, new QStandardItem(QStringLiteral("G-%1").arg(r)));
        m_model->setItem(r, 1, new QStandardItem(QStringLiteral("row %1").arg(r)));
    }
    m_grid->setModel(m_model.get());
    if (!beforeShow)
        showGrid();
    m_grid->setFocusedSourceRow(400);
    if (beforeShow)
        showGrid();
    QCOMPARE(m_grid->focusedSourceRow(), 400);
    QCOMPARE(m_grid->selectedSourceRows(), QList<int>{400});
    QTreeView *tree = m_grid->treeView();
    QVERIFY(tree->allColumnsShowFocus());
    const QRect row = tree->visualRect(tree->currentIndex());
    // Passes only if the current row's centre lies inside the viewport.
    QVERIFY2(tree->viewport()->rect().contains(row.center()), qPrintable(QStringLiteral("row at %1").arg(row.y())));
}

// Insert and Ctrl+Del only ask the grid's owner, and only while the option is on; Delete alone does not delete.
void GridViewTest::rowKeysAskTheOwner_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void GridViewTest::rowKeysAskTheOwner()
{
    QFETCH(bool, on);
    showGrid();
    m_grid->setFocusedSourceRow(4);
    // setProperty returns true only for properties declared with Q_PROPERTY, so these checks also
    // confirm that the three options exist as declared properties.
    QVERIFY(m_grid->setProperty("inserting", on));
    QVERIFY(m_grid->setProperty("deleting", on));
    QVERIFY(m_grid->setProperty("appending", on));
    QSignalSpy inserts(m_grid.get(), &GridView::rowInsertRequested);
    QSignalSpy deletes(m_grid.get(), &GridView::rowDeleteRequested);
    QTest::keyClick(m_grid->treeView(), Qt::Key_Insert);
    QTest::keyClick(m_grid->treeView(), Qt::Key_Delete);
    // Insert asks for an insert (false), Delete alone does nothing, and Ctrl+Del asks to delete
    // focused row 4.
    QTest::keyClick(m_grid->treeView(), Qt::Key_Delete, Qt::ControlModifier);
    // An append request is reported as an insert with true, the second recorded insert.
    QCOMPARE(m_grid->requestAppendRow(), on);
    QCOMPARE(inserts.size(), on ? 2 : 0);
    QCOMPARE(deletes.size(), on ? 1 : 0);
    if (on) {
        QCOMPARE(inserts[0][0].toBool(), false);
        QCOMPARE(inserts[1][0].toBool(), true);
        QCOMPARE(deletes[0][0].toInt(), 4);
    }
    // The grid only asks; the model keeps its six rows.
    QCOMPARE(m_model->rowCount(), 6);
}

void GridViewTest::focusPriorAndNextFollowViewOrder()
{
    m_grid->sortByColumn(0, Qt::AscendingOrder);   // ab-200 AB-100 AB-300? keys fold case: ab-100 ab-200 ab-300 cab-12 xy-100 zz-001
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{0, 1, 3, 5, 2, 4}));
    // Row 3 (AB-300) is third on screen, so the next row is row 5 and three steps back reach row
    // 0.
    m_grid->setFocusedSourceRow(3);
    QVERIFY(m_grid->focusNext());
    QCOMPARE(m_grid->focusedSourceRow(), 5);
    QVERIFY(m_grid->focusPrior());
    QVERIFY(m_grid->focusPrior());
    QVERIFY(m_grid->focusPrior());
    QCOMPARE(m_grid->focusedSourceRow(), 0);
    QVERIFY(!m_grid->focusPrior());   // at the first row the focus stays
    QCOMPARE(m_grid->focusedSourceRow(), 0);
    // Row 4 (zz-001) is last, so focusNext fails and the focus stays.
    m_grid->setFocusedSourceRow(4);
    QVERIFY(!m_grid->focusNext());
    QCOMPARE(m_grid->focusedSourceRow(), 4);
}

void GridViewTest::editOfSortedColumnResorts()
{
    m_grid->sortByColumn(3, Qt::AscendingOrder);
    m_grid->setFocusedSourceRow(2);
    m_model->setData(m_model->index(2, 3), 1);   // 24 -> 1: moves near the top
    // Ascending by frequency, row 2's new 1 sorts between row 4 (0) and row 5 (3).
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{4, 2, 5, 1, 0, 3}));
    QCOMPARE(m_grid->focusedSourceRow(), 2);   // the focus follows the row
    m_model->setData(m_model->index(2, 1), "Other");   // an unsorted column: no move
    QCOMPARE(toList(m_grid->visibleSourceRows()), (QList<int>{4, 2, 5, 1, 0, 3}));
    QCOMPARE(m_grid->cellText(2, 1), QString("Other"));
}

void GridViewTest::hooksShapeCells()
{
    QAbstractItemModel *shown = m_grid->treeView()->model();
    // Null dates show "N/A"; other dates show only their year.
    m_grid->setDisplayTextHook(2, [](int, const QVariant &v) { return v.isNull() ? QString("N/A") : QString::number(v.toDate().year()); });
    // Only row 4 gets a red background and bold font; other rows get invalid colours and no
    // background.
    m_grid->setContentStyleHook(2, [](int row) { return GridCellStyle{row == 4 ? QColor(Qt::red) : QColor(), QColor(), row == 4}; });
    QPixmap out(16, 16);
    out.fill(Qt::blue);
    // Row 1 has checkedout 1 and shows the blue icon alone. Row 2 has 0, and "In" brings a null
    // icon.
    m_grid->setImageItems(4, {{1, "Out", QIcon(out)}, {0, "In", QIcon()}});
    QCOMPARE(shown->index(4, 2).data().toString(), QString("N/A"));
    QCOMPARE(shown->index(0, 2).data().toString(), QString("2026"));
    QCOMPARE(shown->index(4, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!shown->index(0, 2).data(Qt::BackgroundRole).isValid());
    QVERIFY(shown->index(4, 2).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(shown->index(1, 4).data(Qt::DisplayRole).toString().isEmpty());   // the icon alone
    QVERIFY(!shown->index(1, 4).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(shown->index(2, 4).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(shown->index(1, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // An extra column with no model field behind it, filled only by its display hook.
    const int label = m_grid->addUnboundColumn("LabelColor", "Label");
    m_grid->setDisplayTextHook(label, [](int row, const QVariant &) { return QString("row %1").arg(row); });
    m_grid->moveColumn(label, 0);
    QCOMPARE(m_grid->columnPosition(label), 0);
    QCOMPARE(shown->index(3, label).data().toString(), QString("row 3"));
    // The unbound column offers no editing.
    QVERIFY(!(shown->flags(shown->index(3, label)) & Qt::ItemIsEditable));
}

void GridViewTest::themeChangesHeaderNotFilterRow()
{
    showGrid();
    FilterHeader *header = m_grid->header();
    auto pixels = [&] {
        QApplication::processEvents();
        const QImage image = header->grab().toImage();
        // y = 3 samples the section background above its caption. The filter point sits four
        // pixels inside the editor's right edge, at half its height.
        const QPoint section(sectionCenter(1).x(), 3);
        QLineEdit *editor = header->filterEditor(1);
        const QPoint filter = editor->geometry().topLeft() + QPoint(editor->width() - 4, editor->height() / 2);
        return qMakePair(image.pixelColor(section), image.pixelColor(filter));
    };
    m_grid->setTheme(0);
    const auto blue = pixels();
    m_grid->setTheme(1);
    const auto silver = pixels();
    m_grid->setTheme(2);
    const auto black = pixels();
    // The section colour changes with the theme, while the filter editor's colour is the same
    // under all three themes.
    QCOMPARE(blue.first, QColor(166, 202, 240));
    QVERIFY(silver.first != blue.first);
    QCOMPARE(blue.second, QColor(255, 245, 190));
    QCOMPARE(silver.second, blue.second);
    QCOMPARE(black.second, blue.second);
    m_grid->setTheme(7);   // outside the three: nothing changes
    QCOMPARE(m_grid->theme(), 2);
}

QTEST_MAIN(GridViewTest)
#include "tst_GridView.moc"
