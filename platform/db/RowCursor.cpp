#include "platform/db/RowCursor.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/OdbcBlockCursor.h"
#include "platform/db/OdbcTextResult.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <sqlite3.h>

#include <optional>

namespace {

// Straight from SQLite on the file's own connection. The statement is finalized when the cursor goes, so no read
// stays open to hold other programs' writes back.
class SqliteRowCursor : public RowCursor
{
public:
    // With `publish`, the rows read are kept there (under `key`) once the last one has been read.
    SqliteRowCursor(sqlite3 *db, const std::shared_ptr<OpenReads> &open, const QString &sql,
                    const QVariantList &values, std::unique_ptr<SharedRead> *publish = nullptr, SharedRead key = {})
        : open_(open), publish_(publish), record_(std::move(key))
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, &tail) != SQLITE_OK)
            fail(db, "Unable to execute statement");
        // As Qt's driver: one statement at a time, and an empty text has no rows.
        if (tail && !QByteArray(tail).trimmed().isEmpty())
            fail(db, "Unable to execute multiple statements at a time");
        if (!stmt_)
            return;
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values.at(i));
        // The first step runs the statement, so columns without a declared type can take the first row's.
        step();
        const int count = sqlite3_column_count(stmt_);
        for (int i = 0; i < count; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
            c.name = c.name.mid(c.name.lastIndexOf(QLatin1Char('.')) + 1);
            c.declaredType = QString::fromUtf8(sqlite3_column_decltype(stmt_, i));
            c.metaTypeId = c.declaredType.isEmpty() && hasRow_ ? storageType(sqlite3_column_type(stmt_, i)) : 0;
            columns_.append(c);
        }
        pending_ = hasRow_;
        record_.columns = columns_;
        if (!hasRow_)
            finished();
        else
            open->cursors.push_back(this);
    }
    ~SqliteRowCursor() override
    {
        sqlite3_finalize(stmt_);
        forget();
    }

    bool isDirect() const override { return true; }

    bool next() override
    {
        if (held_)
            return nextHeld();
        if (pending_) {
            pending_ = false;
            return true;
        }
        if (hasRow_) {
            step();
            if (!hasRow_)
                finished();
        }
        return hasRow_;
    }

    CompactRow takeRow(CompactRow::Writer &writer) override
    {
        CompactRow row = held_ ? heldRows_[current_] : (writeRow(writer), writer.take());
        if (publish_)
            record_.rows.push_back(row);   // shares the block
        return row;
    }

    QVariant value(int column) const override
    {
        if (held_)
            return heldRows_[current_].value(column);
        CompactRow::Writer w;
        writeCell(w, column);
        return w.take().value(0);
    }

    void writeRow(CompactRow::Writer &writer) const override
    {
        for (int i = 0; i < columns_.size(); ++i)
            writeCell(writer, i);
    }

    void writeCell(CompactRow::Writer &w, int i) const override
    {
        if (held_)
            w.addVariant(heldRows_[current_].value(i));
        else
            writeStatementCell(w, i);
    }

    // The rest of the rows into memory, the current one (already handed out) first, then the statement ends.
    void holdRest() override
    {
        if (held_ || !stmt_)
            return;
        held_ = true;
        current_ = pending_ || !hasRow_ ? size_t(-1) : 0;
        try {
            while (hasRow_) {
                CompactRow::Writer w;
                for (int i = 0; i < columns_.size(); ++i)
                    writeStatementCell(w, i);
                heldRows_.push_back(w.take());
                step();
            }
        } catch (const DbError &error) {
            // The rows read so far stay; the failure is raised where the reader reaches it.
            heldFailure_ = error;
            hasRow_ = false;
        }
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        pending_ = false;
        forget();
    }

private:
    sqlite3_stmt *stmt_ = nullptr;
    bool hasRow_ = false, pending_ = false;
    std::weak_ptr<OpenReads> open_;
    bool held_ = false;                  // the rest is in memory (holdRest)
    std::vector<CompactRow> heldRows_;
    size_t current_ = size_t(-1);
    std::optional<DbError> heldFailure_;

    bool nextHeld()
    {
        if (current_ + 1 < heldRows_.size()) {
            ++current_;
            return true;
        }
        current_ = heldRows_.size();
        if (heldFailure_)
            throw *heldFailure_;
        finished();
        return false;
    }

    // The statement is no open read any more.
    void forget()
    {
        if (auto open = open_.lock()) {
            std::erase(open->cursors, this);
            // The last read ended: the writes kept for it are made from the event loop, not inside this read.
            if (open->cursors.empty() && !open->afterReads.empty() && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [weak = std::weak_ptr<OpenReads>(open)] {
                        if (auto reads = weak.lock(); reads && reads->cursors.empty() && reads->drain)
                            reads->drain();
                    },
                    Qt::QueuedConnection);
        }
        open_.reset();
    }
    std::unique_ptr<SharedRead> *publish_;
    SharedRead record_;

    void finished()
    {
        forget();
        if (publish_)
            *publish_ = std::make_unique<SharedRead>(std::move(record_));
        publish_ = nullptr;
    }

    [[noreturn]] void fail(sqlite3 *db, const char *what)
    {
        // As Qt's SQLite driver reports it: SQLite's own text is the database's text; `what` is Qt's part.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        const DbError::Cause cause = db_error_text::causeOf(
            db_error_text::Backend::Sqlite, QString::number(sqlite3_extended_errcode(db)),
            message + QLatin1Char(' ') + QLatin1String(what));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        forget();
        throw DbError(cause, db_error_text::words(cause), message);
    }

    void step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(sqlite3_db_handle(stmt_), "Unable to fetch row");
        hasRow_ = rc == SQLITE_ROW;
    }

    static int storageType(int type)
    {
        switch (type) {
        case SQLITE_INTEGER: return QMetaType::LongLong;
        case SQLITE_FLOAT: return QMetaType::Double;
        case SQLITE_BLOB: return QMetaType::QByteArray;
        case SQLITE_TEXT: return QMetaType::QString;
        default: return 0;
        }
    }

    // The values Qt's SQLite driver would hand out: NULL as a null text, whole numbers as qlonglong.
    void writeStatementCell(CompactRow::Writer &w, int i) const
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            w.addInteger(sqlite3_column_int64(stmt_, i));
            break;
        case SQLITE_FLOAT:
            w.addDouble(sqlite3_column_double(stmt_, i));
            break;
        case SQLITE_BLOB:
            w.addBytes(static_cast<const char *>(sqlite3_column_blob(stmt_, i)), sqlite3_column_bytes(stmt_, i));
            break;
        case SQLITE_NULL:
            w.addNull(QMetaType::QString);
            break;
        default:
            w.addUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i)), sqlite3_column_bytes(stmt_, i));
            break;
        }
    }

    // Bound as Qt's SQLite driver binds them (the connection has already turned booleans and dates into our
    // stored forms).
    void bind(int index, const QVariant &value)
    {
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray b = value.toByteArray();
                rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int: case QMetaType::Bool: case QMetaType::UInt: case QMetaType::LongLong:
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
            case QMetaType::Long: case QMetaType::SChar:
                rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, value.toDouble());
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(sqlite3_db_handle(stmt_), "Unable to bind parameters");
    }
};

