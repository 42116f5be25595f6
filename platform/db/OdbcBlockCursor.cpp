#include "platform/db/OdbcBlockCursor.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

static_assert(std::is_same_v<SQLLEN, long> && std::is_same_v<SQLULEN, unsigned long>
              && std::is_same_v<SQLUSMALLINT, unsigned short>);

namespace {

// About this much buffer for one block, whatever the width of a row; never more rows than this in a block.
constexpr qsizetype blockBytes = 4 << 20;
constexpr qsizetype maxRows = 1024;
// The first bytes of a memo are read with its row; a longer one is read whole from the row.
constexpr qsizetype longTextBuffer = 1024;

SQLHANDLE statementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // Qt's ODBC driver hands its statement handle over as a void* (SQLHANDLE's own type).
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<void *>())
        return *static_cast<const SQLHANDLE *>(handle.constData());
    return nullptr;
}

// The driver's own words for the last failure on the statement.
QString diagnostics(SQLHANDLE statement)
{
    QString text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, statement, i, state, &native, message, sizeof message,
                                         &length)))
            break;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromUtf8(reinterpret_cast<const char *>(message));
    }
    return text;
}

}  // namespace

std::unique_ptr<OdbcBlockCursor> OdbcBlockCursor::over(QSqlQuery &query, std::unique_ptr<SharedRead> *publish,
                                                       SharedRead key)
{
    const SQLHANDLE statement = statementOf(query);
    if (!statement || !query.isActive() || !query.isSelect() || query.at() != QSql::BeforeFirstRow
        || query.numericalPrecisionPolicy() != QSql::LowPrecisionDouble)
        return nullptr;
    const QSqlRecord record = query.record();
    std::vector<Bound> bound(size_t(record.count()));
    qsizetype rowBytes = 0;
    bool unbounded = false;   // a memo: see readLongCells
    for (int i = 0; i < record.count(); ++i) {
        Bound &b = bound[size_t(i)];
        b.metaTypeId = record.field(i).metaType().id();
        const int length = record.field(i).length();
        // The C types Qt's driver asks for each type it reports. A fixed-size type's cells lie its own size apart in
        // a block (the buffer length counts only for texts and bytes).
        switch (b.metaTypeId) {
        case QMetaType::Int: b.cType = SQL_C_SLONG; b.width = sizeof(SQLINTEGER); break;
        // Qt's driver calls TINYINT unsigned whatever its sign: -1 in a BOOLEAN comes back as 4294967295. Read
        // whole, the driver refuses -1 as unsigned for the whole block; the value is cut to 32 bits as Qt's is.
        case QMetaType::UInt: b.cType = SQL_C_SBIGINT; b.width = sizeof(SQLBIGINT); break;
        case QMetaType::LongLong: b.cType = SQL_C_SBIGINT; b.width = sizeof(SQLBIGINT); break;
        case QMetaType::ULongLong: b.cType = SQL_C_UBIGINT; b.width = sizeof(SQLUBIGINT); break;
        case QMetaType::Double: b.cType = SQL_C_DOUBLE; b.width = sizeof(SQLDOUBLE); break;
        case QMetaType::QDate: b.cType = SQL_C_DATE; b.width = sizeof(DATE_STRUCT); break;
        case QMetaType::QTime: b.cType = SQL_C_TIME; b.width = sizeof(TIME_STRUCT); break;
        case QMetaType::QDateTime: b.cType = SQL_C_TIMESTAMP; b.width = sizeof(TIMESTAMP_STRUCT); break;
        case QMetaType::QString:
            // Up to four UTF-8 bytes a character, and the terminating zero.
            b.cType = SQL_C_CHAR;
            b.variable = true;
            b.width = length > 0 && length <= 255 ? qsizetype(length) * 4 + 1 : longTextBuffer;
            unbounded = unbounded || b.width == longTextBuffer;
            break;
        case QMetaType::QByteArray:
            b.cType = SQL_C_BINARY;
            b.variable = true;
            b.width = length > 0 && length <= 1024 ? qsizetype(length) : longTextBuffer;
            unbounded = unbounded || b.width == longTextBuffer;
            break;
        default:
            return nullptr;
        }
        rowBytes += b.width + qsizetype(sizeof(SQLLEN));
    }
    const qsizetype rows =
        unbounded ? 1 : std::clamp(blockBytes / std::max<qsizetype>(rowBytes, 1), qsizetype(1), maxRows);
    std::unique_ptr<OdbcBlockCursor> cursor(new OdbcBlockCursor(std::move(query), statement, std::move(bound), rows));
    if (!cursor->bind()) {
        cursor->unbind();
        cursor->statement_ = nullptr;
        query = std::move(cursor->query_);
        return nullptr;
    }
    if (SQLLEN count = -1; SQL_SUCCEEDED(SQLRowCount(statement, &count)))
        cursor->heldRows_ = count;
    cursor->publish_ = publish;
    cursor->record_ = std::move(key);
    cursor->record_.columns = cursor->columns_;
    return cursor;
}

