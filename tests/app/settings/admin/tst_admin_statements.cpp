// The statements of "Add Field" and "Delete Field" on every back end: the column type of each of the seven type
// radios, the statement texts, the checks of a typed name, and the columns that may not be dropped.
#include "app/data/DatabaseAdmin.h"
#include "app/data/SqlDialect.h"

#include <QtTest>

using namespace DatabaseAdmin;
using SqlDialect::AddedFieldType;

// Registers Backend with Qt's meta-type system, which QTest::addColumn<Backend> and QFETCH need in
// order to store and fetch the enum through a QVariant.
Q_DECLARE_METATYPE(DatabaseAdmin::Backend)

namespace {

// Holds one back end's expectations; statements_data expands each row into 14 test rows (7 types
// times 2 tables).
struct BackendRow
{
    const char *name;
    Backend backend;
    // Passed unchanged as the column name to add_column_sql and drop_column_sql, so the expected
    // statements embed this exact quoted text.
    const char *quoted;   // "Extra" as the back end's driver quotes it (Oracle: in upper case)
    // Integer, Text(50), Memo, Date, Decimal, Boolean, Text(255): the order of SqlDialect::AddedFieldType.
    const char *types[7];
};

// Five back ends give 5 × 7 × 2 = 70 rows in statements. For example, "SQLite, Memo, gagemaster"
// expects ALTER TABLE gagemaster ADD "Extra" TEXT.
const BackendRow backendRows[] = {
    {"Access (unknown ODBC driver)", Backend::Access, "\"Extra\"",
     {"INT", "varchar(50)", "MEMO", "DATE", "DECIMAL(18,6)", "YESNO", "varchar(255)"}},
    {"SQLite", Backend::Sqlite, "\"Extra\"",
     {"INT", "varchar(50)", "TEXT", "DATETIME", "DECIMAL(18,6)", "BOOLEAN", "varchar(255)"}},
    {"MySQL/MariaDB", Backend::MySql, "`Extra`",
     {"INT", "varchar(50)", "LONGTEXT", "DATETIME", "DECIMAL(18,6)", "TINYINT(1)", "varchar(255)"}},
    {"SQL Server", Backend::SqlServer, "\"Extra\"",
     {"INT", "varchar(50)", "NVARCHAR(MAX)", "DATETIME", "DECIMAL(18,6)", "BIT", "varchar(255)"}},
    {"Oracle", Backend::Oracle, "\"EXTRA\"",
     {"NUMBER(10,0)", "NVARCHAR2(50)", "NCLOB", "DATE", "FLOAT", "NUMBER(1,0)", "NVARCHAR2(255)"}},
};

// Indexed by the same type number as BackendRow::types; it only labels the data rows and is never
// compared.
const char *const typeNames[] = {"Integer", "Text(50)", "Memo", "Date", "Decimal", "Boolean", "Text(255)"};

}  // namespace

class AdminStatementsTest : public QObject
{
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void dialects_data();
    void dialects();
    void names_data();
    void names();
    void protectedColumns_data();
    void protectedColumns();
};

// The DDL table: every type radio on every back end, added to either table, and the drop of that column.
void AdminStatementsTest::statements_data()
{
    QTest::addColumn<Backend>("backend");
    // The type and table are kept as int and cast back with AddedFieldType(type) and
    // AdminTable(table) in statements, so the enum values must match the loop indices 0 to 6 and
    // the two table constants.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("drop");
    for (const BackendRow &row : backendRows) {
        for (int type = 0; type < 7; ++type) {
            for (int table : {int(GageTable), int(CalibrationTable)}) {
                // Only two tables exist here, so any value other than GageTable is written as
                // CalibrationHeader.
                const QString tableText = table == GageTable ? QStringLiteral("gagemaster") : QStringLiteral("CalibrationHeader");
                const QString quoted = QLatin1String(row.quoted);
                // QCOMPARE compares the strings exactly, so the expected DROP text, including its
                // two blanks after COLUMN, must match the function's output character for
                // character.
                QTest::addRow("%s, %s, %s", row.name, typeNames[type], qPrintable(tableText))
                    << row.backend << type << table << quoted << QString::fromLatin1(row.types[type])
                    << QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(tableText, quoted, QLatin1String(row.types[type]))
                    << QStringLiteral("ALTER TABLE %1 DROP COLUMN  %2").arg(tableText, quoted);
            }
        }
    }
}

void AdminStatementsTest::statements()
{
    QFETCH(Backend, backend);
    QFETCH(int, type);
    QFETCH(int, table);
    QFETCH(QString, quoted);
    QFETCH(QString, typeText);
    QFETCH(QString, add);
    QFETCH(QString, drop);
    QCOMPARE(column_type(backend, AddedFieldType(type)), typeText);
    // Feeds in column_type's own result rather than typeText, so this line checks the chain the
    // program uses; a wrong type text is already reported by the line above.
    QCOMPARE(add_column_sql(AdminTable(table), quoted, column_type(backend, AddedFieldType(type))), add);
    QCOMPARE(drop_column_sql(AdminTable(table), quoted), drop);
}