// The rows of an earlier whole read, shared (see SharedRead).
class SharedRowCursor : public RowCursor
{
public:
    explicit SharedRowCursor(const SharedRead &read) : rows_(read.rows) { columns_ = read.columns; }
    bool isDirect() const override { return true; }
    bool next() override { return ++current_ < rows_.size(); }
    QVariant value(int column) const override { return rows_[current_].value(column); }
    void writeRow(CompactRow::Writer &writer) const override
    {
        for (const QVariant &v : rows_[current_].values())
            writer.addVariant(v);
    }
    CompactRow takeRow(CompactRow::Writer &) override { return rows_[current_]; }

private:
    std::vector<CompactRow> rows_;
    size_t current_ = size_t(-1);
};

qint64 pragmaValue(sqlite3 *db, const char *pragma)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

}  // namespace

QueryRowCursor::QueryRowCursor(QSqlQuery &&query) : query_(std::move(query))
{
    const QSqlRecord record = query_.record();
    for (int i = 0; i < record.count(); ++i)
        columns_.append({record.fieldName(i), QString(), record.field(i).metaType().id(), record.field(i).length()});
}

bool QueryRowCursor::next()
{
    return query_.next();
}

void QueryRowCursor::writeRow(CompactRow::Writer &writer) const
{
    for (int i = 0; i < columns_.size(); ++i)
        writer.addVariant(query_.value(i));
}

std::unique_ptr<RowCursor> Connection::openCursor(const QString &sql, const QVariantList &values, bool shareable)
{
    if (!isOpen())
        throw DbError(QStringLiteral("The database is not connected."), DbError::Cause::NotConnected);
    const QVariant handle = kind() == SqliteFile ? database().driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData())) {
            if (sqliteWriteOf(adapt(sql)) != SqliteWrite::None)
                return std::make_unique<QueryRowCursor>(select(sql, values));   // a write: by the rule for writes
            SharedRead key;
            key.sql = adapt(sql);
            for (const QVariant &v : values)
                key.values << sqliteBoundValue(v);
            std::unique_ptr<SharedRead> &shared = sharedRead();
            if (!shareable)   // reading does not change what an earlier read saw: the shared read stays
                return std::make_unique<SqliteRowCursor>(db, openReads(), key.sql, key.values);
            key.totalChanges = sqlite3_total_changes64(db);
            key.dataVersion = pragmaValue(db, "PRAGMA data_version");
            key.schemaVersion = pragmaValue(db, "PRAGMA schema_version");
            if (shared && shared->sameReadAs(key) && key.dataVersion >= 0 && key.schemaVersion >= 0)
                return std::make_unique<SharedRowCursor>(*shared);
            shared.reset();
            const QString text = key.sql;
            const QVariantList bound = key.values;
            return std::make_unique<SqliteRowCursor>(db, openReads(), text, bound, &shared, std::move(key));
        }
    }
    // On MariaDB (texts read as UTF-8 past Qt's driver, OdbcTextResult.h) the same rows are read in blocks.
    if (readsTextsAsUtf8()) {
        std::unique_ptr<SharedRead> &shared = sharedRead();
        const bool sharing = shareable && sharedReadScopes() > 0;
        SharedRead key;
        key.sql = sql;
        key.values = values;
        // Nothing was changed on this connection since that read: every change frees it (exec, close, rollback).
        if (sharing && shared && shared->sameReadAs(key))
            return std::make_unique<SharedRowCursor>(*shared);
        if (sharing)
            shared.reset();
        QSqlQuery query = select(sql, values);
        if (auto cursor = OdbcBlockCursor::over(query, sharing ? &shared : nullptr, std::move(key)))
            return cursor;
        return std::make_unique<QueryRowCursor>(std::move(query));
    }
    return std::make_unique<QueryRowCursor>(select(sql, values));
}

Connection::SharedReads::SharedReads(Connection &connection) : connection_(connection)
{
    ++connection_.sharedReadScopes();
}

Connection::SharedReads::~SharedReads()
{
    // A server's rows shared no longer once the last scope ends.
    if (--connection_.sharedReadScopes() == 0 && connection_.kind() != SqliteFile)
        connection_.sharedRead().reset();
}
