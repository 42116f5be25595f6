// The growable array under the compiler's and the machine's big tables: small arrays on the heap, large ones in a
// mapping of their own that grows by moving its pages. Every way of growing it must keep what it holds.
#include "script/podarray.h"

#include <QtTest>

#include <cstdint>

namespace {

struct TRecord
{
    quint8 kind = 7;
    qint32 value = -1;
    double number = 0.5;
};

// A value that tells every position apart.
TRecord At(qsizetype k)
{
    return TRecord{quint8(k % 251), qint32(k), double(k) / 4};
}

bool Holds(const TPodArray<TRecord> &array, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to; ++k) {
        const TRecord expected = At(k);
        const TRecord &r = array[k];
        if (r.kind != expected.kind || r.value != expected.value || r.number != expected.number)
            return false;
    }
    return true;
}

}  // namespace

class TestEnginePodArray : public QObject
{
    Q_OBJECT

private slots:
    void growingKeepsItems_data();
    void growingKeepsItems();
    void assignAndResize();
    void copiesAndMoves();
};

void TestEnginePodArray::growingKeepsItems_data()
{
    QTest::addColumn<qsizetype>("items");
    QTest::addColumn<qsizetype>("reserved");
    // 16 bytes an item: on the heap; across the size where blocks get a mapping of their own; through several moves
    // of a mapping; into room reserved ahead (mapped, not touched before use).
    QTest::newRow("small") << qsizetype(1000) << qsizetype(0);
    QTest::newRow("heap to mapping") << qsizetype(70000) << qsizetype(0);
    QTest::newRow("mapping grows") << qsizetype(1500000) << qsizetype(0);
    QTest::newRow("reserved ahead") << qsizetype(500000) << qsizetype(3000000);
}

void TestEnginePodArray::growingKeepsItems()
{
    QFETCH(qsizetype, items);
    QFETCH(qsizetype, reserved);
    TPodArray<TRecord> array;
    array.reserve(reserved);
    for (qsizetype k = 0; k < items; ++k)
        array.push_back(At(k));
    QCOMPARE(array.size(), items);
    QVERIFY(Holds(array, 0, items));
    // Extend hands out room at the end: written there, read back there.
    TRecord *more = array.Extend(3);
    for (qsizetype k = 0; k < 3; ++k)
        more[k] = At(items + k);
    QCOMPARE(array.size(), items + 3);
    QVERIFY(Holds(array, 0, items + 3));
    QCOMPARE(array.end() - array.begin(), items + 3);
}

void TestEnginePodArray::assignAndResize()
{
    TPodArray<TRecord> array;
    array.assign(200000, At(5));   // large: a mapping
    QCOMPARE(array.size(), qsizetype(200000));
    for (const TRecord &r : array)
        QVERIFY(r.value == 5 && r.kind == 5);
    array.resize(3);
    QCOMPARE(array.size(), qsizetype(3));
    array.resize(400000);          // grows past what it held: the new items are default ones
    QCOMPARE(array.size(), qsizetype(400000));
    QCOMPARE(array[2].value, 5);
    QCOMPARE(array[3].value, -1);
    QCOMPARE(array[399999].kind, quint8(7));
    array.assign(1, TRecord{});
    QCOMPARE(array.size(), qsizetype(1));
    QCOMPARE(array[0].value, -1);
    array.clear();
    QVERIFY(array.empty());
}

void TestEnginePodArray::copiesAndMoves()
{
    for (const qsizetype items : {qsizetype(10), qsizetype(300000)}) {
        TPodArray<TRecord> array;
        for (qsizetype k = 0; k < items; ++k)
            array.push_back(At(k));
        TPodArray<TRecord> copy(array);
        array[0] = TRecord{};                         // the copy has items of its own
        QVERIFY(Holds(copy, 0, items));
        TPodArray<TRecord> moved(std::move(copy));
        QVERIFY(Holds(moved, 0, items));
        QCOMPARE(copy.size(), qsizetype(0));
        TPodArray<TRecord> small;
        small.push_back(At(0));
        small = moved;                                // a small array takes a large one's items
        QCOMPARE(small.size(), items);
        QVERIFY(Holds(small, 0, items));
        moved = TPodArray<TRecord>();                 // a large array given up for an empty one
        QCOMPARE(moved.size(), qsizetype(0));
        moved.push_back(At(1));
        QCOMPARE(moved[0].value, 1);
    }
}

QTEST_APPLESS_MAIN(TestEnginePodArray)
#include "tst_engine_podarray.moc"
