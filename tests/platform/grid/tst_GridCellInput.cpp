// Number and date cells of a grid: the input rules of their field's kind, and what the user is told when a typed
// value still does not fit.
#include "GridFixture.h"

#include "platform/system/MessageSeam.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

class GridCellInputTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedCellsFollowInputRules_data();
    void typedCellsFollowInputRules();

private:
    void showGrid();
    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<GridView> m_grid;
};

void GridCellInputTest::init()
{
    m_model = makeGageModel();
    m_grid = std::make_unique<GridView>();
    m_grid->setModel(m_model.get());
}

void GridCellInputTest::cleanup()
{
    m_grid.reset();
    m_model.reset();
}

void GridCellInputTest::showGrid()
{
    m_grid->resize(700, 400);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

// A number or date cell takes what its field's kind takes, as a record editor's row does; a text that still does
// not fit is said, and the cell keeps its value. Text cells take any text.
void GridCellInputTest::typedCellsFollowInputRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byKeys");      // false: put in whole, as a paste would
    QTest::addColumn<QVariant>("stored");  // invalid: the value stays as it was
    QTest::addColumn<bool>("told");
    QTest::newRow("letters stay out of a whole number") << 3 << "1x2" << true << QVariant(qlonglong(12)) << false;
    QTest::newRow("whole number too large")
        << 3 << "99999999999999999999" << false << QVariant() << true;
    QTest::newRow("number with a fraction") << 4 << "2.5" << true << QVariant(2.5) << false;
    QTest::newRow("letters stay out of a number") << 4 << "2x5" << true << QVariant(25.0) << false;
    QTest::newRow("date") << 2 << "2026-03-01" << true << QVariant(QDate(2026, 3, 1)) << false;
    QTest::newRow("no date") << 2 << "soon" << true << QVariant() << true;
    QTest::newRow("text") << 1 << "1x2" << true << QVariant(QStringLiteral("1x2")) << false;
}

void GridCellInputTest::typedCellsFollowInputRules()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, byKeys);
    QFETCH(QVariant, stored);
    QFETCH(bool, told);
    const QLocale locale;
    QLocale::setDefault(QLocale::c());   // "2.5" is a number with a fraction here
    QStringList messages;
    seam::setAnswerer([&messages](const seam::Question &question, QString *) {
        messages << question.title + QLatin1Char('|') + question.body;
        return 1;
    });
    auto restore = qScopeGuard([locale] {
        seam::setAnswerer({});
        QLocale::setDefault(locale);
    });
    m_model->setHeaderData(2, Qt::Horizontal, int(QMetaType::QDate), GridView::EditorTypeRole);
    m_model->setHeaderData(3, Qt::Horizontal, int(QMetaType::LongLong), GridView::EditorTypeRole);
    m_model->setHeaderData(4, Qt::Horizontal, int(QMetaType::Double), GridView::EditorTypeRole);
    showGrid();
    m_grid->setEditingEnabled(true);
    QTreeView *tree = m_grid->treeView();
    const QModelIndex cell = tree->model()->index(1, column);
    const QVariant before = m_model->index(1, column).data(Qt::EditRole);
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(openEditor(tree));
    QVERIFY(editor);
    editor->selectAll();
    if (byKeys) {
        QTest::keyClicks(editor, typed);
    } else {
        editor->setText(typed);
        editor->setModified(true);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The message comes once the closed editor is gone; a value that fits brings none.
    if (told)
        QTRY_COMPARE(messages.size(), 1);
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(messages.size(), told ? 1 : 0);
    if (told) {
        QVERIFY2(messages.first().endsWith(QStringLiteral(": ") + typed), qPrintable(messages.first()));
        // The cell is open again with what was typed, for the user to mend.
        auto *again = qobject_cast<QLineEdit *>(openEditor(tree));
        QVERIFY(again);
        QCOMPARE(again->text(), typed);
    }
    QCOMPARE(m_model->index(1, column).data(Qt::EditRole), stored.isValid() ? stored : before);
}

QTEST_MAIN(GridCellInputTest)
#include "tst_GridCellInput.moc"