OdbcBlockCursor::OdbcBlockCursor(QSqlQuery &&query, void *statement, std::vector<Bound> &&bound, qsizetype rows)
    : query_(std::move(query)), statement_(statement), bound_(std::move(bound)), rows_(rows),
      status_(size_t(rows)), long_(bound_.size()), isLong_(bound_.size())
{
    const QSqlRecord record = query_.record();
    for (int i = 0; i < record.count(); ++i)
        columns_.append({record.fieldName(i), QString(), record.field(i).metaType().id(), record.field(i).length()});
}

OdbcBlockCursor::~OdbcBlockCursor()
{
    unbind();
}

bool OdbcBlockCursor::bind()
{
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(SQLULEN(rows_)), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)))
        return false;
    // The driver must take the whole block, not fewer rows.
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr))
        || qsizetype(size) != rows_)
        return false;
    for (size_t i = 0; i < bound_.size(); ++i) {
        Bound &b = bound_[i];
        b.data.assign(size_t(rows_ * b.width), 0);
        b.length.assign(size_t(rows_), 0);
        if (!SQL_SUCCEEDED(SQLBindCol(statement_, SQLUSMALLINT(i + 1), b.cType, b.data.data(), SQLLEN(b.width),
                                      b.length.data())))
            return false;
    }
    return true;
}

// The statement as Qt's driver left it: no bound columns, one row at a time.
void OdbcBlockCursor::unbind()
{
    if (!statement_)
        return;
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(SQLULEN(1)), 0);
}

void OdbcBlockCursor::fail(const char *what) const
{
    throw DbError(diagnostics(statement_) + QLatin1String(" QODBC: ") + QLatin1String(what));
}

bool OdbcBlockCursor::fetchBlock()
{
    fetched_ = 0;
    const SQLRETURN r = SQLFetchScroll(statement_, SQL_FETCH_NEXT, 0);
    if (r == SQL_NO_DATA)
        return false;
    // A text longer than its buffer comes back with a warning (01004): read again below.
    if (!SQL_SUCCEEDED(r))
        fail("Unable to fetch next");
    return fetched_ > 0;
}

bool OdbcBlockCursor::next()
{
    if (end_)
        return false;
    if (++row_ >= qsizetype(fetched_)) {
        row_ = 0;
        if (!fetchBlock()) {
            end_ = true;
            row_ = -1;
            if (publish_)
                *publish_ = std::make_unique<SharedRead>(std::move(record_));
            publish_ = nullptr;
            return false;
        }
    }
    if (status_[size_t(row_)] == SQL_ROW_ERROR)
        fail("Unable to fetch next");
    readLongCells();
    return true;
}

// Texts and bytes longer than their buffer, read whole from the row. Only a column of unbounded length can hold
// one, and such a column makes blocks of one row: MariaDB's driver (3.1) reads SQLGetData from the last row of a
// block whatever SQLSetPos chose, and SQLSetPos moves its cursor on besides.
void OdbcBlockCursor::readLongCells()
{
    for (size_t i = 0; i < bound_.size(); ++i) {
        const Bound &b = bound_[i];
        const SQLLEN length = b.length[size_t(row_)];
        const qsizetype room = b.cType == SQL_C_CHAR ? b.width - 1 : b.width;
        isLong_[i] = b.variable && length != SQL_NULL_DATA && (length == SQL_NO_TOTAL || length > room);
        if (!isLong_[i])
            continue;
        if (rows_ != 1)
            fail("Unable to fetch next");   // never: bounded columns have room for their longest value
        QByteArray &whole = long_[i];
        whole.clear();
        if (length != SQL_NO_TOTAL)
            whole.reserve(qsizetype(length));
        char buffer[65536];
        const SQLLEN terminator = b.cType == SQL_C_CHAR ? 1 : 0;
        for (;;) {
            SQLLEN got = 0;
            const SQLRETURN r = SQLGetData(statement_, SQLUSMALLINT(i + 1), b.cType, buffer, sizeof buffer, &got);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                fail("Unable to fetch next");
            const bool more = got == SQL_NO_TOTAL || got > SQLLEN(sizeof buffer) - terminator;
            whole.append(buffer, more ? qsizetype(sizeof buffer) - terminator : qsizetype(got));
            if (!more)
                break;
        }
    }
}

