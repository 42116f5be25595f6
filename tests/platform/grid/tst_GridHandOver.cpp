// A cell editor left open while something rearranges or re-reads the grid's rows: the typed value reaches its row.
#include "GridFixture.h"

#include "platform/grid/FilterHeader.h"

#include <QApplication>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A model that is reset as a whole, the way Qt's models announce it: before its rows change.
class ResettingModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // The reset is begun and ended with nothing in between, so the data stays the same while every
    // view still drops its indexes and any open editor.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
};

}  // namespace

class GridHandOverTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<GridView> m_grid;

    void showGrid()
    {
        m_grid->resize(700, 400);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    }

private slots:
    void init()
    {
        m_model = makeGageModel();
        m_grid = std::make_unique<GridView>();
    }
    void cleanup()
    {
        m_grid.reset();
        m_model.reset();
    }
    void reorderingHandsOverOpenEditor_data();
    void reorderingHandsOverOpenEditor();
};

// Whatever rearranges or re-reads the rows while a cell editor is open - the header's menu, a plain call, the filter
// row, the model reset - the typed value reaches the record it was typed on first.
void GridHandOverTest::reorderingHandsOverOpenEditor_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"menu Sort Descending", "menu Sort Ascending", "menu Group By This Column", "sort",
                            "group", "clear sorting", "filter", "filter row typed", "clear filter", "model reset",
                            "model replaced"})
        QTest::newRow(how) << QString(how);
}

void GridHandOverTest::reorderingHandsOverOpenEditor()
{
    QFETCH(QString, how);
    // A local proxy sits over the source model so that the "model reset" case has something to
    // reset. It is destroyed when the test returns.
    ResettingModel resetting;
    resetting.setSourceModel(m_model.get());
    m_grid->setModel(&resetting);
    m_grid->setFilterRowVisible(true);
    showGrid();
    m_grid->setEditingEnabled(true);
    QTreeView *tree = m_grid->treeView();
    // Source row 2 is made current, and its column 1, the description, is the cell that gets
    // opened.
    m_grid->setFocusedSourceRow(2);   // XY-100, Gauge block
    const QModelIndex cell = tree->currentIndex().siblingAtColumn(1);
    tree->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(openEditor(tree));
    QVERIFY(editor);
    // The text is only set in the editor and never committed. Whatever the case then does to the
    // rows has to carry it to the model.
    editor->setText(QStringLiteral("Slip gauge"));
    if (how.startsWith(QLatin1String("menu "))) {
        const QString item = how.mid(5);
        bool chosen = false;
        // The zero-delay timer runs on a later pass of the event loop, where it looks for the
        // context menu as the active popup. If no menu is there, chosen stays false and the check
        // below fails.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (action->text() == item) {
                    chosen = true;
                    action->trigger();
                }
            menu->close();
        });
        FilterHeader *h = m_grid->header();
        // The header's signal is emitted directly for a point just inside section 0, as a
        // right-click there would do.
        emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(0) + 2, 2));
        QVERIFY(chosen);
    } else if (how == QLatin1String("sort")) {
        m_grid->sortByColumn(0, Qt::DescendingOrder);
    } else if (how == QLatin1String("group")) {
        m_grid->groupByColumn(4);
    } else if (how == QLatin1String("clear sorting")) {
        m_grid->clearSorting();
    } else if (how == QLatin1String("filter")) {
        m_grid->setColumnFilter(0, QStringLiteral("*1*"));
    } else if (how == QLatin1String("filter row typed")) {
        emit m_grid->header()->filterEdited(0, QStringLiteral("X*"));
    } else if (how == QLatin1String("clear filter")) {
        m_grid->clearFilter();
    } else if (how == QLatin1String("model reset")) {
        resetting.reset();
    } else if (how == QLatin1String("model replaced")) {
        // The view is given the source model itself, so the proxy is dropped while the editor is
        // still open.
        m_grid->setModel(m_model.get());
    }
    // Letting pending events run gives any deferred commit a chance to reach the model before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(m_model->index(2, 1).data().toString(), QStringLiteral("Slip gauge"));
    // Row 2 must still be XY-100 and no other row may hold the text, which shows the value went to
    // the record it was typed on and not to whichever row took that place.
    QCOMPARE(m_model->index(2, 0).data().toString(), QStringLiteral("XY-100"));
    for (int row : {0, 1, 3, 4, 5})
        QVERIFY(m_model->index(row, 1).data().toString() != QStringLiteral("Slip gauge"));
    // The grid lets go of the proxy here, before the local proxy is destroyed at the end of the
    // test.
    m_grid->setModel(nullptr);
}

QTEST_MAIN(GridHandOverTest)
#include "tst_GridHandOver.moc"
