// Gages with memos of a megabyte start to the same window as gages holding only the start of those memos: the grids
// of Overdue, Find Gage and Check-In and the Edit Gage page's memo row show the same (a grid row stays one line high
// whatever a memo holds).

#include "tests/app/ui/StartupFixture.h"

#include "platform/grid/InspectorBar.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

namespace {

// A memo of lines, and one that is a single line; `length` characters of each.
QString linesMemo(int length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("Line %1 of the memo, Ø 量具.\r\n").arg(i);
    return text.left(length);
}

QString oneLineMemo(int length)
{
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    return text.left(length);
}

}  // namespace

class StartMemosTest : public QObject, protected StartupFixture
{
    Q_OBJECT
    QList<QImage> shortShown_;
    QStringList shortMemoRows_;

    // What the pages show: the grids' rows and the memo rows of the Edit Gage page.
    void shown(QList<QImage> *grids, QStringList *memoRows)
    {
        MainForm->resize(676, 626);
        MainForm->show();
        for (int page : {mpOverdue, mpFindGage, mpCheckIn}) {
            MainForm->go_to_page(page);
            QApplication::processEvents();
        }
        // Each grid scrolled to each memo column, and to its start.
        for (GridView *grid : {MainForm->cxOverdueGridDBTableView1, MainForm->cxFindGageGridDBTableView1,
                               MainForm->cxCheckinGridDBTableView1}) {
            QTreeView *tree = grid->treeView();
            for (const QString &field : {QStringLiteral("gagememo"), QStringLiteral("calscriptmemo"), QString()}) {
                const int column = field.isEmpty() ? 0 : grid->columnOfField(field);
                QVERIFY(column >= 0);
                tree->horizontalScrollBar()->setValue(tree->header()->sectionPosition(column));
                QApplication::processEvents();
                *grids << tree->viewport()->grab().toImage();
            }
        }
        MainForm->go_to_page(mpEditGage);
        QApplication::processEvents();
        for (InspectorBar *bar : MainForm->findChildren<InspectorBar *>())
            for (int row = 0; row < bar->rows().size(); ++row)
                if (bar->rows().at(row).kind == EditorRow::Memo)
                    if (auto *line = bar->editor(row)->findChild<QLineEdit *>())
                        *memoRows << line->text() + QLatin1Char('|') + QString::number(line->cursorPosition());
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void megabyteMemosShowTheSame_data()
    {
        QTest::addColumn<int>("length");
        // The first start keeps what the start of each memo shows; the second compares.
        QTest::newRow("the start of each memo") << 3000;
        QTest::newRow("memos of a megabyte") << (1 << 20);
    }

    void megabyteMemosShowTheSame()
    {
        QFETCH(int, length);
        writeSettings();
        makeDatabase();
        {
            Connection c;
            QVERIFY(c.openSqliteFile(folder() + QStringLiteral("gages.mdb")));
            for (const QString &serial : {QStringLiteral("A-1"), QStringLiteral("A-2"), QStringLiteral("A-3")})
                c.exec(QStringLiteral("UPDATE gagemaster SET gagememo = ?, calscriptmemo = ? WHERE gagesn = ?"),
                       {linesMemo(length), oneLineMemo(length), serial});
        }
        const StartResult result = start();
        QVERIFY(!result.quit);
        QVERIFY(MainForm);
        QList<QImage> grids;
        QStringList memoRows;
        shown(&grids, &memoRows);
        QCOMPARE(grids.size(), 9);
        grids.at(4).save(QStringLiteral("/tmp/ss-find%1.png").arg(length));
        for (const QImage &grid : std::as_const(grids))
            QVERIFY(!grid.isNull());
        if (shortShown_.isEmpty()) {
            shortShown_ = grids;
            shortMemoRows_ = memoRows;
            return;
        }
        QCOMPARE(memoRows, shortMemoRows_);
        for (int i = 0; i < grids.size(); ++i)
            QVERIFY2(grids.at(i) == shortShown_.at(i), qPrintable(QStringLiteral("grid %1").arg(i)));
    }
};

QTEST_MAIN(StartMemosTest)
#include "tst_startmemos.moc"
