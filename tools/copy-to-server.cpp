// copy-to-server <file DSN> <register> <schema.sql>
//
// Puts a gage register (an SQLite file) on an empty MariaDB/MySQL database behind an ODBC file DSN: makes the tables
// of the schema there in the server's dialect (SchemaScript), adds the columns the administrator added to the
// register, copies every row with its key in one transaction, sets each table's auto-increment counter past the
// highest key the register ever gave, and prints the rows per table in the register and on the server. Run by
// tools/make-database --server, which also gives it a fresh register holding only the first administrator.
//
// It uses the program's own DSN reading and connection, so the server is reached exactly as the program reaches
// it. Nothing is changed on a database that already holds any of the tables. The tables are made and filled under
// staging names (tarnwick_copy_gagemaster...) and take their own names together, in one RENAME TABLE at the end, so a
// copy stopped at any moment (the tool killed, the server stopped) leaves none of the register's tables on the
// server: a failure drops the staging tables again, and the next run says so and drops those a killed copy left. One
// copy at a time per database: a server lock, which ends with the connection. The DSN's password is never printed:
// every message passes through OdbcDsn::maskPasswords.
// Values are always bound; table and column names come from the schema and the register's catalogue, checked to
// be plain names and quoted.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcDsn.h"
#include "platform/db/SchemaScript.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageLogContext>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

struct Refusal
{
    QString message;
};

struct SourceTable
{
    SchemaScript::Table schema;   // as the schema makes it
    QStringList columns;          // the register's columns, in its order
    QStringList addedColumns;     // those the schema lacks (added by the administrator)
    QStringList addedTypes;       // their server types
};

QString dsnPath;

const QString stagingPrefix = QStringLiteral("tarnwick_copy_");

// The name a table is made and filled under until the copy is complete.
QString stagingName(const QString &table)
{
    return stagingPrefix + table.toLower();
}

void say(FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", qPrintable(OdbcDsn::maskPasswords(text, dsnPath)));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfName(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (sameName(names.at(i), name))
            return i;
    return -1;
}

