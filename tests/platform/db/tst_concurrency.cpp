// Two users on one database (TARNWICK_BACKEND): each has its own connection and its own dataset on the same gage.
// A post never overwrites what the other user posted since the row was read; counters count every user.
#include "TestBackends.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Both connections open in initTestCase and are shared by every test function; init then rebuilds
// the gagemaster rows before each run, and gage_ holds the id of the row that every dataset here
// locates. Datasets in a test are made locally and bound to first_ or second_ through openGage.
class TestConcurrency : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // first_ sets up rows and reads what is stored; second_ opens the same database and acts as
    // the other user.
    Connection first_, second_;
    // Taken from the build's TARNWICK_BACKEND macro; everyKindMatchesItself compares it with
    // "sqliteodbc" to skip rows that backend cannot hold.
    QString backend_ = QStringLiteral(TARNWICK_BACKEND);
    // Stays 0 until init reads the generated id of the 'G-1' row.
    qint64 gage_ = 0;

    // Reads one column of the test gage straight through first_, past any Dataset, so it shows
    // what a post really wrote.
    QVariant stored(const QString &column)
    {
        // The column name is pasted into the SQL with arg, so callers pass only fixed column
        // names; the gage id goes in as a bound parameter.
        return first_.scalar(QStringLiteral("SELECT %1 FROM gagemaster WHERE gage_id = ?").arg(column), {gage_});
    }
    // A text as stored, from its bytes (on MariaDB), not by the reading of texts that the posts themselves rely on.
    QString storedText(const QString &column)
    {
        // Other backends read the value as is; on MySQL the column is converted to utf8mb4 and
        // cast to binary, so the raw bytes come back and are decoded here as UTF-8.
        if (!first_.isMySql())
            return stored(column).toString();
        return QString::fromUtf8(first_.scalar(QStringLiteral("SELECT CAST(CONVERT(%1 USING utf8mb4) AS BINARY) FROM "
                                                              "gagemaster WHERE gage_id = ?").arg(column),
                                               {gage_}).toByteArray());
    }
    // Binds the dataset to the given connection, opens gagemaster keyed on gage_id and moves to
    // the test gage; a failed locate makes QVERIFY return from this helper and records the
    // failure.
    void openGage(Dataset &ds, Connection &c)
    {
        ds.setConnection(&c);
        ds.setTableName(QStringLiteral("gagemaster"));
        ds.setIndexFieldNames(QStringLiteral("gage_id"));
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("gage_id"), {gage_}));
    }
    // One change to a column of the current record: a text, a number or a date.
    static void change(Dataset &ds, const QString &column, const QVariant &value)
    {
        // edit() comes first so the value lands in the current record's edit buffer, which post()
        // or cancel() later ends.
        ds.edit();
        Field f = ds.fieldByName(column);
        // Date-times go through setAsDateTime; every other kind, NULL included, goes through
        // setValue.
        if (value.typeId() == QMetaType::QDateTime)
            f.setAsDateTime(value.toDateTime());
        else
            f.setValue(value);
    }

