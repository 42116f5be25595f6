#include "platform/db/Connection.h"

#include "platform/db/AccessSql.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/OdbcDsn.h"
#include "platform/db/OdbcTextResult.h"
#include "platform/db/RowCursor.h"
#include "platform/ini/ReadFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <utility>
#include <optional>

namespace {

std::atomic<int> connectionCounter{0};

bool isJetFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// Why the first read of a file that SQLite opened failed, in words for the user.
QString unreadableReason(const QString &file, sqlite3 *db, const QString &driverText)
{
    switch (db ? sqlite3_errcode(db) & 0xff : SQLITE_ERROR) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database file %1 is locked by another program. Try again when that program has "
                              "finished with it.").arg(file);
    case SQLITE_NOTADB:
        return QStringLiteral("%1 is not a database file.").arg(file);
    default:
        return QStringLiteral("%1 could not be read as a database: %2").arg(file, driverText);
    }
}

bool isDml(const QString &sql)
{
    static const QRegularExpression firstWord(QStringLiteral("^\\s*(\\w+)"));
    const QString word = firstWord.match(sql).captured(1).toUpper();
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")
        || word == QLatin1String("REPLACE") || word == QLatin1String("MERGE");
}

// A file opened for reading and writing, never created (SQLite falls back to reading a file it may not write).
QString sqliteUri(const QString &file)
{
    return QStringLiteral("file:%1?mode=rw")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/")));
}

