/*
 * Tests how a typed filter text picks rows from one column of values. Each data row's values are
 * put into a one-column model, GridColumnKeys builds keys from that column using a type hint,
 * GridFilterCondition parses the typed text for the kind the keys report, and matches() is then
 * asked about every row in turn. Two further tests check the readable text that describe()
 * produces and the order in which the keys sort, with nulls first.
 */
#include "platform/grid/GridColumnKeys.h"
#include "platform/grid/GridFilterCondition.h"

#include <QDate>
#include <QDateTime>
#include <QStandardItemModel>
#include <QTest>

// Registering the enum is what lets Kind serve as a QTest data column in describeReadsBack_data.
Q_DECLARE_METATYPE(GridColumnKeys::Kind)

class GridFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void conditionMatches_data();
    void conditionMatches();
    void describeReadsBack_data();
    void describeReadsBack();
    void keysSortNullsFirst();
};

void GridFilterTest::conditionMatches_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("matching");

    // Row 3 is empty and row 4 holds "ab" but not at its start, so "ab" matches only rows 0 and 1:
    // a text match begins at the start and ignores case.
    const QVariantList serials{QString("AB-100"), QString("ab-200"), QString("CAB-12"), QString(), QString("xab")};
    QTest::newRow("text begins with, any case") << serials << "ab" << QList<int>{0, 1};
    QTest::newRow("text contains") << serials << "*ab*" << QList<int>{0, 1, 2, 4};
    // A percent sign works like a star here: "-1" is found in "AB-100" and "CAB-12", but not in
    // "ab-200".
    QTest::newRow("text percent contains") << serials << "%-1%" << QList<int>{0, 2};
    QTest::newRow("text wildcard inside") << serials << "a*0" << QList<int>{0, 1};
    const QVariantList ranges{QString("O'Brien-1 20/100 Nm"), QString("o'brien 5 nm"), QString("OBrien 5 Nm")};
    QTest::newRow("text wildcard across slash, any case") << ranges << "O'Brien*Nm" << QList<int>{0, 1};
    // Going by the expected rows, the question mark matches the "/" in "20/100", so only row 0
    // passes.
    QTest::newRow("text question mark is a slash") << ranges << "*20?100*nm" << QList<int>{0};
    QTest::newRow("text contains with question mark") << ranges << "*20?100*" << QList<int>{0};
    QTest::newRow("text equals whole value") << serials << "=ab-100" << QList<int>{0};
    // A not-equal condition keeps the empty row 3 as well as every other value.
    QTest::newRow("text not equal") << serials << "<>ab-100" << QList<int>{1, 2, 3, 4};
    // Only "a.c" matches, so the dot is taken as a plain character and not as a regex wildcard.
    QTest::newRow("text regex characters are literal") << QVariantList{QString("a.c"), QString("abc")} << "a." << QList<int>{0};
    QTest::newRow("text blank filter passes all") << serials << "  " << QList<int>{0, 1, 2, 3, 4};

    // Row 3 is null. It passes "<>12" but fails "<= 6", which keeps only 6 (row 1) and 0 (row 4).
    const QVariantList numbers{12, 6, 24, QVariant(), 0};
    QTest::newRow("number equals") << numbers << "12" << QList<int>{0};
    // "2" does not match 12 or 24, because a number filter compares whole values and does not look
    // for a leading match.
    QTest::newRow("number equals is not begins with") << numbers << "2" << QList<int>{};
    QTest::newRow("number greater") << numbers << ">6" << QList<int>{0, 2};
    QTest::newRow("number at most") << numbers << "<= 6" << QList<int>{1, 4};
    QTest::newRow("number null only unequal") << numbers << "<>12" << QList<int>{1, 2, 3, 4};
    QTest::newRow("number unreadable matches nothing") << numbers << "abc" << QList<int>{};

    // Row 4 is text. The ">=2026-03-01" case expects it to match, so in a date column a text value
    // is read as a date.
    const QVariantList dates{QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(14, 30)), QDate(2025, 12, 31),
                             QVariant(), QString("2026-03-02 00:00:00")};
    QTest::newRow("date equals whole day") << dates << "2026-03-01" << QList<int>{0, 1};
    QTest::newRow("date before") << dates << "<2026-01-01" << QList<int>{2};
    QTest::newRow("date on or after") << dates << ">=2026-03-01" << QList<int>{0, 1, 4};
    QTest::newRow("date with time is exact") << dates << "=2026-03-01 14:30:00" << QList<int>{1};
    QTest::newRow("date unreadable matches nothing") << dates << "soon" << QList<int>{};
}

