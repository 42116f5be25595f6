// Texts come back from each back end (TARNWICK_BACKEND) exactly as they were written, by every way of reading:
// a statement's rows, a single value, a cursor and a dataset (what the grids show).
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/OdbcDsn.h"
#include "platform/db/RowCursor.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

class TestTexts : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    Connection c_;
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);

    qint64 insert(const QString &column, const QString &text)
    {
        c_.exec(QStringLiteral("DELETE FROM gagemaster"));
        c_.exec(QStringLiteral("INSERT INTO gagemaster (GageType, frequency, %1) VALUES (?, ?, ?)").arg(column),
                {QStringLiteral("row"), 7, text});
        return c_.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE GageType = 'row'")).toLongLong();
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!testdb::openBackend(backend_, c_, dir_.path(), &why))
            QSKIP(qPrintable(why));
    }

    void readBackExactly_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        const QString sn = QStringLiteral("gagesn"), description = QStringLiteral("GageDescription"),
                      memo = QStringLiteral("gagememo");
        QTest::newRow("ASCII") << description << QStringLiteral("Caliper 0-150 mm");
        QTest::newRow("Latin-1 letters") << description << QStringLiteral("Prüfmittel Bügelmessschraube µm");
        // MariaDB's ODBC driver miscounts UTF-16 units ending in the byte D8-DB (Ø U+00D8 ... Û U+00DB, ǘ U+01D8,
        // Ә U+04D8): each one not last lost a character at the end.
        QTest::newRow("Ø before the last") << description << QStringLiteral("Ø–µü");
        QTest::newRow("several Ø Ù Ú Û") << description << QStringLiteral("aØbÙcÚdÛe");
        QTest::newRow("ǘ and Ә") << description << QStringLiteral("ǘa Әb");
        QTest::newRow("Ø last") << description << QStringLiteral("Messschieber Ø");
        QTest::newRow("3-byte characters") << description << QStringLiteral("0–150 € ≤ 5‰");
        QTest::newRow("4-byte emoji") << description << QStringLiteral("\U0001F4CF Ø\U0001F600x");
        QTest::newRow("quote and backslash") << description << QStringLiteral("O'Brien \\ \"q\" Ø\\");
        QTest::newRow("trailing blanks") << description << QStringLiteral("Ø  ");
        QTest::newRow("the column's width, ASCII") << sn << QString(50, QLatin1Char('x'));
        QTest::newRow("the column's width, Ø") << sn << QString(50, QChar(0xD8));
        QTest::newRow("the column's width, 3-byte") << sn << QString(50, QChar(0x2013));
        QString emoji;
        for (int i = 0; i < 50; ++i)
            emoji += QStringLiteral("\U0001F600");
        QTest::newRow("the column's width, emoji") << sn << emoji;
        QTest::newRow("memo") << memo << QStringLiteral("Zeile 1 Ø\nZeile 2 ü\r\n–");
        // Longer than one piece of the driver's buffer: a piece must not lose the end of the text either.
        QTest::newRow("long memo") << memo << QStringLiteral("Ø–µü\U0001F600").repeated(2000) + QStringLiteral("end");
        QTest::newRow("empty") << description << QString(QLatin1String(""));
    }

    void readBackExactly()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        const qint64 id = insert(column, text);
        const QString where = QStringLiteral(" FROM gagemaster WHERE gage_id = ?");
        // Stored right: the bytes, whatever any reading of texts does.
        QCOMPARE(c_.scalar(QStringLiteral("SELECT HEX(%1)").arg(column) + where, {id}).toString(),
                 QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        QCOMPARE(c_.scalar(QStringLiteral("SELECT %1").arg(column) + where, {id}).toString(), text);
        // Among other columns, before and after it: the others keep their values and types.
        QSqlQuery q = c_.select(QStringLiteral("SELECT GageType, %1, frequency, gage_id, gagememo").arg(column) + where,
                                {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("row"));
        QCOMPARE(q.value(1).toString(), text);
        QCOMPARE(q.value(2).toInt(), 7);
        QCOMPARE(q.value(3).toLongLong(), id);
        QCOMPARE(q.value(4).isNull(), column != QLatin1String("gagememo"));
        QVERIFY(!q.next());
        const std::unique_ptr<RowCursor> cursor = c_.openCursor(QStringLiteral("SELECT %1").arg(column) + where, {id});
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0).toString(), text);
        Dataset ds;
        ds.setConnection(&c_);
        ds.setTableName(QStringLiteral("gagemaster"));
        ds.open();
        QCOMPARE(ds.fieldByName(column).asString(), text);
        // A post compares with the text as read: it must be the stored one for the post to find the row.
        ds.edit();
        ds.fieldByName(QStringLiteral("GageType")).setAsString(QStringLiteral("posted"));
        ds.post();
        QCOMPARE(c_.scalar(QStringLiteral("SELECT GageType") + where, {id}).toString(), QStringLiteral("posted"));
    }

    void nullsStayNull()
    {
        const qint64 id = insert(QStringLiteral("GageDescription"), QStringLiteral("Ø–µü"));
        QSqlQuery q = c_.select(
            QStringLiteral("SELECT gagememo, GageDescription, gagesn FROM gagemaster WHERE gage_id = ?"), {id});
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());
        QVERIFY(q.isNull(0));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Ø–µü"));
        QVERIFY(q.value(2).isNull());
    }

    // A MariaDB connection set to another character set gets its texts in that set, not as UTF-8: they are then
    // read as before, through Qt's driver.
    void otherCharacterSetReadAsBefore()
    {
        if (!c_.isMySql())
            QSKIP("MariaDB only");
        const qint64 id = insert(QStringLiteral("GageDescription"), QStringLiteral("Prüfmittel µm"));
        QString why, error;
        Connection latin1;
        const QString options = OdbcDsn::connectionString(testdb::mariadbDsn(&why)) + QStringLiteral(";CHARSET=latin1");
        QVERIFY2(latin1.openOdbc(options, &error), qPrintable(error));
        QCOMPARE(latin1.scalar(QStringLiteral("SELECT @@character_set_results")).toString(), QStringLiteral("latin1"));
        QCOMPARE(latin1.scalar(QStringLiteral("SELECT GageDescription FROM gagemaster WHERE gage_id = ?"), {id})
                     .toString(),
                 QStringLiteral("Prüfmittel µm"));
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
