#include "app/data/DataUnit1.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"
#include "app/data/OverdueQuery.h"
#include "app/data/SettingsFile.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/db/OdbcDsn.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/ReadFile.h"
#include "platform/system/MessageSeam.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

using namespace TarnwickTypes;

TDataModule1::TDataModule1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule1"));
    setUpComponents();
    // The command that met the lost connection is still unwinding: the datasets are read again after it.
    ADOConnection1.setReopenedHandler([this] {
        QMetaObject::invokeMethod(this, &TDataModule1::reread_after_reconnect, Qt::QueuedConnection);
    });
}

TDataModule1::~TDataModule1()
{
    for (Dataset *ds : findChildren<Dataset *>())
        ds->close();
    ADOConnection1.close();
}

void TDataModule1::setUpComponents()
{
    const std::pair<Dataset *, const char *> datasets[] = {
        {&MasterTable, "MasterTable"}, {&OverDueTable, "OverDueTable"}, {&GageLogTable, "GageLogTable"},
        {&TestPointsTable, "TestPointsTable"}, {&GageSettingsTable, "GageSettingsTable"},
        {&CalibrationSettingsTable, "CalibrationSettingsTable"}, {&TestPointResultsTable, "TestPointResultsTable"},
        {&CalibrationHeaderQuery, "CalibrationHeaderQuery"}, {&TestPointsResultsQuery, "TestPointsResultsQuery"},
        {&UsersTable, "UsersTable"}, {&PermissionsTable, "PermissionsTable"}, {&GroupsTable, "GroupsTable"},
        {&GroupMembersTable, "GroupMembersTable"}, {&GroupAccessTable, "GroupAccessTable"},
        {&UserAccessTable, "UserAccessTable"}, {&CompiledTestPoints, "CompiledTestPoints"},
        {&IconDataset, "IconDataset"}};
    for (const auto &[ds, name] : datasets) {
        ds->setParent(this);
        ds->setObjectName(QLatin1String(name));
    }
    const std::tuple<DataSource *, Dataset *, const char *> sources[] = {
        {&MasterDataSource, &MasterTable, "MasterDataSource"},
        {&OverdueDataSource, &OverDueTable, "OverdueDataSource"},
        {&GageLogDataSource, &GageLogTable, "GageLogDataSource"},
        {&TestPointsDataSource, &TestPointsTable, "TestPointsDataSource"},
        {&__ColumnDataSource, &GageSettingsTable, "__ColumnDataSource"},
        {&__CalibrationSettingsDataSource, &CalibrationSettingsTable, "__CalibrationSettingsDataSource"},
        {&CalibrationHeaderDataSource, &CalibrationHeaderQuery, "CalibrationHeaderDataSource"},
        {&UsersDatasource, &UsersTable, "UsersDatasource"},
        {&PermissionsDataSource, &PermissionsTable, "PermissionsDataSource"},
        {&GroupsDataSource, &GroupsTable, "GroupsDataSource"},
        {&GroupMembersDataSource, &GroupMembersTable, "GroupMembersDataSource"},
        {&GroupAccessDataSource, &GroupAccessTable, "GroupAccessDataSource"},
        {&UserAccessDataSource, &UserAccessTable, "UserAccessDataSource"},
        {&CompiledTestPointsDataSource, &CompiledTestPoints, "CompiledTestPointsDataSource"}};
    for (const auto &[source, ds, name] : sources) {
        source->setParent(this);
        source->setObjectName(QLatin1String(name));
        source->setDataset(ds);
    }

    MasterTable.setTableName(QStringLiteral("gagemaster"));
    GageLogTable.setTableName(QStringLiteral("gagemaster"));
    GageLogTable.setFilter(QStringLiteral("CheckedOut>0"));
    GageLogTable.setFiltered(true);
    TestPointsTable.setTableName(QStringLiteral("testpoints"));
    TestPointsTable.setIndexFieldNames(QStringLiteral("gage_id;test_point"));
    TestPointsTable.setMasterSource(&MasterDataSource, QStringLiteral("Gage_ID"), QStringLiteral("gage_id"));
    GageSettingsTable.setTableName(QStringLiteral("gagecolumns"));
    GageSettingsTable.setIndexFieldNames(QStringLiteral("order"));
    CalibrationSettingsTable.setTableName(QStringLiteral("calibrationcolumns"));
    CalibrationSettingsTable.setIndexFieldNames(QStringLiteral("order"));
    TestPointResultsTable.setTableName(QStringLiteral("testpointresults"));
    TestPointResultsTable.setIndexFieldNames(QStringLiteral("testpoint_id"));
    CalibrationHeaderQuery.setSql(
        QStringLiteral("select * from calibrationheader where gage_id = 1 order by calibrationdate desc"));
    CalibrationHeaderQuery.setUpdateTable(QStringLiteral("calibrationheader"));
    CalibrationHeaderQuery.setKeyField(QStringLiteral("calibration_id"));
    OverDueTable.setUpdateTable(QStringLiteral("gagemaster"));
    OverDueTable.setKeyField(QStringLiteral("gage_id"));

    UsersTable.setTableName(QStringLiteral("users"));
    PermissionsTable.setTableName(QStringLiteral("permissions"));
    GroupsTable.setTableName(QStringLiteral("groups"));
    GroupMembersTable.setTableName(QStringLiteral("groupmembers"));
    GroupAccessTable.setTableName(QStringLiteral("groupaccess"));
    UserAccessTable.setTableName(QStringLiteral("useraccess"));

    CompiledTestPoints.setFieldDefs({{QStringLiteral("id"), Field::Integer, 0, true},
                                     {QStringLiteral("testpoint"), Field::Text, 100, false},
                                     {QStringLiteral("result"), Field::Text, 100, false},
                                     {QStringLiteral("calibration_id"), Field::Integer, 0, false}});
    IconDataset.setFieldDefs({{QStringLiteral("id"), Field::Integer, 0, false},
                              {QStringLiteral("StatusNumber"), Field::Integer, 0, false},
                              {QStringLiteral("Description"), Field::Text, 70, false},
                              {QStringLiteral("IconFile"), Field::Text, 100, false}});
    IconDataset.setIndexFieldNames(QStringLiteral("StatusNumber"));
    IconDataset.setMasterSource(&MasterDataSource, QStringLiteral("CheckedOut"), QStringLiteral("StatusNumber"));

    for (Dataset *ds : {&MasterTable, &OverDueTable, &GageLogTable})
        connect(ds, &Dataset::afterPost, this, [this, ds] { share_posted_gage(*ds); });
    attachConnection();
}