QString driverKeyOf(const QString &connectionString)
{
    static const QRegularExpression driverKey(QStringLiteral("(?:^|;)\\s*DRIVER\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString value = driverKey.match(connectionString).captured(1).trimmed();
    if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        value = value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

struct Connection::Data
{
    QString name;
    Kind kind = SqliteFile;
    int dialect = Access;
    QString driverName;
    QString connectionText;
    QString dsnPath;   // for masking passwords in driver messages
    bool readOnly = false;
    QHash<QString, QSqlRecord> columnCache;
    std::unique_ptr<SharedRead> sharedRead;   // the last whole table read (RowCursor.h)
    int sharedReadScopes = 0;                 // SharedReads alive
    std::optional<bool> exactTexts;           // MariaDB: texts are read as UTF-8 (OdbcTextResult.h)
    bool lost = false;                        // the server connection was lost and is not open again yet
    quint64 generation = 0;                   // see generation()
    std::function<void()> reopened;
    std::shared_ptr<OpenReads> openReads = std::make_shared<OpenReads>();   // SQLite reads with rows left (RowCursor)
};

// The settings keep a file name as given ("gages.mdb"); on a case-sensitive file system the file may be spelt
// otherwise.
QString Connection::findFileWithoutCase(const QString &path)
{
    QFileInfo info(path);
    if (path.isEmpty() || info.exists())
        return path;
    const QDir dir = info.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return path;
}

Connection::Connection() : d(new Data)
{
    d->name = QStringLiteral("tarnwick-%1").arg(++connectionCounter);
    d->openReads->drain = [this] { writeKeptForReads(); };
}

Connection::~Connection()
{
    close();
    delete d;
}

bool Connection::openWith(const QString &driver, const QString &databaseName, const QString &options, QString *error)
{
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, d->name);
        db.setDatabaseName(databaseName);
        db.setConnectOptions(options);
        if (db.open())
            return true;
        // The database's or the driver manager's own words; Qt's note after them ("QODBC: Unable to connect") says
        // nothing more.
        if (error) {
            const QString text = db_error_text::driverText(db.lastError());
            *error = OdbcDsn::maskPasswords(text.isEmpty() ? QStringLiteral("The connection could not be opened.") : text,
                                            d->dsnPath);
        }
    }
    QSqlDatabase::removeDatabase(d->name);
    return false;
}

bool Connection::openSqliteFile(const QString &path, QString *error)
{
    const QString file = findFileWithoutCase(path);
    d->kind = SqliteFile;
    d->dialect = Access;
    d->driverName.clear();
    d->dsnPath.clear();
    d->connectionText = file;
    auto fail = [&](const QString &message) {
        close();
        if (error)
            *error = message;
        return false;
    };
    d->readOnly = false;
    if (QFileInfo(file).isDir())
        return fail(QStringLiteral("%1 is a folder, not a database file.").arg(file));
    if (const QString kind = readfile::special_kind(file); !kind.isEmpty())
        return fail(QStringLiteral("%1 is %2, not a database file.").arg(file, kind));
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(file));
    if (isJetFile(file))
        return fail(QStringLiteral("%1 is an Access (Jet) database file. Convert it to an SQLite database "
                                   "to use it with this program.").arg(file));
    const QString uri = sqliteUri(file);
    if (!openWith(QStringLiteral("QSQLITE"), uri, QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"), error))
        return false;
    // SQLite opens an empty or foreign file without complaint; only reading it tells.
    try {
        if (scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() == 0)
            return fail(QStringLiteral("%1 holds no tables.").arg(file));
    } catch (const DbError &e) {
        // The reason first: the handle's database must be let go before fail() closes the connection.
        const QString reason = unreadableReason(file, sqliteHandle(database()), e.message());
        return fail(reason);
    }
    // SQLite falls back to reading a file it may not write; a folder it may not write keeps it from writing too.
    sqlite3 *db = sqliteHandle(database());
    d->readOnly = (db && sqlite3_db_readonly(db, "main") == 1) || !QFileInfo(QFileInfo(file).absolutePath()).isWritable();
    prepareSqlite();
    return true;
}

void Connection::prepareSqlite()
{
    if (sqlite3 *db = sqliteHandle(database()))
        AccessSql::registerFunctions(db);
}

bool Connection::isReadOnly() const
{
    return d->readOnly && isOpen();
}

DbError Connection::errorOf(const QSqlError &error) const
{
    using db_error_text::Backend;
    return db_error_text::fromSqlError(isSqlite() ? Backend::Sqlite : Backend::Server, error,
                                       d->kind == SqliteFile ? d->connectionText : QString());
}

QString Connection::errorMessage(const QSqlError &error) const
{
    return errorOf(error).message();
}

// A failed statement: a lost connection is opened again at once when the server is back (then Reopened is raised),
// else it stays lost and the error says so.
void Connection::fail(const QSqlError &error)
{
    const DbError e = errorOf(error);
    if (e.cause() != DbError::Cause::LostConnection || d->kind != Odbc)
        throw e;
    d->lost = true;
    try {
        reopenLost();
    } catch (const DbError &again) {
        if (again.cause() == DbError::Cause::Reopened)
            throw;
    }
    throw e;
}

void Connection::setReopenedHandler(const std::function<void()> &reopened) { d->reopened = reopened; }
bool Connection::isLost() const { return d->lost; }
quint64 Connection::generation() const { return d->generation; }

void Connection::reopenLost()
{
    if (!d->lost)
        return;
    d->columnCache.clear();
    d->sharedRead.reset();
    d->exactTexts.reset();
    QSqlDatabase db = database();
    db.close();
    ++d->generation;
    if (!db.open())
        throw DbError(DbError::Cause::LostConnection,
                      QStringLiteral("the connection to the database server was lost and could not be opened again"),
                      OdbcDsn::maskPasswords(db_error_text::driverText(db.lastError()), d->dsnPath));
    d->lost = false;
    if (d->reopened)
        d->reopened();
    throw DbError(QString(), DbError::Cause::Reopened);
}

bool Connection::openDsnFile(const QString &dsnPath, QString *error)
{
    d->dsnPath = dsnPath;
    const QString driver = OdbcDsn::driverOfFile(dsnPath);
    const bool ok = openOdbc(OdbcDsn::connectionString(dsnPath), error);
    d->dsnPath = dsnPath;
    d->connectionText = QStringLiteral("FILE NAME=") + dsnPath;
    d->driverName = driver;
    d->dialect = dialectFromDriver(driver, Access);
    return ok;
}

bool Connection::openOdbc(const QString &connectionString, QString *error)
{
    d->kind = Odbc;
    d->driverName = driverKeyOf(connectionString);
    d->dialect = dialectFromDriver(d->driverName, Access);
    d->connectionText = QStringLiteral("ODBC");
    return openWith(QStringLiteral("QODBC"), connectionString, QString(), error);
}

std::unique_ptr<SharedRead> &Connection::sharedRead() { return d->sharedRead; }
const std::shared_ptr<OpenReads> &Connection::openReads() { return d->openReads; }
int &Connection::sharedReadScopes() { return d->sharedReadScopes; }

void Connection::close()
{
    if (!d->openReads->afterReads.empty() && isOpen())
        writeKeptForReads();
    ++d->generation;
    d->lost = false;
    d->columnCache.clear();
    d->sharedRead.reset();
    d->exactTexts.reset();
    if (!QSqlDatabase::contains(d->name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(d->name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(d->name);
}

bool Connection::isOpen() const
{
    return d->lost || (QSqlDatabase::contains(d->name) && QSqlDatabase::database(d->name, false).isOpen());
}

Connection::Kind Connection::kind() const { return d->kind; }
int Connection::dialect() const { return d->dialect; }
void Connection::setDialect(int dialect) { d->dialect = dialect; }
QString Connection::driverName() const { return d->driverName; }
QString Connection::connectionText() const { return d->connectionText; }
QSqlDatabase Connection::database() const { return QSqlDatabase::database(d->name, false); }

bool Connection::isSqlite() const
{
    return d->kind == SqliteFile || d->driverName.contains(QLatin1String("SQLITE"), Qt::CaseInsensitive);
}

bool Connection::usesAccessSql() const { return isSqlite(); }

bool Connection::isMySql() const
{
    return d->kind == Odbc && dialectFromDriver(d->driverName, Access) == MySql;
}

int Connection::dialectFromDriver(const QString &driverName, int current)
{
    const QString upper = driverName.toUpper();
    if (upper.contains(QLatin1String("ORACLE")))
        return Oracle;
    if (upper.contains(QLatin1String("MYSQL")) || upper.contains(QLatin1String("MARIADB")))
        return MySql;
    if (upper.contains(QLatin1String("SQL SERVER")))
        return SqlServer;
    return current;
}

QString Connection::adapt(const QString &sql) const
{
    return usesAccessSql() ? AccessSql::rewrite(sql) : sql;
}

static QVariant boundValue(const QVariant &value, bool sqlite)
{
    if (!sqlite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    default:
        return value;
    }
}

QVariant Connection::sqliteBoundValue(const QVariant &value)
{
    return boundValue(value, true);
}

// Qt's ODBC driver (6.4) binds a text with its terminating zero, which MariaDB stores as part of the text. Texts
// go to MariaDB as UTF-8 bytes instead, turned back into text by the server, so comparisons keep the column's
// collation; an empty text is written as '' (a constant, since empty bytes would bind as NULL).
static QString bindTextsAsBytes(const QString &sql, QVariantList &values)
{
    QString out;
    int index = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) {
            const qsizetype end = sql.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (ch != QLatin1Char('?') || index >= values.size()) {
            out += ch;
            continue;
        }
        QVariant &value = values[index++];
        if (value.typeId() != QMetaType::QString || value.isNull()) {
            out += ch;
        } else if (value.toString().isEmpty()) {
            out += QLatin1String("''");
            values.removeAt(--index);
        } else {
            value = value.toString().toUtf8();
            out += QLatin1String("CAST(? AS CHAR)");
        }
    }
    return out;
}

QSqlQuery Connection::prepared(const QString &sql, const QVariantList &given, bool forwardOnly)
{
    if (!isOpen())
        throw DbError(db_error_text::words(DbError::Cause::NotConnected), DbError::Cause::NotConnected);
    reopenLost();
    QVariantList values = given;
    const QString text = isMySql() ? bindTextsAsBytes(adapt(sql), values) : adapt(sql);
    // A write outside a transaction is one of its own, begun by the one rule for writes.
    const SqliteWrite write = sqliteWriteOf(text);
    if (write == SqliteWrite::Alone) {
        beginTransaction();
        try {
            QSqlQuery q = run(text, values, forwardOnly);
            commit();
            return q;
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (write == SqliteWrite::NoTransaction)
        endOpenReads();
    return run(text, values, forwardOnly);
}

QSqlQuery Connection::run(const QString &text, const QVariantList &values, bool forwardOnly)
{
    QSqlQuery q(database());
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(text))
        fail(q.lastError());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, boundValue(values.at(i), isSqlite()));
    if (!q.exec())
        fail(q.lastError());
    return q;
}

// SQLite itself says whether a statement writes (sqlite3_stmt_readonly); asked only outside a transaction, where the
// answer matters.
Connection::SqliteWrite Connection::sqliteWriteOf(const QString &text)
{
    sqlite3 *db = d->kind == SqliteFile ? sqliteHandle(database()) : nullptr;
    if (!db || !sqlite3_get_autocommit(db))
        return SqliteWrite::None;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return SqliteWrite::None;   // the statement's own run reports what is wrong with it
    }
    const bool readOnly = sqlite3_stmt_readonly(stmt);
    sqlite3_finalize(stmt);
    if (readOnly)
        return SqliteWrite::None;
    static const QRegularExpression outside(QStringLiteral("^\\s*(VACUUM|PRAGMA)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return outside.match(text).hasMatch() ? SqliteWrite::NoTransaction : SqliteWrite::Alone;
}

// No read may stay open on the SQLite file while this connection writes: SQLite will not let a connection that
// holds a read lock wait for the write lock (it refuses at once, since the other writer may be waiting for that very
// read lock), and after the commit the open read would keep every attached file in use. The reads with rows left
// hold their rest in memory; any other statement still open is a fault of the code that left it.
void Connection::execAfterReads(const QString &sql, const QVariantList &values)
{
    if (d->kind != SqliteFile || d->openReads->cursors.empty()) {
        exec(sql, values);
        return;
    }
    d->openReads->afterReads.push_back([this, sql, values] { exec(sql, values); });
}

// The writes kept for the reads, in the order they were asked for. Each is a transaction of its own under the one
// rule for writes; one that fails is warned about and the others are still made.
void Connection::writeKeptForReads()
{
    const std::vector<std::function<void()>> kept = std::exchange(d->openReads->afterReads, {});
    for (const std::function<void()> &write : kept) {
        try {
            write();
        } catch (const DbError &error) {
            qWarning("A write kept until the reads ended failed: %s", qPrintable(error.message()));
        }
    }
}

void Connection::endOpenReads()
{
    if (d->kind != SqliteFile)
        return;
    const std::vector<RowCursor *> open = std::exchange(d->openReads->cursors, {});
    for (RowCursor *cursor : open)
        cursor->holdRest();
    sqlite3 *db = sqliteHandle(database());
    for (sqlite3_stmt *stmt = db ? sqlite3_next_stmt(db, nullptr) : nullptr; stmt; stmt = sqlite3_next_stmt(db, stmt))
        if (sqlite3_stmt_busy(stmt))
            throw DbError(QStringLiteral("A read of the database was still open when a change began (%1); nothing "
                                         "was changed.")
                              .arg(QString::fromUtf8(sqlite3_sql(stmt)).left(80)));
    if (!d->openReads->afterReads.empty())
        writeKeptForReads();   // before the write that ended the reads, in the order asked
}

int Connection::exec(const QString &sql, const QVariantList &values)
{
    d->sharedRead.reset();   // rows read before may be changed now: free them early
    QSqlQuery q = prepared(sql, values, true);
    if (!isDml(sql))
        d->columnCache.clear();   // DDL may have changed columns
    // Drivers report the count of the last data change for DDL too; only data changes count.
    return isDml(sql) ? qMax(0, q.numRowsAffected()) : 0;
}

QSqlQuery Connection::select(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = prepared(sql, values, true);
    if (!readsTextsAsUtf8())
        return q;
    return QSqlQuery(new OdbcTextResult(std::move(q)));
}

// On MariaDB through ODBC, texts are read as the UTF-8 the connection gets them in, past the driver's faulty UTF-16
// lengths (OdbcTextResult.h). A connection set to another character set keeps Qt's reading.
bool Connection::readsTextsAsUtf8()
{
    if (!isMySql())
        return false;
    if (!d->exactTexts) {
        QSqlQuery q = prepared(QStringLiteral("SELECT @@character_set_results"), {}, true);
        d->exactTexts = q.next() && OdbcTextResult::resultsAreUtf8(q.value(0).toString());
    }
    return *d->exactTexts;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = select(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

QString Connection::incrementItem(const QString &column) const
{
    const QString name = quoteIdentifier(column);
    return QStringLiteral("%1 = COALESCE(%1, 0) + ?").arg(name);
}

int Connection::increment(const QString &table, const QString &column, const QString &keyField, const QVariant &key,
                          qint64 by)
{
    return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(quoteIdentifier(table), incrementItem(column), quoteIdentifier(keyField)),
                {by, key});
}

QVariant Connection::lastInsertId(const QSqlQuery &insert)
{
    if (d->kind == SqliteFile)
        return insert.lastInsertId();
    if (isMySql())
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (isSqlite())
        return scalar(QStringLiteral("SELECT last_insert_rowid()"));
    if (d->dialect == SqlServer)
        return scalar(QStringLiteral("SELECT @@IDENTITY"));
    return insert.lastInsertId();
}

QSqlRecord Connection::columns(const QString &table)
{
    const QString key = table.toUpper();
    auto it = d->columnCache.constFind(key);
    if (it != d->columnCache.constEnd())
        return *it;
    QSqlRecord record;
    try {
        // QSqlDatabase::record() gives no fields over ODBC on some servers; an empty result's record always does.
        record = select(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(quoteIdentifier(table))).record();
    } catch (const DbError &e) {
        if (e.cause() == DbError::Cause::LostConnection || e.cause() == DbError::Cause::Reopened)
            throw;   // not "no such table": the caller must learn the connection was lost
        return QSqlRecord();
    }
    d->columnCache.insert(key, record);
    return record;
}

bool Connection::hasTable(const QString &table)
{
    return isValidIdentifier(table) && !columns(table).isEmpty();
}

QString Connection::realColumnName(const QString &table, const QString &name)
{
    const QSqlRecord record = columns(table);
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return record.fieldName(i);
    return QString();
}

bool Connection::isValidIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A\\p{L}[\\p{L}\\p{M}\\p{Nd}_]*\\z"));
    return pattern.match(name).hasMatch() && name.size() <= 64;
}

QString Connection::quoteIdentifier(const QString &name) const
{
    if (!isValidIdentifier(name))
        throw DbError(QStringLiteral("'%1' is not a valid table or field name.").arg(name));
    if (!isOpen())
        return QLatin1Char('"') + name + QLatin1Char('"');
    return database().driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

void Connection::beginTransaction()
{
    if (!isOpen())
        throw DbError(db_error_text::words(DbError::Cause::NotConnected), DbError::Cause::NotConnected);
    reopenLost();
    QSqlDatabase db = database();
    if (kind() == SqliteFile)
        endOpenReads();
    if (kind() == SqliteFile && !isReadOnly()) {
        // A deferred BEGIN takes the write lock only at the first write; a transaction that reads first (the
        // calibration save reads the gage, then writes) then fails at once when another program writes meanwhile,
        // since waiting could deadlock. Taking the write lock at the start lets the busy timeout wait instead.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            fail(begin.lastError());
        return;
    }
    if (!db.transaction())
        fail(db.lastError());
}

void Connection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        fail(db.lastError());
}

void Connection::rollback()
{
    // A rollback changes no count SQLite keeps: rows read since the transaction began may be undone now.
    d->sharedRead.reset();
    if (d->lost)
        return;   // the server undid what the lost connection began
    database().rollback();
}

void Connection::runInTransaction(const std::function<void()> &work, int attempts)
{
    for (int attempt = 1;; ++attempt) {
        beginTransaction();
        try {
            work();
            commit();
            return;
        } catch (DbError &e) {
            rollback();
            if (!e.isRetryable() || attempt >= attempts) {
                e.setAttempts(attempt);
                throw;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
}

// Statements that steer the transaction: they change no rows and no columns.
void Connection::control(const QString &sql)
{
    if (!isOpen())
        throw DbError(db_error_text::words(DbError::Cause::NotConnected), DbError::Cause::NotConnected);
    QSqlQuery q(database());
    if (!q.exec(sql))
        fail(q.lastError());   // a lost connection is noticed here too; the transaction it steered is gone
}

void Connection::savepoint(const QString &name)
{
    const QString id = quoteIdentifier(name);
    control(d->dialect == SqlServer ? QStringLiteral("SAVE TRANSACTION ") + id : QStringLiteral("SAVEPOINT ") + id);
}

void Connection::releaseSavepoint(const QString &name)
{
    const QString id = quoteIdentifier(name);
    if (d->dialect != SqlServer && d->dialect != Oracle)
        control(QStringLiteral("RELEASE SAVEPOINT ") + id);
}

void Connection::rollbackToSavepoint(const QString &name)
{
    d->sharedRead.reset();   // as for a rollback: rows read since may be undone
    const QString id = quoteIdentifier(name);
    control(d->dialect == SqlServer ? QStringLiteral("ROLLBACK TRANSACTION ") + id
                                    : QStringLiteral("ROLLBACK TO SAVEPOINT ") + id);
}

bool Connection::attachSqliteFile(const QString &path, const QString &schema, QString *error, bool *readOnly)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!isOpen() || d->kind != SqliteFile)
        return fail(QStringLiteral("Only a database file can have another file attached."));
    const QString file = findFileWithoutCase(path);
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(file));
    if (isJetFile(file))
        return fail(QStringLiteral("%1 is an Access (Jet) database file.").arg(file));
    const QString id = quoteIdentifier(schema);
    try {
        // The main file was opened with URIs allowed, so the attached one is opened by the same never-create rule.
        prepared(QStringLiteral("ATTACH DATABASE ? AS ") + id, {sqliteUri(file)}, true);
    } catch (const DbError &e) {
        sqlite3 *db = sqliteHandle(database());
        if (db && ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY || (sqlite3_errcode(db) & 0xff) == SQLITE_LOCKED))
            throw DbError(DbError::Cause::Locked, unreadableReason(file, db, e.message()), e.driverText());
        return fail(e.message());
    }
    try {
        if (scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(id)).toInt() == 0) {
            detach(schema);
            return fail(QStringLiteral("%1 holds no tables.").arg(file));
        }
    } catch (const DbError &e) {
        sqlite3 *db = sqliteHandle(database());
        const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_ERROR;
        const QString reason = unreadableReason(file, db, e.message());
        detach(schema);   // nothing of it was read: nothing holds it
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw DbError(DbError::Cause::Locked, reason, e.driverText());   // there, but not to be had now
        return fail(reason);
    }
    if (readOnly) {
        sqlite3 *db = sqliteHandle(database());
        *readOnly = (db && sqlite3_db_readonly(db, schema.toUtf8().constData()) == 1)
                    || !QFileInfo(QFileInfo(file).absolutePath()).isWritable();
    }
    return true;
}

void Connection::detach(const QString &schema)
{
    d->sharedRead.reset();
    endOpenReads();   // an open read keeps the attached file in use
    control(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
}
