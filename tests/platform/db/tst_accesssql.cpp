// The Access-dialect rewrite and the Jet functions registered on SQLite.
#include "TestBackends.h"

#include "platform/db/AccessSql.h"
#include "platform/db/DbError.h"

#include <QTemporaryDir>
#include <QTest>

// Checks AccessSql::rewrite as pure text and, on a real SQLite connection, the Jet-style
// functions, by evaluating each expression in a SELECT and comparing the scalar it returns.
class TestAccessSql : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // Opened once in initTestCase and shared by every data row; its file lives in dir_, which
    // QTemporaryDir deletes when the test object is destroyed.
    Connection c_;

private slots:
    void initTestCase()
    {
        const QString path = dir_.filePath(QStringLiteral("gages.mdb"));
        // The file gets the full schema, so the last functions row can query gagemaster.
        testdb::makeSqliteFile(path);
        QString error;
        QVERIFY2(c_.openSqliteFile(path, &error), qPrintable(error));
    }

    void rewrite_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("sqlite");
        // Date literals are month/day/year; #8/27/2025# becomes ISO text with a midnight time.
        QTest::newRow("date literal") << "duedate < #8/27/2025#" << "duedate < '2025-08-27 00:00:00'";
        QTest::newRow("date and time") << "x = #12/1/2024 13:05:09#" << "x = '2024-12-01 13:05:09'";
        // A twelve-hour time is turned into 24-hour form: 1:05 PM gives 13:05, with seconds 00
        // when none are written.
        QTest::newRow("twelve-hour time") << "x = #1/2/2024 1:05 PM#" << "x = '2024-01-02 13:05:00'";
        // Booleans map to Access values without regard to case: true to -1 and FALSE to 0.
        QTest::newRow("true and false") << "(active = true) or (x = FALSE)" << "(active = -1) or (x = 0)";
        // Only whole words are replaced, so trueness and untrue stay as they are.
        QTest::newRow("words containing true") << "select trueness, untrue from t" << "select trueness, untrue from t";
        QTest::newRow("quoted text left alone") << "x = 'true #1/2/2024#' and y = true" << "x = 'true #1/2/2024#' and y = -1";
        QTest::newRow("doubled quote inside text") << "x = 'it''s true' and y = false" << "x = 'it''s true' and y = 0";
        QTest::newRow("double-quoted name") << "select \"true\" from t where a = true" << "select \"true\" from t where a = -1";
        QTest::newRow("bracketed name") << "select [false] from t" << "select [false] from t";
        // Text between # signs that does not parse as a date is left as written, and so is a date
        // that cannot exist, such as February 30.
        QTest::newRow("not a date") << "select a#b from t where c = #x#" << "select a#b from t where c = #x#";
        QTest::newRow("impossible date") << "x < #2/30/2024#" << "x < #2/30/2024#";
        // Only call forms are renamed, with their case kept (left becomes Jetleft) and a space
        // before the parenthesis allowed; LEFT JOIN has no parenthesis and stays.
        QTest::newRow("Right and Left calls") << "select Max(Right(gagesn,4)), left (a, 2) from t LEFT JOIN u"
                                              << "select Max(JetRight(gagesn,4)), Jetleft (a, 2) from t LEFT JOIN u";
        QTest::newRow("overdue filter") << "select * from gagemaster where (duedate < #8/27/2025#) and (active = true) and (frequency > 0)"
                                        << "select * from gagemaster where (duedate < '2025-08-27 00:00:00') and (active = -1) and (frequency > 0)";
    }

    void rewrite()
    {
        QFETCH(QString, access);
        QFETCH(QString, sqlite);
        QCOMPARE(AccessSql::rewrite(access), sqlite);
    }

    void functions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("Right") << "Right('GAGE-0042', 4)" << QVariant("0042");
        QTest::newRow("Left") << "left('GAGE-0042', 4)" << QVariant("GAGE");
        QTest::newRow("Right longer than text") << "Right('ab', 5)" << QVariant("ab");
        // NULL in gives NULL out, which the functions slot checks through isNull alone.
        QTest::newRow("Right of null") << "Right(NULL, 2)" << QVariant();
        QTest::newRow("Mid") << "Mid('abcdef', 2, 3)" << QVariant("bcd");
        QTest::newRow("Mid to end") << "Mid('abcdef', 4)" << QVariant("def");
        QTest::newRow("Len") << "Len('abc')" << QVariant(3);
        // The match ignores case and positions count from 1: 'LIP' starts at the third character
        // of 'Caliper'.
        QTest::newRow("InStr") << "InStr('Caliper', 'LIP')" << QVariant(3);
        // In the three-argument form the start position comes first; searching from 4 finds the
        // second 'a' at 4.
        QTest::newRow("InStr from") << "InStr(4, 'abcabc', 'a')" << QVariant(4);
        QTest::newRow("UCase") << "UCase('abc')" << QVariant("ABC");
        QTest::newRow("Year") << "Year('2025-08-27 10:00:00')" << QVariant(2025);
        // A date literal passed to a Jet function checks the rewrite and the function together.
        QTest::newRow("Month") << "Month(#8/27/2025#)" << QVariant(8);
        QTest::newRow("IIf") << "IIf(1 > 2, 'a', 'b')" << QVariant("b");
        QTest::newRow("Nz") << "Nz(NULL, 7)" << QVariant(7);
        // Val reads the leading number and returns it as a double.
        QTest::newRow("Val") << "Val('12ab')" << QVariant(12.0);
        // 2.5 lies halfway between 2 and 3 and goes to the even neighbour, 2.
        QTest::newRow("CLng halves to even") << "CLng(2.5)" << QVariant(2);
        // gagemaster holds no rows in this fixture, so Max over it yields NULL.
        QTest::newRow("max of Right over the table") << "(select Max(Right(gagesn, 2)) from gagemaster)" << QVariant();
    }

    void functions()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, result);
        QVariant value;
        // A DbError becomes a test failure carrying its message instead of an exception escaping
        // the slot.
        try { value = c_.scalar(QStringLiteral("SELECT ") + expression); } catch (const DbError &e) { QFAIL(qPrintable(e.message())); }
        QCOMPARE(value.isNull(), result.isNull());
        // Values are compared as text, so an integer result matches the expected int whatever
        // integer type the driver returns.
        if (!result.isNull())
            QCOMPARE(value.toString(), result.toString());
    }
};

QTEST_GUILESS_MAIN(TestAccessSql)
#include "tst_accesssql.moc"