void GridFilterTest::conditionMatches()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, typed);
    QFETCH(QList<int>, matching);

    QStandardItemModel model(int(values.size()), 1);
    // The hint is the type of the first value that is neither null nor text. For the dates it is
    // QDate even though row 4 is a string; for the text rows it stays 0.
    int typeHint = 0;
    for (int r = 0; r < values.size(); ++r) {
        model.setData(model.index(r, 0), values[r], Qt::EditRole);
        if (!typeHint && !values[r].isNull() && values[r].typeId() != QMetaType::QString)
            typeHint = values[r].typeId();
    }
    GridColumnKeys keys;
    keys.build(model, 0, typeHint);
    // The condition is parsed for the kind the keys report, so the same typed text can mean
    // different tests in different columns.
    const GridFilterCondition condition(typed, keys.kind());
    QList<int> found;
    for (int r = 0; r < values.size(); ++r)
        if (condition.matches(keys, r))
            found << r;
    QCOMPARE(found, matching);
}

void GridFilterTest::describeReadsBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<GridColumnKeys::Kind>("kind");
    QTest::addColumn<QString>("text");
    // Text conditions are quoted in the description, number conditions are not, and a bare date is
    // described as "=" followed by the quoted date.
    QTest::newRow("begins") << "AB" << GridColumnKeys::Kind::Text << "[Serial] begins with 'AB'";
    QTest::newRow("contains") << "*Ab*" << GridColumnKeys::Kind::Text << "[Serial] contains 'Ab'";
    QTest::newRow("number") << ">=5" << GridColumnKeys::Kind::Number << "[Serial] >= 5";
    QTest::newRow("date") << "2026-03-01" << GridColumnKeys::Kind::Date << "[Serial] = '2026-03-01'";
    QTest::newRow("empty") << "" << GridColumnKeys::Kind::Text << "";
}

void GridFilterTest::describeReadsBack()
{
    QFETCH(QString, typed);
    QFETCH(GridColumnKeys::Kind, kind);
    QFETCH(QString, text);
    QCOMPARE(GridFilterCondition(typed, kind).describe("Serial"), text);
}

void GridFilterTest::keysSortNullsFirst()
{
    QStandardItemModel model(4, 1);
    // The column holds 3.5, null, -1 and 3.5, and is built with no hint, so its Number kind has to
    // come from the values themselves.
    const QVariantList values{3.5, QVariant(), -1, 3.5};
    for (int r = 0; r < 4; ++r)
        model.setData(model.index(r, 0), values[r], Qt::EditRole);
    GridColumnKeys keys;
    keys.build(model, 0, 0);
    QCOMPARE(keys.kind(), GridColumnKeys::Kind::Number);
    // A null sorts before -1, -1 sorts before 3.5, the two 3.5 values compare as equal, and the
    // check in the reverse direction confirms the null still comes first.
    QVERIFY(keys.compare(1, 2) < 0);
    QVERIFY(keys.compare(2, 0) < 0);
    QCOMPARE(keys.compare(0, 3), 0);
    QVERIFY(keys.compare(0, 1) > 0);
}

QTEST_GUILESS_MAIN(GridFilterTest)
#include "tst_GridFilter.moc"
