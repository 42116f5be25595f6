// The scripts' query on one back end (TARNWICK_BACKEND): commands, a result walked row by row, fields read, and one
// row written back by its key with the value bound (a quote and a backslash arrive as typed).
#include "tests/platform/db/TestBackends.h"

#include "app/data/DataUnit1.h"
#include "app/scripting/CalibrationScript.h"
#include "platform/db/Dataset.h"
#include "tests/app/scripting/ScriptRun.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace CalibrationScript;

// The data module is made once for the whole test case, and DataModule1 points at it. If the
// chosen back end cannot be opened, every case is skipped with the reason.
class TestScriptQuery : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<TDataModule1> module_;
    // A fresh log for each case, so messages() holds only that case's questions.
    std::unique_ptr<testdb::SeamLog> seam_;

    Connection &connection() { return module_->ADOConnection1; }

    // scriptrun::run empties the print buffer before each run, so each call returns only its own
    // lines.
    static QStringList run(const QString &text) { return scriptrun::run(text); }
    QStringList messages() const { return scriptrun::messages(seam_->questions); }

private slots:
    void initTestCase()
    {
        module_ = std::make_unique<TDataModule1>();
        DataModule1 = module_.get();
        QString why;
        if (!testdb::openBackend(QStringLiteral(TARNWICK_BACKEND), connection(), dir_.path(), &why))
            QSKIP(qPrintable(why));
    }
    void cleanupTestCase()
    {
        // The engine is freed while DataModule1 still points at the module.
        free_script_engine();
        DataModule1 = nullptr;
    }
    void init()
    {
        seam_ = std::make_unique<testdb::SeamLog>();
        free_script_engine();   // every case starts without a query, as after the login
        create_script_engine();
        // An empty program compiles with 0.
        QCOMPARE(compile_script(QString()), 0);
        connection().exec(QStringLiteral("DELETE FROM gagemaster"));
        connection().exec(QStringLiteral("DELETE FROM calibrationheader"));
        // Five gages, A-1 to E-5, each with frequency 12. The serial numbers are bound, not
        // spliced into the SQL.
        for (const char *serial : {"A-1", "B-2", "C-3", "D-4", "E-5"})
            connection().exec(QStringLiteral("INSERT INTO gagemaster (gagesn, frequency) VALUES (?, 12)"),
                              {QString::fromLatin1(serial)});
        // One calibration header for gage 1 gives the two-table and join queries a row to meet.
        connection().exec(QStringLiteral("INSERT INTO calibrationheader (gage_id) VALUES (1)"));
    }
    void cleanup() { seam_.reset(); }

    void selectAndWalk()
    {
        // select answers the row count, 5, and stands on the first row. selectnext answers the new
        // row number, 2 to 5, and stays at 5 past the end. getselect$ finds "GAGESN" whatever its
        // case, reading E-5 from the last row.
        QCOMPARE(run("PRINT select(\"SELECT gagesn FROM gagemaster ORDER BY gagesn\")\n"
                     "PRINT getselect$(\"gagesn\")\n"
                     "FOR i = 1 TO 5\nPRINT selectnext()\nNEXT\n"
                     "PRINT getselect$(\"GAGESN\")"),
                 QStringList({"5", "A-1", "2", "3", "4", "5", "5", "E-5"}));
        // An empty result answers 0 for both select and selectnext, and empty text for the field.
        QCOMPARE(run("PRINT select(\"SELECT gagesn FROM gagemaster WHERE gagesn = 'none'\")\n"
                     "PRINT selectnext()\nPRINT \"[\" + getselect$(\"gagesn\") + \"]\""),
                 QStringList({"0", "0", "[]"}));
        QVERIFY(messages().isEmpty());
    }

    void beforeAnySelect()
    {
        // With no query yet, all three calls answer 0 or empty, while two messages are raised.
        QCOMPARE(run("PRINT selectnext()\nPRINT \"[\" + getselect$(\"gagesn\") + \"]\"\nPRINT setselect(\"gagesn\", \"x\")"),
                 QStringList({"0", "[]", "0"}));
        QCOMPARE(messages(), QStringList(2, QStringLiteral("No dataset defined: Use select first")));
    }

    void dosqlRunsCommands()
    {
        // The update changes only B-2, so the select finds one row.
        QCOMPARE(run("dosql(\"UPDATE gagemaster SET frequency = 6 WHERE gagesn = 'B-2'\")\n"
                     "PRINT select(\"SELECT frequency FROM gagemaster WHERE frequency = 6\")"),
                 QStringList({"1"}));
        QCOMPARE(connection().scalar(QStringLiteral("SELECT frequency FROM gagemaster WHERE gagesn = 'B-2'")).toInt(), 6);
    }

    // A failing statement ends the run with the database's message; what ran before stays.
    void badSqlEndsTheRun()
    {
        QCOMPARE(run("PRINT \"a\"\ndosql(\"UPDATE nosuchtable SET x = 1\")\nPRINT \"b\""), QStringList({"a"}));
        QCOMPARE(seam_->questions.size(), 1);
        // A failing select ends the run before its PRINT, so nothing at all is printed.
        QCOMPARE(run("PRINT select(\"SELECT nosuchcolumn FROM gagemaster\")\nPRINT \"b\""), QStringList());
        QCOMPARE(seam_->questions.size(), 2);
        // The database's own text names what it refused, after the words of the cause.
        const QStringList said = messages();
        QCOMPARE(said.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(said[i].startsWith(QLatin1String("Script error: ")), qPrintable(said[i]));
            QVERIFY2(said[i].contains(QLatin1String(i == 0 ? "nosuchtable" : "nosuchcolumn"), Qt::CaseInsensitive),
                     qPrintable(said[i]));
        }
    }

    void setselect_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");   // gagesn of C-3's row afterwards
        const QString value = QStringLiteral("O'Brien \\ x");
        // setselect writes only when the table's key gage_id is selected from one table, under the
        // column's own name, in any case or through *. Every other row answers 0 and leaves C-3
        // unchanged.
        QTest::newRow("quote and backslash bound")
            << "SELECT gage_id, gagesn FROM gagemaster WHERE gagesn = 'C-3'" << "gagesn" << "-1" << value;
        QTest::newRow("all columns, other case")
            << "select * from gagemaster where gagesn = 'C-3' order by gage_id" << "GAGESN" << "-1" << value;
        QTest::newRow("key not selected") << "SELECT gagesn FROM gagemaster WHERE gagesn = 'C-3'" << "gagesn" << "0"
                                          << "C-3";
        QTest::newRow("not a column of the table")
            << "SELECT gage_id, gagesn AS sn FROM gagemaster WHERE gagesn = 'C-3'" << "sn" << "0" << "C-3";
        QTest::newRow("missing field") << "SELECT gage_id, gagesn FROM gagemaster WHERE gagesn = 'C-3'" << "nosuch"
                                       << "0" << "C-3";
        QTest::newRow("two tables")
            << "SELECT g.gage_id, g.gagesn FROM gagemaster g, calibrationheader c WHERE g.gagesn = 'C-3'" << "gagesn"
            << "0" << "C-3";
        QTest::newRow("join") << "SELECT gagemaster.gage_id, gagesn FROM gagemaster LEFT JOIN calibrationheader ON "
                                 "calibrationheader.gage_id = gagemaster.gage_id WHERE gagesn = 'C-3'"
                              << "gagesn" << "0" << "C-3";
    }

    // One row of a one-table query, by its key; the script's text never becomes SQL.
    void setselect()
    {
        QFETCH(QString, query);
        QFETCH(QString, field);
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        // The value and the query reach the script through string slots 2 and 1. So the script
        // source holds neither the quote nor the SQL.
        ScriptGlobalStrings[1] = QStringLiteral("O'Brien \\ x");
        ScriptGlobalStrings[2] = query;
        QString script = QStringLiteral("PRINT select(getglobal$(2))\nPRINT setselect(\"%1\", getglobal$(1))").arg(field);
        // Only after a write is the field read back, to show that the open query holds the new
        // value.
        if (answer == "-1")
            script += QStringLiteral("\nPRINT getselect$(\"%1\")").arg(field);   // the query holds the new value
        QStringList expected{QStringLiteral("1"), answer};
        if (answer == "-1")
            expected << stored;
        QCOMPARE(run(script), expected);
        // Exactly one row holds the expected serial: the new value if written, C-3 if not.
        QCOMPARE(connection().scalar(QStringLiteral("SELECT count(*) FROM gagemaster WHERE gagesn = ?"), {stored}).toInt(), 1);
        // Still five rows, so the write neither added a row nor touched any other.
        QCOMPARE(connection().scalar(QStringLiteral("SELECT count(*) FROM gagemaster")).toInt(), 5);
        QVERIFY(messages().isEmpty());
    }

    // A column that merely ends in "id" is no key: writing by it would change every test point of the gage.
    void notByAnotherIdColumn()
    {
        // Two test points for the same gage share one gage_id. Writing by that column would change
        // both.
        const QVariant gage = connection().scalar(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'A-1'"));
        for (const char *point : {"Zero", "Span"})
            connection().exec(QStringLiteral("INSERT INTO testpoints (gage_id, test_point) VALUES (?, ?)"),
                              {gage, QString::fromLatin1(point)});
        ScriptGlobalStrings[1] = QStringLiteral("SELECT gage_id, test_point FROM testpoints WHERE gage_id = %1")
                                     .arg(gage.toString());
        // select finds the two points, and setselect refuses with 0.
        QCOMPARE(run("PRINT select(getglobal$(1))\nPRINT setselect(\"test_point\", \"x\")"), QStringList({"2", "0"}));
        QCOMPARE(connection().scalar(QStringLiteral("SELECT count(*) FROM testpoints WHERE test_point = 'x'")).toInt(), 0);
        // init does not empty testpoints, so the case removes its own rows.
        connection().exec(QStringLiteral("DELETE FROM testpoints"));
    }

    // A value with a quote and a backslash is found again by a script's own query text and read back as typed.
    void readBackQuoted()
    {
        // The value goes in bound, so its quote and backslash are stored as typed.
        connection().exec(QStringLiteral("UPDATE gagemaster SET GageLocation = ? WHERE gagesn = 'A-1'"),
                          {QStringLiteral("Bay 'C' \\ 3")});
        QCOMPARE(run("PRINT select(\"SELECT gagesn, GageLocation FROM gagemaster WHERE gagesn = 'A-1'\")\n"
                     "PRINT getselect$(\"GageLocation\")"),
                 QStringList({"1", "Bay 'C' \\ 3"}));
    }
};

QTEST_MAIN(TestScriptQuery)
#include "tst_scripthost_query.moc"
