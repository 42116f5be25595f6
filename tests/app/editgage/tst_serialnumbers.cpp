// Serial and suffix numbering on a real back end: the next serial number behind a prefix for every digit count,
// the bad-tail report, the suffix of a copied gage; and the statement text of every dialect.
#include "tests/platform/db/TestBackends.h"

#include "app/data/SerialNumbers.h"
#include "app/data/SqlDialect.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace SerialNumbers;

// Each test function gets an empty gage table from init, fills it through addGages and calls the
// numbering functions against the back end opened once in initTestCase.
class TestSerialNumbers : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // One connection is shared by every test function. open_ records whether the back end could be
    // opened.
    Connection c_;
    bool open_ = false;

    // Inserts one gage per serial. The suffix at the same index is bound as a parameter, and a
    // NULL is bound once suffixes runs out: addGages({"A","B"}, {"01"}) leaves B without a suffix.
    void addGages(const QStringList &serials, const QStringList &suffixes = {})
    {
        for (int i = 0; i < serials.size(); ++i)
            c_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, suffix) VALUES (?, ?)"),
                    {serials.at(i), i < suffixes.size() ? QVariant(suffixes.at(i)) : QVariant()});
    }

private slots:
    void initTestCase()
    {
        QString why;
        // The back end is chosen at build time by TARNWICK_BACKEND. If it cannot be opened, the
        // whole case is skipped with the reason it gives.
        open_ = testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), c_, dir_.path(), &why);
        if (!open_)
            QSKIP(qPrintable(why));
    }

    // Runs before every test function and every data row, so no row sees gages left by an earlier
    // one.
    void init() { c_.exec(QStringLiteral("DELETE FROM gagemaster")); }

    void nextSerial_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no match, four digits") << QStringList{"XY0007"} << "AB" << 4 << "AB0001";
        QTest::newRow("highest tail counts") << QStringList{"AB0007", "AB0012", "XY0099"} << "AB" << 4 << "AB0013";
        QTest::newRow("prefix any letter case") << QStringList{"ab0041"} << "AB" << 4 << "AB0042";
        // The trailing tilde becomes a blank, so only "AB 0005" matches the prefix "AB " and the
        // next serial is AB 0006; AB0009 is ignored.
        QTest::newRow("tilde is a blank") << QStringList{"AB 0005", "AB0009"} << "AB~" << 4 << "AB 0006";
        // The next number is not cut to the digit count: 9999 + 1 gives five digits.
        QTest::newRow("9999 gives five digits") << QStringList{"AB9999"} << "AB" << 4 << "AB10000";
        // Only the last four characters are read, so AB10000 counts as 0000, the highest stays
        // 9999 and the result repeats a stored serial. serialInUse covers this case.
        QTest::newRow("10000 beside 9999 counts 0000") << QStringList{"AB9999", "AB10000"} << "AB" << 4 << "AB10000";
        QTest::newRow("three digits") << QStringList{"Q-120"} << "Q-" << 3 << "Q-121";
        // The tail of AB12345 is its last four characters, 2345, so the next serial is AB2346.
        QTest::newRow("longer serials: last digits") << QStringList{"AB12345"} << "AB" << 4 << "AB2346";
        QTest::newRow("empty prefix: all serials") << QStringList{"X0003", "Y0010"} << "" << 4 << "0011";
        // Zero digits means any width: the tails 7 and 12 give 13, and ABX, which has no number,
        // is passed over without a BadSerial status.
        QTest::newRow("any width") << QStringList{"AB7", "AB12", "ABX"} << "AB" << 0 << "AB13";
        QTest::newRow("any width, no match") << QStringList{"CD5"} << "AB" << 0 << "AB1";
        QTest::newRow("any width, too long to count") << QStringList{"AB99999999999999999999", "AB4"} << "AB" << 0
                                                      << "AB5";
        QTest::newRow("quote in the prefix is bound") << QStringList{"O'B0002"} << "O'B" << 4 << "O'B0003";
    }

    void nextSerial()
    {
        QFETCH(QStringList, serials);
        QFETCH(QString, prefix);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        addGages(serials);
        const Next next = next_serial(c_, c_.dialect(), prefix, digits);
        QCOMPARE(next.status, Next::Ok);
        QCOMPARE(next.serial, expected);
    }

    void badTailNamesTheGage_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("badTail");
        QTest::addColumn<int>("badIndex");   // which of the serials holds it
        QTest::newRow("letter in the tail") << QStringList{"AB0001", "AB00X1"} << "00X1" << 1;
        // AB1 is shorter than prefix plus four digits, so the whole serial is reported as the bad
        // tail.
        QTest::newRow("serial shorter than the digits") << QStringList{"AB1", "AB0002"} << "AB1" << 0;
    }

    void badTailNamesTheGage()
    {
        QFETCH(QStringList, serials);
        QFETCH(QString, badTail);
        QFETCH(int, badIndex);
        addGages(serials);
        // The gage id is read back by serial so the reported badGageId can be compared as text.
        const QString id = c_.scalar(QStringLiteral("select gage_id from gagemaster where gagesn = ?"),
                                     {serials.at(badIndex)}).toString();
        const Next next = next_serial(c_, c_.dialect(), QStringLiteral("AB"), 4);
        QCOMPARE(next.status, Next::BadSerial);
        QCOMPARE(next.badTail, badTail);
        QCOMPARE(next.badGageId, id);
        QVERIFY(next.serial.isEmpty());
    }

    void serialInUse()
    {
        addGages({"AB9999", "AB10000"});
        const Next next = next_serial(c_, c_.dialect(), QStringLiteral("AB"), 4);
        QCOMPARE(next.serial, QStringLiteral("AB10000"));
        QVERIFY(serial_in_use(c_, next.serial));   // the page must not write it a second time
        QVERIFY(!serial_in_use(c_, QStringLiteral("AB10001")));
    }

    void nextSuffix_data()
    {
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        // The next suffix is zero-padded to the digit count: 2 + 1 with four digits gives 0003.
        QTest::newRow("01 and 02, two digits") << QStringList{"01", "02"} << 2 << int(Suffix::Ok) << "03";
        QTest::newRow("01 and 02, four digits") << QStringList{"01", "02"} << 4 << int(Suffix::Ok) << "0003";
        QTest::newRow("99 gives 100") << QStringList{"99", "5"} << 2 << int(Suffix::Ok) << "100";
        // Suffixes are compared as text, so "9" is above "10" and the next suffix is 10.
        QTest::newRow("compared as text") << QStringList{"9", "10"} << 2 << int(Suffix::Ok) << "10";
        QTest::newRow("no suffix stored") << QStringList{"", ""} << 2 << int(Suffix::None) << "";
        QTest::newRow("letters") << QStringList{"01", "0A"} << 2 << int(Suffix::BadSuffix) << "";
    }

    void nextSuffix()
    {
        QFETCH(QStringList, suffixes);
        QFETCH(int, digits);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QStringList serials;
        for (int i = 0; i < suffixes.size(); ++i)
            serials << QStringLiteral("S-1");
        addGages(serials, suffixes);
        // If S-2's suffix 77 were counted, every row would expect 78.
        addGages({"S-2"}, {"77"});   // another serial number's suffix never counts
        const Suffix next = next_suffix(c_, QStringLiteral("S-1"), digits);
        QCOMPARE(int(next.status), status);
        QCOMPARE(next.suffix, expected);
    }

    void statementTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Access, MySQL and SQL Server share one statement. Oracle instead returns every tail,
        // highest first with NULLs last.
        const QString others = QStringLiteral("select Max(Right(gagesn,4)) as max_num from gagemaster where gagesn like ?");
        QTest::newRow("highest, Access") << SqlDialect::maxSerialSql(0, 4) << others;
        QTest::newRow("highest, MySQL") << SqlDialect::maxSerialSql(2, 4) << others;
        QTest::newRow("highest, SQL Server") << SqlDialect::maxSerialSql(3, 4) << others;
        QTest::newRow("highest, Oracle") << SqlDialect::maxSerialSql(4, 4)
            << "select SUBSTR(gagesn,-4) as max_num from gagemaster where gagesn like ? ORDER BY max_num DESC NULLS LAST";
        const QString rows = QStringLiteral("select gage_id, right(gagesn,6) as max_num from gagemaster where gagesn like ?");
        QTest::newRow("rows, Access") << SqlDialect::serialNumbersSql(0, 6) << rows;
        QTest::newRow("rows, MySQL") << SqlDialect::serialNumbersSql(2, 6) << rows;
        QTest::newRow("rows, SQL Server") << SqlDialect::serialNumbersSql(3, 6) << rows;
        QTest::newRow("rows, Oracle") << SqlDialect::serialNumbersSql(4, 6)
            << "select gage_id,  SUBSTR(gagesn,-6) as max_num from gagemaster where gagesn like ? "
               "ORDER BY max_num DESC NULLS LAST";
    }

    void statementTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void numbersAndPrefixes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only a trailing tilde becomes a blank; an inner one is kept.
        QTest::newRow("working prefix, tilde") << working_prefix(QStringLiteral("AB~")) << "AB ";
        QTest::newRow("working prefix, inner tilde stays") << working_prefix(QStringLiteral("A~B")) << "A~B";
        QTest::newRow("padded") << zero_padded(7, 4) << "0007";
        QTest::newRow("padded, long enough") << zero_padded(12345, 4) << "12345";
        // n starts at -1. The first row joins the returned bool and the value read, so true and 42
        // give "142". The later rows check only the returned bool, "0" being false.
        qint64 n = -1;
        const bool read = digits_value(QStringLiteral("0042"), &n);
        QTest::newRow("digits") << QString::number(read) + QString::number(n) << "142";
        QTest::newRow("empty is no number") << QString::number(digits_value(QString(), &n)) << "0";
        QTest::newRow("sign is no digit") << QString::number(digits_value(QStringLiteral("-1"), &n)) << "0";
        // A digit outside ASCII makes the whole text no number.
        QTest::newRow("wide digit is no digit") << QString::number(digits_value(QStringLiteral("1\u0663"), &n)) << "0";
        // A 19-digit text is rejected here, although it equals the largest qint64.
        QTest::newRow("too long to be a number")
            << QString::number(digits_value(QStringLiteral("9223372036854775807"), &n)) << "0";
    }

    // The values are computed in numbersAndPrefixes_data, without the database; each row only
    // compares the text it carries.
    void numbersAndPrefixes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// Runs without a widget application, since no test here shows a window.
QTEST_GUILESS_MAIN(TestSerialNumbers)
#include "tst_serialnumbers.moc"
