// The schema's statements for MariaDB/MySQL: column types as the database administration maps them, quoting of
// names, and the schema text read with its quotes and comments (no server needed).
#include "platform/db/DbError.h"
#include "platform/db/SchemaScript.h"

#include <QtTest>

// Each data row feeds one pure call on SchemaScript and compares its result or its DbError, so no
// database is opened.
class SchemaScriptTest : public QObject
{
    Q_OBJECT
private slots:
    void columnType_data();
    void columnType();
    void translation_data();
    void translation();
    void refused_data();
    void refused();
    void tablesOfTheSchema();
};

void SchemaScriptTest::columnType_data()
{
    QTest::addColumn<QString>("declared");
    // A refused type returns an empty string, and columnType expects a reason in its place.
    QTest::addColumn<QString>("server");   // "" when refused
    QTest::newRow("memo") << "MEMO" << "LONGTEXT";
    QTest::newRow("text") << "TEXT" << "LONGTEXT";
    // The match ignores case: "boolean" maps just as YESNO does.
    QTest::newRow("yes/no") << "YESNO" << "TINYINT(1)";
    QTest::newRow("boolean") << "boolean" << "TINYINT(1)";
    QTest::newRow("integer") << "INT" << "INT";
    // A type that carries its length is passed through in its original spelling and case.
    QTest::newRow("text 50 kept as written") << "varchar(50)" << "varchar(50)";
    QTest::newRow("decimal") << "DECIMAL(18,6)" << "DECIMAL(18,6)";
    QTest::newRow("date") << "DATE" << "DATE";
    QTest::newRow("date and time") << "DATETIME" << "DATETIME";
    QTest::newRow("real") << "REAL" << "DOUBLE";
    // The N of national text is dropped and the length kept.
    QTest::newRow("national text") << "NVARCHAR(80)" << "VARCHAR(80)";
    // The refused rows cover a type with no server form, no type at all, a missing length,
    // trailing text, quotes, and a scale of 6 above a precision of 4.
    QTest::newRow("blob") << "BLOB" << "";
    QTest::newRow("no type") << "" << "";
    QTest::newRow("text without a length") << "VARCHAR" << "";
    QTest::newRow("statement after the type") << "INT; DROP TABLE users" << "";
    QTest::newRow("quoted") << "'INT'" << "";
    QTest::newRow("decimal scale over precision") << "DECIMAL(4,6)" << "";
}

void SchemaScriptTest::columnType()
{
    QFETCH(QString, declared);
    QFETCH(QString, server);
    QString why;
    QCOMPARE(SchemaScript::mySqlColumnType(declared, &why), server);
    // A reason must be given exactly when the type is refused, and never for an accepted one.
    QCOMPARE(why.isEmpty(), !server.isEmpty());
}

void SchemaScriptTest::translation_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QStringList>("statements");
    // Traced: AUTOINCREMENT becomes AUTO_INCREMENT, COLLATE NOCASE is dropped, MEMO and BOOLEAN
    // are mapped, line breaks collapse to single spaces, the final semicolon goes, and
    // ENGINE=InnoDB is appended.
    QTest::newRow("key, memo, boolean, texts without case")
        << "CREATE TABLE t (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  name VARCHAR(50) COLLATE NOCASE UNIQUE,\n"
           "  note MEMO COLLATE NOCASE,\n  active BOOLEAN DEFAULT -1\n);"
        << QStringList{"CREATE TABLE t (id INTEGER PRIMARY KEY AUTO_INCREMENT, name VARCHAR(50) UNIQUE, note LONGTEXT, "
                       "active TINYINT(1) DEFAULT -1) ENGINE=InnoDB"};
    // Double-quoted names become backquoted in every statement, and the space before a column list
    // is removed, as in c(.
    QTest::newRow("reserved name quoted everywhere")
        << "CREATE TABLE c (id INTEGER, \"order\" INTEGER); INSERT INTO c (\"order\") VALUES (1);"
        << QStringList{"CREATE TABLE c (id INTEGER, `order` INTEGER) ENGINE=InnoDB",
                       "INSERT INTO c(`order`) VALUES (1)"};
    // The comment line is dropped whole, while the semicolon, doubled quote and dashes inside
    // string literals stay as written and do not split the statement.
    QTest::newRow("texts keep their semicolons, quotes and dashes")
        << "-- a comment; with a semicolon\nINSERT INTO p (a) VALUES ('x;y'), ('it''s -- no comment');"
        << QStringList{"INSERT INTO p(a) VALUES ('x;y'), ('it''s -- no comment')"};
    // An index gets no ENGINE clause; only CREATE TABLE does.
    QTest::newRow("index") << "CREATE INDEX t_a ON t (a);" << QStringList{"CREATE INDEX t_a ON t(a)"};
}

void SchemaScriptTest::translation()
{
    QFETCH(QString, schema);
    QFETCH(QStringList, statements);
    QCOMPARE(SchemaScript::statements(schema, SchemaScript::Target::MySql), statements);
}

void SchemaScriptTest::refused_data()
{
    QTest::addColumn<QString>("schema");
    QTest::newRow("name that is not plain") << "CREATE TABLE t (\"a b\" INTEGER);";
    QTest::newRow("unknown type") << "CREATE TABLE t (a BLOB);";
    QTest::newRow("other collation") << "CREATE TABLE t (a VARCHAR(5) COLLATE BINARY);";
    // An unclosed quote or parenthesis must raise an error rather than return a partial list.
    QTest::newRow("open quote") << "INSERT INTO t (a) VALUES ('x);";
    QTest::newRow("open parenthesis") << "CREATE TABLE t (a INTEGER;";
}

void SchemaScriptTest::refused()
{
    QFETCH(QString, schema);
    QVERIFY_THROWS_EXCEPTION(DbError, SchemaScript::statements(schema, SchemaScript::Target::MySql));
}

void SchemaScriptTest::tablesOfTheSchema()
{
    // TARNWICK_SOURCE_DIR points at the source tree, so the test reads the real schema file.
    QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/data/schema.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<SchemaScript::Table> tables = SchemaScript::tables(QString::fromUtf8(file.readAll()));
    QStringList names;
    for (const SchemaScript::Table &t : tables)
        names << t.name;
    // The table names come back in the order the file declares them, twelve in all.
    QCOMPARE(names, (QStringList{"gagemaster", "calibrationheader", "testpoints", "testpointresults", "gagecolumns",
                                 "calibrationcolumns", "users", "useraccess", "groups", "groupaccess", "groupmembers",
                                 "permissions"}));
    // gagemaster's auto-increment key column is named in autoKey.
    QCOMPARE(tables.at(0).autoKey, QStringLiteral("gage_id"));
    QVERIFY(tables.at(0).columns.contains(QStringLiteral("UsesSinceCalibration")));
    // The second column of gagecolumns is the reserved word order, so it must be listed without
    // its quotes.
    QCOMPARE(tables.at(4).columns.at(1), QStringLiteral("order"));
    // Every statement of the real schema has a server form.
    QVERIFY(!SchemaScript::fileStatements(file.fileName(), SchemaScript::Target::MySql).isEmpty());
}

QTEST_MAIN(SchemaScriptTest)
#include "tst_schemascript.moc"
