#include "platform/db/DbErrorText.h"

#include <QRegularExpression>
#include <QStringList>

namespace db_error_text {

namespace {

using Cause = DbError::Cause;

// MariaDB/MySQL server and client error numbers.
Cause causeOfServerCode(int code)
{
    switch (code) {
    case 2002:   // can't connect through the socket
    case 2003:   // can't connect to the server
    case 2006:   // server has gone away
    case 2013:   // lost connection during query
    case 2055:   // lost connection at reading
    case 1053:   // server shutdown in progress
    case 1927:   // connection was killed
    case 4031:   // disconnected by the server because of inactivity
        return Cause::LostConnection;
    case 1213:
        return Cause::Deadlock;
    case 1205:
        return Cause::LockTimeout;
    case 1062:   // duplicate entry
    case 1586:   // duplicate entry for a unique key
        return Cause::DuplicateKey;
    case 1290:   // the server runs with --read-only
    case 1792:   // a read-only transaction
    case 1836:   // read-only mode
        return Cause::ReadOnly;
    case 1044:   // access denied for a database
    case 1142:   // command denied for a table
    case 1143:   // command denied for a column
    case 1227:   // a privilege is needed
        return Cause::PermissionDenied;
    default:
        return Cause::Other;
    }
}

// SQLite result codes (the primary code is the low byte of an extended one).
Cause causeOfSqliteCode(int code)
{
    switch (code & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return Cause::Locked;
    case 8:   // SQLITE_READONLY
        return Cause::ReadOnly;
    case 19:   // SQLITE_CONSTRAINT: only its unique and primary key kinds are a duplicate
        return code == 2067 || code == 1555 ? Cause::DuplicateKey : Cause::Other;
    case 23:   // SQLITE_AUTH
        return Cause::PermissionDenied;
    default:
        return Cause::Other;
    }
}

// What the texts of the drivers say when they give no usable number (ODBC states, messages of the ODBC drivers).
Cause causeOfText(const QString &text)
{
    static const struct
    {
        const char *pattern;
        Cause cause;
    } texts[] = {
        {"\\b08S01\\b|\\b08003\\b|\\b08007\\b|\\b08001\\b", Cause::LostConnection},
        {"server has gone away|lost connection|connection not open|communication link failure|"
         "can't connect to|connection (was )?(killed|reset|refused)",
         Cause::LostConnection},
        {"\\b40001\\b|deadlock", Cause::Deadlock},
        {"lock wait timeout", Cause::LockTimeout},
        {"duplicate entry|unique constraint failed|not unique|duplicate key|\\b23505\\b", Cause::DuplicateKey},
        {"database is locked|database table is locked|table is locked", Cause::Locked},
        {"read-?only|readonly", Cause::ReadOnly},
        {"access denied|command denied|permission denied|not authori[sz]ed", Cause::PermissionDenied},
    };
    for (const auto &entry : texts) {
        const QRegularExpression pattern(QLatin1String(entry.pattern), QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(text).hasMatch())
            return entry.cause;
    }
    return Cause::Other;
}

}  // namespace

DbError::Cause causeOf(Backend backend, const QString &nativeCodes, const QString &text)
{
    for (const QString &part : nativeCodes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (!ok || code == 0)
            continue;
        const Cause cause = backend == Backend::Sqlite ? causeOfSqliteCode(code) : causeOfServerCode(code);
        if (cause != Cause::Other)
            return cause;
    }
    return causeOfText(text);
}

QString words(DbError::Cause cause)
{
    switch (cause) {
    case Cause::NotConnected:
        return QStringLiteral("the database is not connected");
    case Cause::LostConnection:
        return QStringLiteral("the connection to the database server was lost");
    case Cause::Reopened:
        return DbError::reopenedText();
    case Cause::ChangedByOtherUser:
        return QStringLiteral("another user changed or deleted this record since it was read. Your changes are "
                              "still here: cancel them and refresh to see the other user's values.");
    case Cause::Locked:
        return QStringLiteral("the record is locked by another user or program; try again in a moment");
    case Cause::Deadlock:
        return QStringLiteral("it collided with another user's changes (a deadlock) and was undone; try again");
    case Cause::LockTimeout:
        return QStringLiteral("a record it needed stayed locked by another user for too long; try again");
    case Cause::ReadOnly:
        return QStringLiteral("the database may only be read: changes cannot be saved");
    case Cause::DuplicateKey:
        return QStringLiteral("a record with the same key or unique value already exists");
    case Cause::PermissionDenied:
        return QStringLiteral("the database user is not allowed to do this");
    case Cause::Other:
        break;
    }
    return QStringLiteral("the database reported an error");
}

QString driverText(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    if (!database.isEmpty())
        return database;
    QString driver = error.driverText().trimmed();
    static const QRegularExpression qtDriverName(QStringLiteral("^Q[A-Z0-9]+: *"));
    return driver.remove(qtDriverName);
}

DbError fromSqlError(Backend backend, const QSqlError &error, const QString &readOnlyFile)
{
    const QString text = driverText(error);
    if (text.isEmpty() && error.nativeErrorCode().isEmpty()) {
        if (backend == Backend::Server)
            return DbError(Cause::LostConnection, words(Cause::LostConnection),
                           QStringLiteral("The driver could not start the statement."));
        return DbError(Cause::Other, words(Cause::Other), QStringLiteral("The driver gave no reason."));
    }
    const Cause cause = causeOf(backend, error.nativeErrorCode(), text + QLatin1Char(' ') + error.driverText());
    if (cause == Cause::ReadOnly && !readOnlyFile.isEmpty())
        return DbError(cause, QStringLiteral("the database file %1 is read-only: changes cannot be saved.")
                                  .arg(readOnlyFile), QString());
    return DbError(cause, words(cause), text);
}

}  // namespace db_error_text