// Three lists hold rows of gagemaster: a gage posted in one (a user typed on Find Gage, say) is read again into the
// other two, so the Check-In and Overdue grids show it as stored without a Refresh Grid. A list with an edit of its
// own keeps it; it is read again at its own post.
void TDataModule1::share_posted_gage(Dataset &posted)
{
    const int key = posted.fieldIndex(QStringLiteral("gage_id"));
    if (key < 0 || posted.recNo() < 0)
        return;
    const QVariant gageId = posted.currentValue(key);
    if (gageId.isNull())
        return;
    for (Dataset *other : {&MasterTable, &OverDueTable, &GageLogTable}) {
        if (other == &posted || !other->isActive() || other->isEditing())
            continue;
        try {
            other->reloadRecords({gageId});
        } catch (const DbError &) {
            // The gage is stored; this list shows its earlier values until it is read again.
        }
    }
}

// Every dataset of the module reads through the one connection.
void TDataModule1::attachConnection()
{
    for (Dataset *ds : findChildren<Dataset *>())
        ds->setConnection(&ADOConnection1);
}

QString resolve_database_path(const QString &database)
{
    return SettingsFilePath(database.isEmpty() ? QStringLiteral("gages.mdb") : database);
}

QString database_file_failure_title(const QString &databaseFile)
{
    const QFileInfo found(Connection::findFileWithoutCase(databaseFile));
    return found.exists() && !found.isDir() ? QStringLiteral("Database Not Available")
                                            : QStringLiteral("Database Not Found");
}

QString odbc_failure_title(const QString &error)
{
    switch (db_error_text::causeOf(db_error_text::Backend::Server, QString(), error)) {
    case DbError::Cause::LostConnection:
        return QStringLiteral("Database Server Not Reachable");
    case DbError::Cause::PermissionDenied:
        return QStringLiteral("Database Login Refused");
    default:
        return QStringLiteral("ODBC Database Not Found");
    }
}

QString dsn_file_problem(const QString &path)
{
    if (!QFileInfo::exists(path) || QFileInfo(path).isDir())
        return path;
    const QString why = readfile::problem(path);
    return why.isEmpty() ? QString() : path + QStringLiteral("\r\nThe file exists but cannot be read (%1).").arg(why);
}

QString no_database_kind_text(int kind)
{
    return QStringLiteral("DatabaseType=%1 in %2 names no kind of database this program connects to: 0 is a "
                          "database file, 1 an ODBC file DSN. Choose one under \"Settings - Database\" and save.")
        .arg(kind)
        .arg(settings_file_path());
}

QString resolve_dsn_path(const QString &dsnFile)
{
    return IsFullPath(dsnFile) ? dsnFile : Connection::findFileWithoutCase(SettingsFilePath(dsnFile));
}

