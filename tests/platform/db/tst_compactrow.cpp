// CompactRow: every value a driver hands out comes back exactly as it went in (type, nullness, value), whatever
// sits in the cells before and after it.
#include "platform/db/CompactRow.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(QVariant)

class TestCompactRow : public QObject
{
    Q_OBJECT

    static void same(const QVariant &got, const QVariant &want)
    {
        // Type, nullness and validity are checked apart from the value, so a typed NULL cannot
        // pass as an invalid QVariant or as a NULL of another type.
        QCOMPARE(got.typeId(), want.typeId());
        QCOMPARE(got.isNull(), want.isNull());
        QCOMPARE(got.isValid(), want.isValid());
        // NaN never equals itself, so it is recognised with isnan instead of QCOMPARE.
        if (want.typeId() == QMetaType::Double && std::isnan(want.toDouble()))
            QVERIFY(std::isnan(got.toDouble()));
        else
            QCOMPARE(got, want);
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        // Typed NULLs must keep their type: a NULL text and a NULL date are different values to
        // the row.
        QTest::newRow("NULL text (SQLite's NULL)") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("NULL date (ODBC's NULL)") << QVariant(QMetaType::fromType<QDateTime>());
        QTest::newRow("NULL int") << QVariant(QMetaType::fromType<int>());
        QTest::newRow("int -1") << QVariant(-1);
        QTest::newRow("int min") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("qlonglong 0") << QVariant(qlonglong(0));
        QTest::newRow("qlonglong min") << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("qlonglong max") << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("uint 4294967295") << QVariant(4294967295u);
        // The limits of each integer width make sure no value is stored in too few bytes or with
        // the wrong sign.
        QTest::newRow("qulonglong max") << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("short") << QVariant::fromValue(short(-7));
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("double -0") << QVariant(-0.0);
        QTest::newRow("double NaN") << QVariant(std::nan(""));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("ASCII text") << QVariant(QStringLiteral("GAGE-000001 O'Brien \\ \"q\""));
        QTest::newRow("Latin-1 text") << QVariant(QStringLiteral("Prüfmittel Ø 12 µm"));
        QTest::newRow("other text") << QVariant(QStringLiteral("量具 \U0001F4CF Ω"));
        // A lone surrogate has no UTF-8 form, so this row checks that such a text still reads back
        // as the same UTF-16 unit.
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xD800)));
        QTest::newRow("bytes with zeros") << QVariant(QByteArray("\0a\0b", 4));
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("local date and time") << QVariant(QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 123)));
        QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
        QTest::newRow("time") << QVariant(QTime(23, 59, 59));
        QTest::newRow("UTC date and time") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        QTest::newRow("invalid date and time") << QVariant(QDateTime());
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("x")});
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        // Between neighbours, so a cell that reads or skips the wrong number of bytes shows.
        const QVector<QVariant> row{QStringLiteral("before"), value, qlonglong(-300), value, QStringLiteral("after")};
        CompactRow compact(row);
        QCOMPARE(compact.size(), row.size());
        for (int i = 0; i < row.size(); ++i)
            same(compact.value(i), row[i]);
        const QVector<QVariant> all = compact.values();
        for (int i = 0; i < row.size(); ++i)
            same(all[i], row[i]);
        // Indexes outside the row on either side give an invalid QVariant.
        QVERIFY(!compact.value(row.size()).isValid());
        QVERIFY(!compact.value(-1).isValid());

        // A moved row keeps its cells; the moved-from one is empty.
        CompactRow moved(std::move(compact));
        same(moved.value(3), value);
        // After the move, the source reports no cells.
        QCOMPARE(compact.size(), 0);
    }

    void setValueKeepsTheOthers()
    {
        CompactRow row(QVector<QVariant>{qlonglong(1), QStringLiteral("two"), QVariant(QMetaType::fromType<QString>()),
                                         QVariant(QVariantList{3})});
        // A longer text replaces a shorter one, and the cells after it must stay as they were.
        row.setValue(1, QStringLiteral("zwei, länger als vorher"));
        // A cell can change type, here from a NULL text to a double.
        row.setValue(2, 2.5);
        row.setValue(7, 1);   // out of range: nothing changes
        QCOMPARE(row.values(), (QVector<QVariant>{qlonglong(1), QStringLiteral("zwei, länger als vorher"), 2.5,
                                                  QVariant(QVariantList{3})}));
        // assign replaces every cell, so the row now holds one invalid value.
        row.assign({QVariant()});
        QCOMPARE(row.size(), 1);
        QVERIFY(!row.value(0).isValid());
    }

    // Texts as SQLite hands them out (UTF-8): ASCII is kept byte for byte, anything else as the same characters.
    void utf8Texts_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ASCII") << QByteArray("Tool crib 12");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("Latin-1") << QByteArray("Messschieber \xc3\xa4\xc3\xb6\xc3\xbc");
        QTest::newRow("beyond Latin-1") << QByteArray("\xe9\x87\x8f\xe5\x85\xb7 \xf0\x9f\x93\x8f");
    }

    void utf8Texts()
    {
        QFETCH(QByteArray, utf8);
        CompactRow::Writer w;
        // The writer appends cells in order: an integer comes back as qlonglong, and a NULL added
        // with a type comes back as a NULL of that type.
        w.addInteger(5);
        w.addUtf8(utf8.constData(), utf8.size());
        w.addNull(QMetaType::QString);
        const CompactRow row = w.take();
        QCOMPARE(row.size(), 3);
        same(row.value(0), QVariant(qlonglong(5)));
        same(row.value(1), QVariant(QString::fromUtf8(utf8)));
        same(row.value(2), QVariant(QMetaType::fromType<QString>()));
        // The writer starts afresh after take().
        w.addDouble(1.5);
        QCOMPARE(w.take().values(), QVector<QVariant>{1.5});
    }
};

QTEST_GUILESS_MAIN(TestCompactRow)
#include "tst_compactrow.moc"