private slots:
    void initTestCase()
    {
        // Receives the reason openBackend gives, shown as the skip message so the whole test case
        // is skipped rather than failed.
        QString why;
        if (!testdb::openBackend(backend_, first_, dir_.path(), &why))
            QSKIP(qPrintable(why));
        // Opens the database that first_ uses, found through the same temporary directory.
        testdb::openSameDatabase(backend_, second_, dir_.path());
    }

    void init()
    {
        // init runs before each test function and before each data row, so every row starts from
        // the same two gages.
        first_.exec(QStringLiteral("DELETE FROM gagemaster"));
        // G-1 gets a type, a frequency of 12, a due date and 5 uses; countersCountEveryUser counts
        // up from that 5.
        first_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn, GageType, frequency, duedate, "
                                   "UsesSinceCalibration) VALUES ('G-1', 'caliper', 12, ?, 5)"),
                    {QDateTime(QDate(2026, 1, 15), QTime(0, 0))});
        // G-2 has only a serial; deletedByTheOther expects the dataset to land on it once G-1 is
        // gone.
        first_.exec(QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('G-2')"));
        // The id is generated by the database, so it is read back by serial.
        gage_ = first_.scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'G-1'")).toLongLong();
    }

    // Both users read the gage, the first posts, then the second posts.
    void twoEdits_data()
    {
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<QVariant>("firstValue");
        QTest::addColumn<QString>("secondColumn");
        QTest::addColumn<QVariant>("secondValue");
        // Whether the second post must be rejected as a conflict.
        QTest::addColumn<bool>("refused");
        const QVariant date(QDateTime(QDate(2027, 2, 3), QTime(0, 0)));
        const QVariant otherDate(QDateTime(QDate(2028, 4, 5), QTime(6, 7, 8)));
        // Rows where both users change the same column expect the second post refused; rows on
        // different columns expect both posts to stand.
        QTest::newRow("same text column") << "GageType" << QVariant("mine") << "GageType" << QVariant("theirs") << true;
        QTest::newRow("same number column") << "frequency" << QVariant(6) << "frequency" << QVariant(24) << true;
        QTest::newRow("same date column") << "duedate" << date << "duedate" << otherDate << true;
        // GageUser is NULL in the row init writes, so the read NULL must still match the stored
        // NULL until the first post changes it.
        QTest::newRow("same column, NULL before") << "GageUser" << QVariant("ann") << "GageUser" << QVariant("bob")
                                                  << true;
        // The first user writes NULL, so the second user's read value no longer matches the stored
        // NULL.
        QTest::newRow("same column, set to NULL") << "GageType" << QVariant() << "GageType" << QVariant("theirs")
                                                  << true;
        // Stored "caliper" becomes "CALIPER": a change of case alone must count as a change.
        QTest::newRow("only the case changed") << "GageType" << QVariant("CALIPER") << "GageType"
                                               << QVariant("micrometer") << true;
        // Refused although both type 6: the second user read 12 and the database now holds 6, so
        // the read value no longer matches.
        QTest::newRow("same value by both") << "frequency" << QVariant(6) << "frequency" << QVariant(6) << true;
        QTest::newRow("different columns") << "GageType" << QVariant("mine") << "GageUser" << QVariant("bob") << false;
        QTest::newRow("text and date") << "GageType" << QVariant("mine") << "duedate" << otherDate << false;
    }

    void twoEdits()
    {
        QFETCH(QString, firstColumn);
        QFETCH(QVariant, firstValue);
        QFETCH(QString, secondColumn);
        QFETCH(QVariant, secondValue);
        QFETCH(bool, refused);
        // Both datasets read the row before either posts, so theirs holds values the first post
        // makes stale.
        Dataset mine, theirs;
        openGage(mine, first_);
        openGage(theirs, second_);
        change(mine, firstColumn, firstValue);
        change(theirs, secondColumn, secondValue);
        mine.post();
        // Captured right after the first post, to show later that nothing the second user does
        // overwrites it.
        const QVariant firstPosted = stored(firstColumn);
        if (refused) {
            try {
                // Expected to throw DbError; reaching the next line means the stale post went
                // through.
                theirs.post();
                QFAIL("the second post overwrote the first user's change");
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("Another user changed or deleted this record")),
                         qPrintable(e.message()));
            }
            // Nothing typed is lost, nothing of the first user's change either.
            QCOMPARE(theirs.state(), Dataset::State::Edit);
            QVERIFY(theirs.isModified());
            QCOMPARE(stored(firstColumn), firstPosted);
            // Kept before cancel(), since cancel drops the edit buffer and refresh() then rereads
            // the row from the database.
            const QString typed = theirs.fieldByName(secondColumn).asString();
            theirs.cancel();
            theirs.refresh();
            // After refresh, theirs holds what the first user posted.
            QCOMPARE(theirs.fieldByName(firstColumn).asString(), mine.fieldByName(firstColumn).asString());
            // The typed value is gone after the reread, except in the row where both users typed
            // the same value.
            QVERIFY(typed != theirs.fieldByName(secondColumn).asString() || firstValue == secondValue);
            // Read again, the second user's change goes in.
            change(theirs, secondColumn, secondValue);
            theirs.post();
        } else {
            // Goes through although the row changed since theirs read it; it must not write back
            // the first user's column from its stale read.
            theirs.post();
            QCOMPARE(stored(firstColumn), firstPosted);   // the first user's column is kept
        }
        // A fresh dataset on first_ reads the row as stored; it must hold what theirs last posted
        // in the second column.
        Dataset check;
        openGage(check, first_);
        QCOMPARE(check.fieldByName(secondColumn).asString(), theirs.fieldByName(secondColumn).asString());
        // gagesn was touched by no post, so it still reads the serial set in init.
        QCOMPARE(stored(QStringLiteral("gagesn")).toString(), QStringLiteral("G-1"));
    }

    // Texts are compared exactly, yet an unchanged text of any characters and any case still matches itself.
    void textsMatchThemselves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("accents and symbols") << QStringLiteral("Messschieber Ø 0–150 µm, Prüfmittel");
        QTest::newRow("beyond Latin-1") << QStringLiteral("量具 \U0001F4CF");
        // The two trailing blanks must survive the read and the conflict check, not be trimmed.
        QTest::newRow("trailing blanks") << QStringLiteral("Caliper  ");
        QTest::newRow("quotes and backslashes") << QStringLiteral("O'Brien \\ \"q\"");
        QTest::newRow("empty") << QStringLiteral("");
    }

    void textsMatchThemselves()
    {
        QFETCH(QString, text);
        // Both columns get the text through plain SQL, so the dataset reads it exactly as the
        // database stores it.
        first_.exec(QStringLiteral("UPDATE gagemaster SET GageType = ?, gagememo = ? WHERE gage_id = ?"),
                    {text, text, gage_});
        Dataset mine;
        openGage(mine, first_);
        // change() puts the dataset in Edit; gagememo is then set in that same edit, so one post
        // carries both columns.
        change(mine, QStringLiteral("GageType"), QStringLiteral("posted"));
        mine.fieldByName(QStringLiteral("gagememo")).setAsString(text + QStringLiteral(" more"));
        // The post's conflict check compares the texts as read with those stored; it passes only
        // if each text matches itself.
        mine.post();
        QCOMPARE(stored(QStringLiteral("GageType")).toString(), QStringLiteral("posted"));
        // Read through storedText, so on MySQL the bytes are compared, not a second reading of the
        // text.
        QCOMPARE(storedText(QStringLiteral("gagememo")), text + QStringLiteral(" more"));
        // Changed by another user meanwhile, even by one character at the end: refused.
        change(mine, QStringLiteral("gagememo"), QStringLiteral("mine"));
        // The other write differs from the posted memo only in its last character, and goes
        // through first_ past the dataset.
        first_.exec(QStringLiteral("UPDATE gagemaster SET gagememo = ? WHERE gage_id = ?"),
                    {text + QStringLiteral(" morf"), gage_});
        QVERIFY_THROWS_EXCEPTION(DbError, mine.post());
        // The refused post left the other write in place.
        QCOMPARE(storedText(QStringLiteral("gagememo")), text + QStringLiteral(" morf"));
        // Leaves Edit so the dataset ends without a pending change.
        mine.cancel();
    }

    // A column of each kind a field can be: its value as read matches itself in the conflict check, so a post of
    // an unchanged row by one user goes through and holds exactly what was typed.
    void everyKindMatchesItself_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        // Each row gives an SQL type, the value written by SQL before reading, and the value then
        // typed and posted.
        QTest::newRow("decimal") << "DECIMAL(18,6)" << QVariant(1234.5678) << QVariant(0.1);
        QTest::newRow("decimal, whole") << "DECIMAL(18,6)" << QVariant(2.0) << QVariant(3.25);
        QTest::newRow("decimal, all digits") << "DECIMAL(18,6)" << QVariant(123456789012.123456) << QVariant(1.0);
        // DECIMAL(18,6) keeps 6 places, so 1.23456789 cannot be stored as typed; the checks
        // compare with what the datasets read back.
        QTest::newRow("decimal, more places than stored") << "DECIMAL(18,6)" << QVariant(1.5)
                                                          << QVariant(1.23456789);
        QTest::newRow("single precision") << "FLOAT" << QVariant(0.5) << QVariant(0.1);
        QTest::newRow("double") << "DOUBLE" << QVariant(0.1) << QVariant(1e-300);
        QTest::newRow("double, third") << "DOUBLE" << QVariant(1.0 / 3.0) << QVariant(2.0 / 3.0);
        // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so it matches
        // itself only if read as a 64-bit integer.
        QTest::newRow("64-bit integer") << "BIGINT" << QVariant(qint64(9007199254740993)) << QVariant(qint64(-5));
        // The largest qint64, at the top of the BIGINT range.
        QTest::newRow("largest integer") << "BIGINT" << QVariant(std::numeric_limits<qint64>::max())
                                          << QVariant(qint64(1));
        QTest::newRow("date") << "DATE" << QVariant(QDate(2026, 2, 28)) << QVariant(QDate(2027, 3, 1));
        // A time typed into a DATE column; the stored value must still read back equal to itself.
        QTest::newRow("date, typed with a time") << "DATE" << QVariant(QDate(2026, 2, 28))
                                                 << QVariant(QDateTime(QDate(2027, 3, 1), QTime(10, 11, 12)));
        QTest::newRow("date and time") << "DATETIME" << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)))
                                        << QVariant(QDateTime(QDate(2027, 3, 1), QTime(0, 0, 1)));
        // Booleans are written as -1 and 0.
        QTest::newRow("boolean true") << "BOOLEAN" << QVariant(-1) << QVariant(0);
        QTest::newRow("boolean false") << "BOOLEAN" << QVariant(0) << QVariant(-1);
        // The length argument keeps all 6 bytes, including the zero byte that would end a C
        // string.
        QTest::newRow("bytes") << "BLOB" << QVariant(QByteArray("\x00\x01\xff\x80 x", 6)) << QVariant(QByteArray("y"));
        // 60000 characters, far longer than any short text column.
        QTest::newRow("long text") << "TEXT" << QVariant(QString(60000, QLatin1Char('t'))) << QVariant(QString("short"));
    }

    void everyKindMatchesItself()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        // The data tag both picks the rows to skip and names the column.
        const QLatin1String tag(QTest::currentDataTag());
        // Only these two rows are skipped on that backend; every other row runs everywhere.
        if (backend_ == QLatin1String("sqliteodbc")
            && (tag == QLatin1String("decimal, all digits") || tag == QLatin1String("date, typed with a time")))
            QSKIP("The SQLite ODBC driver reads a decimal as text of 15 digits and a DATE without its time.");
        // The column name is the tag up to its first comma, with blanks and hyphens made
        // underscores: "decimal, all digits" gives kind_decimal and "64-bit integer" gives
        // kind_64_bit_integer, so the decimal rows share one column.
        const QString column = QStringLiteral("kind_") + QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0)
                                                             .replace(QLatin1Char(' '), QLatin1Char('_'))
                                                             .replace(QLatin1Char('-'), QLatin1Char('_'));
        // Added only when missing, since rows that share a tag prefix reuse the column made by an
        // earlier row.
        if (first_.realColumnName(QStringLiteral("gagemaster"), column).isEmpty())
            first_.exec(QStringLiteral("ALTER TABLE gagemaster ADD %1 %2").arg(column, type));
        // The before value goes in through SQL, past the dataset.
        first_.exec(QStringLiteral("UPDATE gagemaster SET %1 = ? WHERE gage_id = ?").arg(column), {before, gage_});
        Dataset mine;
        openGage(mine, first_);   // the connection that added the column (the SQLite ODBC driver's other one may
                                  // not see it yet)
        const QVariant read = mine.fieldByName(column).value();
        change(mine, column, after);
        // Goes through only if the read value matches the stored one in the conflict check.
        mine.post();
        // Browse means the post was accepted and ended the edit.
        QCOMPARE(mine.state(), Dataset::State::Browse);
        Dataset again;
        openGage(again, first_);
        // A second dataset reads the row fresh; as text it must equal what mine holds after
        // posting.
        QCOMPARE(again.fieldByName(column).asString(), mine.fieldByName(column).asString());
        // And back to what it was, from the value the dataset now holds.
        change(mine, column, read);
        mine.post();
        again.refresh();
        // Compared as a QVariant, so the reread value must equal the value first read, not just
        // its text.
        QCOMPARE(again.fieldByName(column).value(), read);
    }

    void deletedByTheOther()
    {
        Dataset mine, theirs;
        openGage(mine, first_);
        openGage(theirs, second_);
        // The row is deleted through first_ while theirs, on second_, still holds it.
        mine.remove();
        change(theirs, QStringLiteral("GageType"), QStringLiteral("theirs"));
        // Posting an edit of a deleted row is refused instead of inserting it again or changing
        // nothing quietly.
        QVERIFY_THROWS_EXCEPTION(DbError, theirs.post());
        QCOMPARE(theirs.state(), Dataset::State::Edit);
        QCOMPARE(theirs.fieldByName(QStringLiteral("GageType")).asString(), QStringLiteral("theirs"));
        // The scalar query finds no row, so the read id is NULL.
        QVERIFY(stored(QStringLiteral("gage_id")).isNull());
        theirs.cancel();
        // Incrementing is refused too while the dataset still points at the deleted row.
        QVERIFY_THROWS_EXCEPTION(DbError, theirs.incrementField(QStringLiteral("UsesSinceCalibration")));
        // The reread finds only G-2 left, and the dataset lands on it.
        theirs.refresh();
        QCOMPARE(theirs.recordCount(), 1);
        QCOMPARE(theirs.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("G-2"));
    }

    // Both users count a use of the same gage from what they read (5): the database counts both.
    void countersCountEveryUser()
    {
        // Both datasets read UsesSinceCalibration as 5.
        Dataset mine, theirs;
        openGage(mine, first_);
        openGage(theirs, second_);
        // Counts in the database: 5 becomes 6.
        mine.incrementField(QStringLiteral("UsesSinceCalibration"));
        // The lower-case name finds the same field, and the count starts from the stored 6, not
        // from the 5 theirs read, so it becomes 7.
        theirs.incrementField(QStringLiteral("usessincecalibration"));
        QCOMPARE(stored(QStringLiteral("UsesSinceCalibration")).toInt(), 7);
        // theirs holds the count its increment left; mine still holds the 6 of its own increment.
        QCOMPARE(theirs.fieldByName(QStringLiteral("UsesSinceCalibration")).asInteger(), 7);
        QCOMPARE(mine.fieldByName(QStringLiteral("UsesSinceCalibration")).asInteger(), 6);   // as it last read
        // incrementField leaves the dataset in Browse, with no edit pending.
        QCOMPARE(mine.state(), Dataset::State::Browse);
        // A pending edit is posted first; the count stays what the database holds.
        change(mine, QStringLiteral("GageUser"), QStringLiteral("ann"));
        // The pending edit is posted first, then 3 is added to the stored 7, giving 10.
        mine.incrementField(QStringLiteral("UsesSinceCalibration"), 3);
        QCOMPARE(mine.fieldByName(QStringLiteral("UsesSinceCalibration")).asInteger(), 10);
        QCOMPARE(stored(QStringLiteral("GageUser")).toString(), QStringLiteral("ann"));
        // In SQL, from a statement of the caller's own, NULL counting as 0.
        second_.exec(QStringLiteral("UPDATE gagemaster SET MaxUses = NULL WHERE gage_id = ?"), {gage_});
        // Arguments are table, column, key column and key value; it returns the rows changed, 1
        // here, and MaxUses goes from NULL to 1.
        QCOMPARE(second_.increment(QStringLiteral("gagemaster"), QStringLiteral("MaxUses"), QStringLiteral("gage_id"),
                                   gage_), 1);
        // incrementItem gives a SET item whose placeholder takes the step, bound first as 2, so
        // one UPDATE also changes GageUser: 1 + 2 = 3.
        QCOMPARE(first_.exec(QStringLiteral("UPDATE gagemaster SET %1, GageUser = ? WHERE gage_id = ?")
                                 .arg(first_.incrementItem(QStringLiteral("MaxUses"))),
                             {2, QStringLiteral("bob"), gage_}),
                 1);
        QCOMPARE(stored(QStringLiteral("MaxUses")).toInt(), 3);
        // No row has gage_id -1, so nothing is changed and 0 is returned.
        QCOMPARE(first_.increment(QStringLiteral("gagemaster"), QStringLiteral("MaxUses"), QStringLiteral("gage_id"),
                                  -1), 0);
        // "Max Uses" holds a blank, which is no valid column name, so the call throws instead of
        // running.
        QVERIFY_THROWS_EXCEPTION(DbError, first_.increment(QStringLiteral("gagemaster"), QStringLiteral("Max Uses"),
                                                           QStringLiteral("gage_id"), gage_));
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