QStringList column(Connection &c, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    QSqlQuery q = c.select(sql, values);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The file DSN: it exists, has connection keys and names a MariaDB or MySQL driver.
void checkDsn(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw Refusal{QStringLiteral("The file DSN %1 does not exist.").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Refusal{QStringLiteral("The file DSN %1 cannot be read: %2").arg(path, file.errorString())};
    if (IniFile(path).keys(QStringLiteral("ODBC")).isEmpty())
        throw Refusal{QStringLiteral("%1 is not a file DSN: it has no [ODBC] section with connection keys.").arg(path)};
    const QString driver = OdbcDsn::driverOfFile(path);
    if (driver.isEmpty())
        throw Refusal{QStringLiteral("The file DSN %1 names no ODBC driver (DRIVER=, or DSN= of a listed data "
                                     "source).").arg(path)};
    if (Connection::dialectFromDriver(driver, -1) != Connection::MySql)
        throw Refusal{QStringLiteral("The driver of %1, \"%2\", is not a MariaDB or MySQL driver; only those servers "
                                     "are made here.").arg(path, driver)};
}

// The register's tables as the schema knows them, with the columns the administrator added. Refuses a register
// with tables the schema does not know, or added columns whose type has no server form.
QList<SourceTable> readRegister(Connection &source, const QString &path, const QList<SchemaScript::Table> &schema)
{
    if (!source.hasTable(QStringLiteral("gagemaster")))
        throw Refusal{QStringLiteral("%1 is not a gage register: it has no table gagemaster.").arg(path)};
    const QStringList names =
        column(source, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList unknown, untyped;
    QList<SourceTable> tables;
    for (const SchemaScript::Table &table : schema) {
        const qsizetype at = indexOfName(names, table.name);
        if (at < 0)
            continue;   // the server gets the table all the same, empty
        SourceTable t{table, {}, {}, {}};
        QSqlQuery info = source.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {names.at(at)});
        while (info.next()) {
            const QString name = info.value(0).toString();
            const QString declared = info.value(1).toString();
            if (!Connection::isValidIdentifier(name)) {
                untyped << QStringLiteral("%1.%2 (not a plain name)").arg(table.name, name);
                continue;
            }
            t.columns << name;
            if (indexOfName(table.columns, name) >= 0)
                continue;
            QString why;
            const QString type = SchemaScript::mySqlColumnType(declared, &why);
            if (type.isEmpty())
                untyped << QStringLiteral("%1.%2 (%3)").arg(table.name, name, why);
            t.addedColumns << name;
            t.addedTypes << type;
        }
        tables << t;
    }
    for (const QString &name : names) {
        bool known = false;
        for (const SchemaScript::Table &table : schema)
            known = known || sameName(table.name, name);
        if (!known)
            unknown << name;
    }
    if (!unknown.isEmpty())
        throw Refusal{QStringLiteral("%1 holds tables a gage register does not: %2. They would not be copied, so "
                                     "nothing is copied.").arg(path, unknown.join(QStringLiteral(", ")))};
    if (!untyped.isEmpty())
        throw Refusal{QStringLiteral("%1 has added columns that cannot be made on the server: %2. Nothing is copied.")
                          .arg(path, untyped.join(QStringLiteral(", ")))};
    return tables;
}

// How long a run waits for the lock of another copy: the server lets go of the lock of a copy that was killed only
// once it has undone that copy's work, a moment after the kill.
constexpr int LockWaitSeconds = 10;

// The server database: named by the DSN, storing texts as utf8mb4 and comparing them without regard to case,
// holding none of the tables, no other copy running into it (its lock is held from here on). Returns its name.
QString checkServer(Connection &server, const QList<SchemaScript::Table> &schema)
{
    const QVariant database = server.scalar(QStringLiteral("SELECT DATABASE()"));
    if (database.isNull() || database.toString().isEmpty())
        throw Refusal{QStringLiteral("The file DSN %1 names no database (DATABASE=).").arg(dsnPath)};
    const QString lock = QStringLiteral("tarnwick copy %1").arg(database.toString().left(48));
    if (server.scalar(QStringLiteral("SELECT GET_LOCK(?, ?)"), {lock, LockWaitSeconds}).toInt() != 1)
        throw Refusal{QStringLiteral("Another copy into the database %1 is running; try again when it has ended.")
                          .arg(database.toString())};
    QSqlQuery schemata = server.select(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                                                      "information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"),
                                       {database});
    const bool found = schemata.next();
    const QString characterSet = found ? schemata.value(0).toString() : QString();
    const QString collation = found ? schemata.value(1).toString() : QString();
    // Any other set fails on the first text a user types that it cannot hold ("Ω" in latin1), long after the move.
    if (characterSet.compare(QLatin1String("utf8mb4"), Qt::CaseInsensitive) != 0)
        throw Refusal{QStringLiteral("The database %1 stores texts in the character set %2, which cannot hold every "
                                     "character a user may type; the program expects utf8mb4. Create it with "
                                     "CHARACTER SET utf8mb4, or change it with ALTER DATABASE %1 CHARACTER SET "
                                     "utf8mb4 while it is empty.").arg(database.toString(), characterSet)};
    if (!SchemaScript::caseInsensitiveCollation(collation))
        throw Refusal{QStringLiteral("The database %1 compares texts by their case (collation %2); the program "
                                     "expects texts compared without regard to case. Create it with CHARACTER SET "
                                     "utf8mb4, whose default collation ignores case.").arg(database.toString(),
                                                                                            collation)};
    // The program names a table in more than one spelling (calibrationheader, CalibrationHeader).
    if (server.scalar(QStringLiteral("SELECT @@lower_case_table_names")).toInt() < 1)
        throw Refusal{QStringLiteral("The server tells table names apart by their case (lower_case_table_names=0); "
                                     "the program names its tables without regard to case. Set "
                                     "lower_case_table_names=1 in the server's configuration first.")};
    const QStringList present = column(server, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                              "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                                       {database});
    QStringList held;
    for (const SchemaScript::Table &table : schema)
        if (indexOfName(present, table.name) >= 0)
            held << table.name;
    if (!held.isEmpty())
        throw Refusal{QStringLiteral("The database %1 already holds the tables %2; it is left as it is. The tables "
                                     "are made only in an empty database.").arg(database.toString(),
                                                                                held.join(QStringLiteral(", ")))};
    return database.toString();
}

// The staging tables of a copy that did not finish (the tool killed, the server stopped): said, then dropped. Only
// this tool makes them, and the lock held shows that no copy is using them.
void removeLeftovers(Connection &server, const QString &database, const QList<SchemaScript::Table> &schema)
{
    const QStringList present = column(server, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                              "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                                       {database});
    QStringList left;
    for (const SchemaScript::Table &table : schema) {
        const qsizetype at = indexOfName(present, stagingName(table.name));
        if (at >= 0)
            left << present.at(at);
    }
    if (left.isEmpty())
        return;
    say(stdout, QStringLiteral("The database %1 holds the tables %2, left by a copy that did not finish; they are "
                               "dropped first.").arg(database, left.join(QStringLiteral(", "))));
    std::fflush(stdout);
    for (const QString &table : left)
        server.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(server.quoteIdentifier(table)));
}

QString firstWord(const QString &statement)
{
    return statement.section(QLatin1Char(' '), 0, 0).toUpper();
}

class Copy
{
public:
    Copy(Connection &source, Connection &server) : source_(source), server_(server) {}

    // Makes the tables, their indexes and the added columns under the staging names; remembers what it made so
    // that undo() can drop it.
    void makeTables(const QString &schemaText, const QList<SourceTable> &tables)
    {
        static const QRegularExpression target(
            QStringLiteral("^(CREATE\\s+(TABLE|(?:UNIQUE\\s+)?INDEX\\s+\\S+\\s+ON)\\s+)`?([A-Za-z][A-Za-z0-9_]*)`?"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : SchemaScript::statements(schemaText, SchemaScript::Target::MySql)) {
            if (firstWord(statement) != QLatin1String("CREATE"))
                continue;   // the schema's own rows come with the register's rows
            const QRegularExpressionMatch m = target.match(statement);
            if (!m.hasMatch())
                throw DbError(QStringLiteral("The schema's statement \"%1\" names no table to make.")
                                  .arg(statement.left(60)));
            const QString staged = stagingName(m.captured(3));
            if (m.captured(2).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0) {
                made_ << staged;   // before it is made: a statement that fails after the server made it
                names_ << m.captured(3);
            }
            server_.exec(m.captured(1) + server_.quoteIdentifier(staged) + statement.mid(m.capturedEnd(0)));
        }
        for (const SourceTable &t : tables)
            for (int i = 0; i < t.addedColumns.size(); ++i)
                server_.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                                 .arg(server_.quoteIdentifier(stagingName(t.schema.name)),
                                      server_.quoteIdentifier(t.addedColumns.at(i)), t.addedTypes.at(i)));
    }

    // Every row of every table, keys included, in one transaction.
    void copyRows(const QList<SourceTable> &tables)
    {
        // A key 0 stays 0 instead of asking for the next number.
        server_.exec(QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                                    "'NO_AUTO_VALUE_ON_ZERO')"));
        server_.beginTransaction();
        try {
            for (const SourceTable &t : tables)
                copyTable(t);
            server_.commit();
        } catch (...) {
            server_.rollback();
            throw;
        }
    }

    // Each auto-increment counter past the highest key the register has given (its sqlite_sequence remembers keys
    // of rows deleted since, which are never given again).
    void setCounters(const QList<SourceTable> &tables)
    {
        const bool sequence = source_.hasTable(QStringLiteral("sqlite_sequence"));
        for (const SourceTable &t : tables) {
            if (t.schema.autoKey.isEmpty())
                continue;
            qint64 highest = source_.scalar(QStringLiteral("SELECT MAX(%1) FROM %2")
                                                .arg(source_.quoteIdentifier(t.schema.autoKey),
                                                     source_.quoteIdentifier(t.schema.name))).toLongLong();
            if (sequence)
                highest = qMax(highest, source_.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE "
                                                                      "name = ? COLLATE NOCASE"),
                                                       {t.schema.name}).toLongLong());
            server_.exec(QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2")
                             .arg(server_.quoteIdentifier(stagingName(t.schema.name))).arg(highest + 1));
        }
    }

    // Every table takes its own name, all in one statement: the server shows the whole register or none of it.
    void publish()
    {
        QStringList pairs;
        for (int i = 0; i < made_.size(); ++i)
            pairs << QStringLiteral("%1 TO %2").arg(server_.quoteIdentifier(made_.at(i)),
                                                    server_.quoteIdentifier(names_.at(i)));
        server_.exec(QStringLiteral("RENAME TABLE ") + pairs.join(QStringLiteral(", ")));
        made_.clear();
        names_.clear();
    }

    // Drops the staging tables this run made; those it cannot drop (the server gone) the next run drops.
    void undo()
    {
        for (const QString &table : made_) {
            try {
                server_.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(server_.quoteIdentifier(table)));
            } catch (const DbError &e) {
                say(stderr, QStringLiteral("make-database: the table %1 could not be dropped (%2); the next copy "
                                           "drops it.").arg(table, e.message()));
            }
        }
        made_.clear();
        names_.clear();
    }

