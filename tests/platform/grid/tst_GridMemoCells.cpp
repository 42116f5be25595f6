// A grid cell holding a long text (a memo of any length) shows exactly what drawing the whole text shows, and a row
// is as high with a memo as with a short text: a memo's length costs the grid nothing.
#include "platform/grid/GridItemDelegate.h"
#include "platform/grid/InspectorBar.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// Lines of `lineLength` characters (or one line), characters of several widths and a pair of surrogates, as long
// as `length`.
QString memo(int length, int lineLength)
{
    const QString pieces[] = {QStringLiteral("Calibrated "), QStringLiteral("Ø"), QStringLiteral("😀"),
                              QStringLiteral("W"), QStringLiteral("i"), QStringLiteral("量具 ")};
    QString text;
    int line = 0;
    for (int i = 0; text.size() < length; ++i) {
        const QString &piece = pieces[i % 6];
        text += piece;
        line += int(piece.size());
        if (lineLength > 0 && line >= lineLength) {
            text += i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n");
            line = 0;
        }
    }
    return text;
}

QImage drawn(const QStyledItemDelegate &delegate, QTreeView &view, const QModelIndex &index, QSize size,
             Qt::TextElideMode elide)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(QPoint(0, 0), size);
    option.textElideMode = elide;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

}  // namespace

class TestGridMemoCells : public QObject
{
    Q_OBJECT

private slots:
    void drawnAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("elide");
        const QSize row(140, 20), tall(260, 70), wide(900, 20);
        const QString lines = memo(60000, 40), longLines = memo(60000, 700), oneLine = memo(60000, 0);
        QTest::newRow("lines, one-line cell") << lines << row << int(Qt::ElideRight);
        QTest::newRow("lines, tall cell") << lines << tall << int(Qt::ElideRight);
        QTest::newRow("long lines, wide cell") << longLines << wide << int(Qt::ElideRight);
        QTest::newRow("long lines, tall cell") << longLines << tall << int(Qt::ElideRight);
        QTest::newRow("one line") << oneLine << row << int(Qt::ElideRight);
        QTest::newRow("one line, elided in the middle") << oneLine << wide << int(Qt::ElideMiddle);
        QTest::newRow("lines, elided on the left") << lines << tall << int(Qt::ElideLeft);
        QTest::newRow("two short lines") << QStringLiteral("first\nsecond") << tall << int(Qt::ElideRight);
    }

    void drawnAsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(QSize, cell);
        QFETCH(int, elide);
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), text);
        model.setData(model.index(1, 0), QString());
        QTreeView view;
        view.setModel(&model);
        GridItemDelegate grid(nullptr);
        QStyledItemDelegate whole;
        const QImage shown = drawn(grid, view, model.index(0, 0), cell, Qt::TextElideMode(elide));
        const QImage wholeShown = drawn(whole, view, model.index(0, 0), cell, Qt::TextElideMode(elide));
        const QImage blank = drawn(whole, view, model.index(1, 0), cell, Qt::TextElideMode(elide));
        QVERIFY(shown == wholeShown);
        QVERIFY(shown != blank);   // the text was drawn
    }

    // A row holding a memo is as high as a row holding its first line alone, as the standard delegate lays that line
    // out with the fonts present (a line of CJK text or emoji may take taller fallback fonts): the memo's length and
    // further lines add nothing.
    void rowsOneLineHigh_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstLine");
        const QString big = memo(1 << 20, 19);
        const QString first = big.section(QRegularExpression(QStringLiteral("\r?\n")), 0, 0);
        QTest::newRow("megabyte of short lines") << big << first;
        QTest::newRow("two lines") << QStringLiteral("two\nlines") << QStringLiteral("two");
        QTest::newRow("CR LF") << QStringLiteral("first\r\nsecond") << QStringLiteral("first");
        QTest::newRow("word") << QStringLiteral("word") << QStringLiteral("word");
    }

    void rowsOneLineHigh()
    {
        QFETCH(QString, text);
        QFETCH(QString, firstLine);
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), text);
        model.setData(model.index(1, 0), firstLine);
        QTreeView view;
        view.setModel(&model);
        GridItemDelegate grid(nullptr);
        QStyledItemDelegate standard;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        QCOMPARE(grid.sizeHint(option, model.index(0, 0)).height(),
                 standard.sizeHint(option, model.index(1, 0)).height());
        QVERIFY(grid.sizeHint(option, model.index(0, 0)).width() < 5000);
    }

    void shownPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short, whole") << "ab\ncd" << 2 << 5 << "ab\ncd";
        QTest::newRow("lines cut") << "ab\ncd\nef\ngh" << 2 << 5 << "ab\ncd";
        QTest::newRow("line length cut") << "abcdef\nghijkl\nmn" << 3 << 3 << "abc\nghi\nmn";
        QTest::newRow("CR LF kept") << "ab\r\ncd\r\nef" << 2 << 9 << "ab\r\ncd\r";
        QTest::newRow("no half character") << "a😀b" << 1 << 2 << "a";
        QTest::newRow("line separator") << QString::fromUtf16(u"ab\u2028cd") << 1 << 9 << "ab";
    }

    void shownPart()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(QString, shown);
        QCOMPARE(GridItemDelegate::shownPart(text, lines, length), shown);
    }

    // The inspector's memo row: the first line, as before; of a line a megabyte long, its start.
    void inspectorMemoRow()
    {
        EditorRows rows(1);
        rows[0].caption = QStringLiteral("Notes");
        rows[0].fieldName = QStringLiteral("gagememo");
        rows[0].kind = EditorRow::Memo;
        InspectorBar bar;
        bar.setRows(rows);
        QLineEdit *line = bar.editor(0)->findChild<QLineEdit *>();
        QVERIFY(line);
        bar.setText(0, QStringLiteral("first line\nsecond line"));
        QCOMPARE(line->text(), QStringLiteral("first line"));
        const QString huge = memo(1 << 20, 0);
        bar.setText(0, huge + QStringLiteral("\nnext"));
        QVERIFY(huge.startsWith(line->text()));
        QVERIFY(line->text().size() <= 1024);
        QCOMPARE(line->cursorPosition(), 0);
        QCOMPARE(bar.text(0), huge + QStringLiteral("\nnext"));   // the memo itself stays whole
    }
};

QTEST_MAIN(TestGridMemoCells)
#include "tst_GridMemoCells.moc"