QString odbc_dsn_driver(const QString &dataSourceName)
{
    return OdbcDsn::driverOfDataSource(dataSourceName);
}

QString security_groups_table()
{
    return database_type == dtUserGroups ? QStringLiteral("usergroups") : QStringLiteral("groups");
}

static void markFailed()
{
    no_database = true;
    pages_enabled = true;
}

// The Access file could not be used. A missing file shows its name alone; any other failure adds why.
bool TDataModule1::connectAccess(const QString &databaseFile)
{
    QString error;
    if (ADOConnection1.openSqliteFile(databaseFile, &error))
        return true;
    const QString found = Connection::findFileWithoutCase(databaseFile);
    const bool missing = !QFileInfo::exists(found);
    QFile file(found);
    if (QFileInfo(found).isFile() && !file.open(QIODevice::ReadOnly))   // there, but this user may not read it
        error = QStringLiteral("The file exists but cannot be read (%1).").arg(file.errorString());
    message_box(database_file_failure_title(databaseFile),
                missing ? databaseFile : databaseFile + QStringLiteral("\r\n") + error, mkInformation);
    markFailed();
    return false;
}

void TDataModule1::DataModuleCreate()
{
    const QString settingsPath = ProductCodes::UserDataPath + QStringLiteral("Tarnwick.ini");
    IniFile ini;
    QString unreadable;
    if (!ini.load(settingsPath, &unreadable))   // a file that is there is never taken as empty without a word
        message_box(QStringLiteral("Settings Not Readable"),
                    QStringLiteral("%1 exists but cannot be read (%2).\r\nThis run uses the default settings and "
                                   "does not write over the file.").arg(settingsPath, unreadable),
                    mkInformation);
    const QString section = QStringLiteral("Tarnwick");
    const QString database = ini.readString(section, QStringLiteral("Database"), QStringLiteral("gages.mdb"));
    database_type = int(ini.readInteger(section, QStringLiteral("DatabaseType"), dtAccess));
    const QString dsnFile = ini.readString(section, QStringLiteral("DSNFile"), QStringLiteral("gages.dsn"));

    if (database_type == dtAccess) {
        if (!connectAccess(resolve_database_path(database)))
            return;
    } else if (database_type == dtOdbc) {
        const QString path = resolve_dsn_path(dsnFile);
        if (const QString problem = dsn_file_problem(path); !problem.isEmpty()) {
            message_box(QStringLiteral("File DSN Not Found"), problem, mkInformation);
            markFailed();
            return;
        }
        QString error;
        if (!ADOConnection1.openDsnFile(path, &error)) {
            seam::plainMessage(QStringList{odbc_failure_title(error), error, QStringLiteral("-------"),
                                           ADOConnection1.connectionText(), OdbcDsn::maskedText(path)}
                                   .join(QStringLiteral("\r\n")));
            markFailed();
            return;
        }
        sql_dialect = Connection::dialectFromDriver(ADOConnection1.driverName(), sql_dialect);
    }

    if (!ADOConnection1.isOpen()) {
        message_box(QStringLiteral("Cannot connect to database"), no_database_kind_text(database_type), mkInformation);
        markFailed();   // kind 2 makes no connection: nothing can work without one
        return;
    }
    try {
        open_security_tables();
    } catch (const DbError &e) {
        message_box(QStringLiteral("Cannot connect to database"),
                    ADOConnection1.connectionText() + QStringLiteral("\r\n") + e.message(), mkInformation);
        ADOConnection1.close();
        markFailed();
        return;
    }
    login_title_ = QStringLiteral("Tarnwick Login");
}

void TDataModule1::open_security_tables()
{
    GroupsTable.setTableName(security_groups_table());
    for (Dataset *ds : {&UserAccessTable, &GroupsTable, &GroupMembersTable, &UsersTable, &PermissionsTable,
                        &GroupAccessTable})
        ds->open();
}

void TDataModule1::open_all_datasets(bool deferPageData)
{
    // The gage table behind two grids is read once (on a server too).
    Connection::SharedReads together(ADOConnection1);
    const bool wasDeferred = std::exchange(page_data_deferred_, deferPageData);
    if (!deferPageData)
        MasterTable.open();
    build_overdue_query(*this, overdue_odbc, overdue_by_uses);
    for (Dataset *ds : {&GageLogTable, &GageSettingsTable, &TestPointsTable, &CalibrationSettingsTable,
                        &TestPointResultsTable, &CalibrationHeaderQuery}) {
        if (deferPageData && (ds == &GageLogTable || ds == &TestPointsTable))
            continue;
        ds->open();
    }
    if (wasDeferred && !deferPageData && on_page_data_loaded)   // opened by another way than ensure_loaded
        on_page_data_loaded();
}