CompactRow OdbcBlockCursor::takeRow(CompactRow::Writer &writer)
{
    writeRow(writer);
    CompactRow row = writer.take();
    keep(row);
    return row;
}

void OdbcBlockCursor::keep(const CompactRow &row)
{
    if (publish_)
        record_.rows.push_back(row);   // shares the block
}

QVariant OdbcBlockCursor::value(int column) const
{
    // Whole numbers straight (a reader corrects some, cell by cell); others as a row would hold them.
    const Bound &b = bound_[size_t(column)];
    const SQLLEN length = b.length[size_t(row_)];
    if (b.metaTypeId == QMetaType::Int || b.metaTypeId == QMetaType::UInt) {
        if (length == SQL_NULL_DATA)
            return QVariant(QMetaType(QMetaType::Int));
        if (b.metaTypeId == QMetaType::Int) {
            SQLINTEGER v;
            std::memcpy(&v, cell(column), sizeof v);
            return QVariant(int(v));
        }
        SQLBIGINT v;
        std::memcpy(&v, cell(column), sizeof v);
        return QVariant(uint(v));
    }
    CompactRow::Writer w;
    writeCell(w, column);
    return w.take().value(0);
}

void OdbcBlockCursor::writeRow(CompactRow::Writer &writer) const
{
    for (int i = 0; i < int(bound_.size()); ++i)
        writeCell(writer, i);
}

// As Qt's driver gives each type: a NULL whole number is a null int whatever its type, a NULL text a null QString.
void OdbcBlockCursor::writeCell(CompactRow::Writer &w, int column) const
{
    const Bound &b = bound_[size_t(column)];
    const SQLLEN length = b.length[size_t(row_)];
    const char *p = cell(column);
    if (length == SQL_NULL_DATA) {
        switch (b.metaTypeId) {
        case QMetaType::UInt: w.addNull(QMetaType::Int); break;
        case QMetaType::ULongLong: w.addNull(QMetaType::LongLong); break;
        default: w.addNull(b.metaTypeId); break;
        }
        return;
    }
    switch (b.metaTypeId) {
    case QMetaType::Int: {
        SQLINTEGER v;
        std::memcpy(&v, p, sizeof v);
        w.addInteger(v, QMetaType::Int);
        return;
    }
    case QMetaType::UInt: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        w.addVariant(QVariant(uint(v)));
        return;
    }
    case QMetaType::LongLong: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        w.addInteger(v, QMetaType::LongLong);
        return;
    }
    case QMetaType::ULongLong: {
        SQLUBIGINT v;
        std::memcpy(&v, p, sizeof v);
        w.addVariant(QVariant(quint64(v)));
        return;
    }
    case QMetaType::Double: {
        SQLDOUBLE v;
        std::memcpy(&v, p, sizeof v);
        w.addDouble(v);
        return;
    }
    case QMetaType::QDate: {
        DATE_STRUCT d;
        std::memcpy(&d, p, sizeof d);
        w.addVariant(QVariant(QDate(d.year, d.month, d.day)));
        return;
    }
    case QMetaType::QTime: {
        TIME_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        w.addVariant(QVariant(QTime(t.hour, t.minute, t.second)));
        return;
    }
    case QMetaType::QDateTime: {
        TIMESTAMP_STRUCT t;
        std::memcpy(&t, p, sizeof t);
        w.addLocalDateTime(QDate(t.year, t.month, t.day),
                           QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)));
        return;
    }
    case QMetaType::QString:
        if (isLong_[size_t(column)])
            w.addUtf8(long_[size_t(column)].constData(), long_[size_t(column)].size());
        else
            w.addUtf8(p, qsizetype(length));
        return;
    default:   // QByteArray
        if (isLong_[size_t(column)])
            w.addBytes(long_[size_t(column)].constData(), long_[size_t(column)].size());
        else
            w.addBytes(p, qsizetype(length));
        return;
    }
}