private:
    void copyTable(const SourceTable &t)
    {
        QStringList sourceNames, serverNames, marks;
        for (const QString &name : t.columns) {
            sourceNames << source_.quoteIdentifier(name);
            serverNames << server_.quoteIdentifier(name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(server_.quoteIdentifier(stagingName(t.schema.name)),
                                        serverNames.join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        QSqlQuery rows = source_.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                            .arg(sourceNames.join(QStringLiteral(", ")),
                                                 source_.quoteIdentifier(t.schema.name)));
        qint64 n = 0;
        while (rows.next()) {
            QVariantList values;
            for (int i = 0; i < t.columns.size(); ++i)
                values << rows.value(i);
            ++n;
            try {
                server_.exec(insert, values);
            } catch (const DbError &e) {
                const qsizetype key = t.schema.autoKey.isEmpty() ? -1 : indexOfName(t.columns, t.schema.autoKey);
                const QString which = key < 0 ? QStringLiteral("Row %1").arg(n)
                                              : QStringLiteral("The row with %1 %2").arg(t.columns.at(key),
                                                                                         values.at(key).toString());
                throw DbError(QStringLiteral("%1 of %2 could not be copied: %3").arg(which, t.schema.name,
                                                                                   e.message()));
            }
        }
    }

    Connection &source_;
    Connection &server_;
    QStringList made_;    // staging names
    QStringList names_;   // the tables' own names, in the same order
};

// Prints the rows per table in the register and on the server; false when any count differs.
bool compareCounts(Connection &source, Connection &server, const QList<SchemaScript::Table> &schema,
                   const QList<SourceTable> &tables)
{
    bool same = true;
    std::printf("%-20s %10s %10s\n", "table", "register", "server");
    for (const SchemaScript::Table &table : schema) {
        bool inSource = false;
        for (const SourceTable &t : tables)
            inSource = inSource || sameName(t.schema.name, table.name);
        const QString from = QStringLiteral("SELECT COUNT(*) FROM %1");
        const qint64 a = inSource ? source.scalar(from.arg(source.quoteIdentifier(table.name))).toLongLong() : 0;
        const qint64 b = server.scalar(from.arg(server.quoteIdentifier(table.name))).toLongLong();
        std::printf("%-20s %10lld %10lld%s\n", qPrintable(table.name), a, b, a == b ? "" : "   differ");
        same = same && a == b;
    }
    std::fflush(stdout);
    return same;
}

int run(const QString &source, const QString &schemaPath)
{
    checkDsn(dsnPath);
    QFile schemaFile(schemaPath);
    if (!schemaFile.open(QIODevice::ReadOnly))
        throw Refusal{QStringLiteral("The schema %1 cannot be read: %2").arg(schemaPath, schemaFile.errorString())};
    const QString schemaText = QString::fromUtf8(schemaFile.readAll());
    const QList<SchemaScript::Table> schema = SchemaScript::tables(schemaText);

    Connection from;
    QString error;
    const QFileInfo sourceInfo(source);
    if (sourceInfo.isDir())
        throw Refusal{QStringLiteral("The register %1 is a folder; name the register's database file in it "
                                     "(gages.mdb).").arg(source)};
    if (!sourceInfo.exists())
        throw Refusal{QStringLiteral("The register %1 does not exist.").arg(source)};
    if (!from.openSqliteFile(source, &error))
        throw Refusal{QStringLiteral("%1 is not a gage register: %2").arg(source, error)};
    const QList<SourceTable> tables = readRegister(from, source, schema);

    Connection server;
    if (!server.openDsnFile(dsnPath, &error))
        throw Refusal{QStringLiteral("Cannot connect to the database server of %1: %2").arg(dsnPath, error)};
    const QString database = checkServer(server, schema);
    removeLeftovers(server, database, schema);

    Copy copy(from, server);
    try {
        copy.makeTables(schemaText, tables);
        copy.copyRows(tables);
        copy.setCounters(tables);
        copy.publish();
    } catch (const DbError &e) {
        copy.undo();
        throw Refusal{QStringLiteral("Copying to the server failed; the tables made are dropped again. %1")
                          .arg(e.message())};
    }
    if (!compareCounts(from, server, schema, tables)) {
        say(stderr, QStringLiteral("make-database: the rows on the server differ from the register's (above); the "
                                   "server's tables are left for a look."));
        return 1;
    }
    return 0;
}

// Qt's own warnings repeat driver errors this tool reports itself, in words; the rest still reach standard error,
// with any password masked.
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        say(stderr, text);
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(qtMessage);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: copy-to-server <file DSN> <register> <schema.sql>\n");
        return 2;
    }
    dsnPath = args.at(1);
    try {
        return run(args.at(2), args.at(3));
    } catch (const Refusal &r) {
        say(stderr, QStringLiteral("make-database: ") + r.message);
    } catch (const DbError &e) {
        say(stderr, QStringLiteral("make-database: ") + e.message());
    }
    return 1;
}