// The dialect number alone: 0 and values the program does not know are Access.
void AdminStatementsTest::dialects_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<Backend>("backend");
    // Dialect 1 has no back end of its own and, like 0 and the unknown 9, falls back to Access;
    // none of these numbers maps to SQLite.
    QTest::newRow("0") << 0 << Backend::Access;
    QTest::newRow("1 (unused)") << 1 << Backend::Access;
    QTest::newRow("2") << 2 << Backend::MySql;
    QTest::newRow("3") << 3 << Backend::SqlServer;
    QTest::newRow("4") << 4 << Backend::Oracle;
    QTest::newRow("9") << 9 << Backend::Access;
}

void AdminStatementsTest::dialects()
{
    QFETCH(int, dialect);
    QFETCH(Backend, backend);
    QCOMPARE(backend_of_dialect(dialect), backend);
}

void AdminStatementsTest::names_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    // Builds names of exactly the length limits the rows test: 64 is accepted and 65 refused on
    // MySQL and SQL Server; 30 is accepted and 31 refused on Oracle, while SQLite accepts 31.
    const QString longest64(64, QLatin1Char('a'));
    const QString longest30(30, QLatin1Char('a'));
    QTest::newRow("plain") << Backend::Sqlite << "Remark" << true;
    QTest::newRow("digits and underscore") << Backend::MySql << "Cal_Date2" << true;
    // A reserved word passes the check, since the name is quoted in the statement rather than
    // rejected.
    QTest::newRow("a keyword is quoted, not refused") << Backend::MySql << "order" << true;
    QTest::newRow("blank inside") << Backend::Sqlite << "my field" << false;
    QTest::newRow("quote") << Backend::MySql << "x`; DROP TABLE gagemaster; --" << false;
    QTest::newRow("statement text") << Backend::Sqlite << "a INT; DELETE FROM gagemaster" << false;
    QTest::newRow("bracket") << Backend::SqlServer << "a]b" << false;
    QTest::newRow("leading digit") << Backend::Sqlite << "2nd" << false;
    QTest::newRow("leading underscore") << Backend::Sqlite << "_x" << false;
    // Non-ASCII letters are accepted, whereas a leading digit or underscore, a blank, or any quote
    // character makes the name unusable.
    QTest::newRow("accented letter") << Backend::Sqlite << QStringLiteral("Gr\u00f6\u00dfe") << true;
    QTest::newRow("umlaut, MySQL") << Backend::MySql << QStringLiteral("Pr\u00fcfer") << true;
    QTest::newRow("cyrillic") << Backend::SqlServer << QStringLiteral("\u041f\u043e\u0432\u0435\u0440\u043a\u0430") << true;
    QTest::newRow("umlaut and a backtick") << Backend::MySql << QStringLiteral("Pr\u00fcfer`; DROP TABLE gagemaster") << false;
    QTest::newRow("umlaut and a blank") << Backend::Sqlite << QStringLiteral("Pr\u00fcfer Name") << false;
    QTest::newRow("64 characters") << Backend::MySql << longest64 << true;
    QTest::newRow("65 characters") << Backend::MySql << longest64 + QLatin1Char('a') << false;
    QTest::newRow("65 characters, SQL Server") << Backend::SqlServer << longest64 + QLatin1Char('a') << false;
    QTest::newRow("30 characters, Oracle") << Backend::Oracle << longest30 << true;
    QTest::newRow("31 characters, Oracle") << Backend::Oracle << longest30 + QLatin1Char('a') << false;
    QTest::newRow("31 characters, SQLite") << Backend::Sqlite << longest30 + QLatin1Char('a') << true;
}

void AdminStatementsTest::names()
{
    QFETCH(Backend, backend);
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // field_name_problem returns an empty string for a usable name and a non-empty description
    // otherwise, so emptiness alone decides the result.
    QCOMPARE(field_name_problem(backend, name).isEmpty(), usable);
}

void AdminStatementsTest::protectedColumns_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    // The same column in different letter cases ("Gage_ID", "gage_id", "GAGESN") is protected each
    // time, so the match ignores case.
    for (const char *name : {"Gage_ID", "gage_id", "GAGESN", "Frequency", "active", "CheckedOut", "duedate"})
        QTest::addRow("gage %s", name) << int(GageTable) << QString::fromLatin1(name) << true;
    for (const char *name : {"Calibration_ID", "gage_id", "CALIBRATIONDATE"})
        QTest::addRow("calibration %s", name) << int(CalibrationTable) << QString::fromLatin1(name) << true;
    // "checkedoutdate" is not protected although it begins with "CheckedOut", so names are matched
    // whole, not by prefix.
    QTest::newRow("gage checkedoutdate") << int(GageTable) << "checkedoutdate" << false;
    QTest::newRow("gage calibration_id") << int(GageTable) << "calibration_id" << false;
    QTest::newRow("calibration NumUses") << int(CalibrationTable) << "NumUses" << false;
    // duedate is protected in the gage table but not in the calibration table, so protection
    // depends on the table as well as the name.
    QTest::newRow("calibration duedate") << int(CalibrationTable) << "duedate" << false;
}

void AdminStatementsTest::protectedColumns()
{
    QFETCH(int, table);
    QFETCH(QString, name);
    QFETCH(bool, kept);
    QCOMPARE(is_protected_column(AdminTable(table), name), kept);
}

// Runs the tests under a QCoreApplication, since none of the functions tested here needs widgets.
QTEST_GUILESS_MAIN(AdminStatementsTest)
#include "tst_admin_statements.moc"