void TDataModule1::ensure_loaded()
{
    const bool deferred = page_data_deferred_ && database_connected();
    if (reading_ || read_again_later_ || (!deferred && !OverDueTable.hasUnreadRows()))
        return;
    reading_ = true;
    struct Done { bool &flag; ~Done() { flag = false; } } done{reading_};
    QString failure;
    try {
        OverDueTable.readRemaining();   // the start read only the rows shown first
        if (deferred) {
            Connection::SharedReads together(ADOConnection1);   // the gage table behind two grids, read once
            for (Dataset *ds : {&MasterTable, &GageLogTable, &TestPointsTable})
                if (!ds->isActive())
                    ds->open();
            MasterTable.first();
            page_data_deferred_ = false;
        }
    } catch (const DbError &error) {
        DbError told = error;
        told.setAction(QStringLiteral("Reading the gages"));
        failure = told.message();
    }
    // The views are bound in any case: what was read shows, and the rest fills them once it is read.
    if (deferred && on_page_data_loaded)
        on_page_data_loaded();
    if (failure.isEmpty())
        return;
    message_box(QStringLiteral("Database Error"), failure, mkInformation);
    // The command that met the failure goes on with what was read, without reading again; the next one reads again.
    read_again_later_ = true;
    QTimer::singleShot(0, this, [this] { read_again_later_ = false; });
}

bool TDataModule1::database_connected() const
{
    return ADOConnection1.isOpen();
}

void TDataModule1::reread_after_reconnect()
{
    // Masters before their details, so that a detail follows its master's record.
    QList<Dataset *> datasets{&MasterTable, &OverDueTable, &GageLogTable, &TestPointsTable, &GageSettingsTable,
                              &CalibrationSettingsTable, &TestPointResultsTable, &CalibrationHeaderQuery,
                              &TestPointsResultsQuery};
    for (Dataset *ds : findChildren<Dataset *>())
        if (!datasets.contains(ds))
            datasets << ds;
    for (Dataset *ds : std::as_const(datasets)) {
        if (!ds->isActive() || ds->kind() == Dataset::Kind::Memory)
            continue;
        // What the user typed into the record is taken aside, the rows are read, and it goes back into the same
        // record (a new one is added again), still to be saved.
        const Dataset::State state = ds->state();
        QList<std::pair<int, QVariant>> typed;
        // The edit goes on from the values it was based on, not from those read now: when another user changed the
        // record meanwhile, its save is refused as it would have been on a connection never lost.
        const QVariantList original = ds->editOriginal();
        QVariantList now;
        if (ds->isEditing()) {
            for (int column = 0; column < ds->fieldCount(); ++column)
                now << ds->currentValue(column);
            ds->cancel();
            for (int column = 0; column < now.size(); ++column) {
                const bool changed = state == Dataset::State::Insert ? !now.at(column).isNull()
                                                                     : ds->currentValue(column) != now.at(column);
                if (changed && !ds->isFieldReadOnly(column))
                    typed.append({column, now.at(column)});
            }
        }
        const QVariant key = ds->isEmpty() || ds->keyField().isEmpty()
                                 ? QVariant()
                                 : ds->fieldByName(ds->keyField()).value();
        try {
            ds->refresh();   // keeps the current record by its key
            if (state == Dataset::State::Edit && !typed.isEmpty() && !key.isNull()
                && ds->locate(ds->keyField(), {key})) {
                ds->resumeEdit(original, now);
                continue;
            } else if (state == Dataset::State::Insert && !typed.isEmpty()) {
                ds->append();
            } else {
                continue;
            }
            for (const auto &[column, value] : std::as_const(typed))
                ds->setCurrentValue(column, value);
        } catch (const DbError &) {
            return;   // lost again: the rows read before stay shown, and the next command tries again
        }
    }
}

bool TDataModule1::exec_sql(const QString &sql)
{
    if (sql.isEmpty())
        return false;
    // The statement's own errors go to the caller, after the cursor is back to normal.
    struct CursorReset
    {
        ~CursorReset()
        {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        }
    } cursorReset;
    return ADOConnection1.exec(sql) > 0;
}

QString TDataModule1::current_user_name() const { return current_user_; }
void TDataModule1::set_current_user_name(const QString &loginName) { current_user_ = loginName; }
QString TDataModule1::login_title() const { return login_title_; }

void set_bool_field(Dataset &dataset, const QString &fieldName, bool value)
{
    dataset.fieldByName(fieldName).setAsBoolean(value);
}

bool get_bool_field(Dataset &dataset, const QString &fieldName)
{
    return dataset.fieldByName(fieldName).asBoolean();
}
