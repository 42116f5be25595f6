#include "platform/db/OdbcTextResult.h"

#include <QSqlError>
#include <QSqlField>

#include <sql.h>
#include <sqlext.h>

namespace {

SQLHANDLE statementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // Qt's ODBC driver hands its statement handle over as a void* (SQLHANDLE's own type).
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<void *>())
        return *static_cast<const SQLHANDLE *>(handle.constData());
    return nullptr;
}

// One text cell as UTF-8 bytes, in pieces as long as the driver has more; a null text for SQL NULL. False when the
// driver fails (the cell is then left to Qt's driver, which reports it as it always does).
bool readText(SQLHANDLE statement, int column, QVariant *cell)
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_CHAR, buffer, sizeof buffer,
                                       &indicator);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return false;
        if (indicator == SQL_NULL_DATA) {
            *cell = QVariant(QMetaType(QMetaType::QString));
            return true;
        }
        // A full buffer holds its text and the terminating zero; otherwise the indicator counts what is left.
        const bool more = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer);
        bytes.append(buffer, more ? qsizetype(sizeof buffer) - 1 : qsizetype(indicator));
        if (!more)
            break;
    }
    *cell = QString::fromUtf8(bytes);
    return true;
}

}  // namespace

OdbcTextResult::OdbcTextResult(QSqlQuery &&query)
    : QSqlResult(query.driver()), query_(std::move(query)), record_(query_.record())
{
    setQuery(query_.lastQuery());
    setForwardOnly(true);
    setSelect(query_.isSelect());
    setActive(query_.isActive());
    setAt(QSql::BeforeFirstRow);
    for (int i = 0; i < record_.count(); ++i)
        isText_.append(record_.field(i).metaType().id() == QMetaType::QString);
}

bool OdbcTextResult::resultsAreUtf8(const QString &characterSet)
{
    return characterSet.startsWith(QLatin1String("utf8"), Qt::CaseInsensitive);
}

QVariant OdbcTextResult::handle() const
{
    return query_.result() ? query_.result()->handle() : QVariant();
}

QVariant OdbcTextResult::data(int column)
{
    return row_.value(column);
}

bool OdbcTextResult::isNull(int column)
{
    return row_.value(column).isNull();
}

bool OdbcTextResult::fetch(int index)
{
    return index == at() + 1 && fetchNext();
}

bool OdbcTextResult::fetchFirst()
{
    return at() == QSql::BeforeFirstRow && fetchNext();
}

bool OdbcTextResult::fetchNext()
{
    if (!query_.next()) {
        row_.clear();
        setLastError(query_.lastError());
        setAt(QSql::AfterLastRow);
        return false;
    }
    readRow();
    setAt(at() + 1);
    return true;
}

// Cells in column order, as the driver must be asked for them. Qt's driver reads the columns before the one it is
// asked for too; a text column read here already gives it nothing more, which it drops.
void OdbcTextResult::readRow()
{
    const SQLHANDLE statement = statementOf(query_);
    row_.clear();
    for (int i = 0; i < isText_.size(); ++i) {
        QVariant cell;
        if (!(isText_[i] && statement && readText(statement, i, &cell)))
            cell = query_.value(i);
        row_.append(cell);
    }
}
