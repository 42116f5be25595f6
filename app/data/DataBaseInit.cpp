#include "app/data/DataBaseInit.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"
#include "platform/db/OdbcDsn.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

using namespace TarnwickTypes;

namespace {

ConnectionFailure lastFailure;
bool failureAlreadyReported = false;   // the one call of init_database under way was told so

// The first line of a driver's message is its cause; the rest (state codes, the connection string) is in the message.
// The driver manager's and the driver's tags in front ("[unixODBC][driver]") and Qt's note after it are left off.
QString first_line(const QString &text)
{
    static const QRegularExpression tags(QStringLiteral("^(\\[[^\\]]*\\]\\s*)+"));
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.isEmpty())
        line = text.trimmed();
    static const QRegularExpression qtNote(QStringLiteral("\\s*QODBC\\d*:.*$"));
    return line.remove(tags).remove(qtNote);
}

bool failed(const QString &title, const QString &body, const QString &target, const QString &reason)
{
    lastFailure = ConnectionFailure{target, reason};
    if (!failureAlreadyReported)
        message_box(title, body, mkInformation);
    pages_enabled = true;
    no_database = true;
    return false;
}

}  // namespace

const ConnectionFailure &last_connection_failure()
{
    return lastFailure;
}

bool init_database(const QString &accessDatabaseFile, const QString &dsnFile, QString *driverLabel, bool deferPageData,
                   bool failureReported)
{
    failureAlreadyReported = failureReported;
    TDataModule1 &dm = *DataModule1;
    for (Dataset *ds : dm.findChildren<Dataset *>())
        ds->close();
    dm.ADOConnection1.close();
    QString label;
    QString error;
    lastFailure = ConnectionFailure{};
    if (database_type == dtAccess) {
        sql_dialect = sdAccess;
        if (!dm.ADOConnection1.openSqliteFile(accessDatabaseFile, &error)) {
            const bool missing = !QFileInfo::exists(Connection::findFileWithoutCase(accessDatabaseFile));
            return failed(database_file_failure_title(accessDatabaseFile),
                          missing ? accessDatabaseFile : accessDatabaseFile + QStringLiteral("\r\n") + error,
                          accessDatabaseFile,
                          missing ? QStringLiteral("the file does not exist") : first_line(error));
        }
        label = QStringLiteral("SQLite ") + QLatin1String(sqlite3_libversion());
    } else if (database_type == dtOdbc) {
        const QString path = resolve_dsn_path(dsnFile);
        if (const QString problem = dsn_file_problem(path); !problem.isEmpty())
            return failed(QStringLiteral("File DSN Not Found"), problem, path,
                          problem == path ? QStringLiteral("the DSN file does not exist")
                                          : QStringLiteral("the DSN file cannot be read"));
        if (!dm.ADOConnection1.openDsnFile(path, &error))
            return failed(odbc_failure_title(error),
                          QStringList{error, dm.ADOConnection1.connectionText(), OdbcDsn::maskedText(path)}
                              .join(QStringLiteral("\r\n")),
                          path, first_line(error));
        label = dm.ADOConnection1.driverName();
        sql_dialect = Connection::dialectFromDriver(label, sql_dialect);
    } else {
        // Kind 2 makes no connection; it is reported as a failed one.
        return failed(QStringLiteral("Cannot connect to database"), no_database_kind_text(database_type), QString(),
                      QStringLiteral("no database type is set"));
    }
    if (driverLabel)
        *driverLabel = label;
    // A database that lacks one of the program's tables cannot be used: say which and stay disconnected.
    try {
        dm.open_all_datasets(deferPageData);
        if (dm.MasterTable.isActive())
            dm.MasterTable.first();
        dm.open_security_tables();
    } catch (const DbError &e) {
        for (Dataset *ds : dm.findChildren<Dataset *>())
            ds->close();
        dm.ADOConnection1.close();
        failureAlreadyReported = false;   // it connected this time: what failed now is news
        return failed(QStringLiteral("Database Not Found"),
                      dm.ADOConnection1.connectionText() + QStringLiteral("\r\n") + e.message(),
                      database_type == dtAccess ? accessDatabaseFile : resolve_dsn_path(dsnFile),
                      first_line(e.message()));
    }
    return true;
}
