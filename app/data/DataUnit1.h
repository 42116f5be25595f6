#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QObject>
#include <QString>

#include <functional>

// The data module: the one connection to the gage database and every dataset and data source of the program.
// Views own no data; they bind to the data sources here.
class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule1(QObject *parent = nullptr);   // disconnected; call DataModuleCreate
    ~TDataModule1() override;

    // Connects at start from the database keys of Tarnwick.ini in the user data folder and opens the security
    // tables; failures are reported and leave `no_database` and `pages_enabled` set. A settings file or database
    // file that is there but cannot be read is named as such.
    void DataModuleCreate();

    void open_security_tables();
    // Opens every dataset. With `deferPageData` the gage datasets behind the pages other than Overdue (MasterTable
    // with its test points, GageLogTable) stay closed until ensure_loaded, and OverDueTable reads only its first
    // rows (build_overdue_query), so that the Overdue page shows first.
    void open_all_datasets(bool deferPageData = false);
    // The one point through which those datasets are read when they were deferred: opens them once, on the first
    // record, then runs `on_page_data_loaded` (the views bind to them); first reads the overdue rows not read yet.
    // Does nothing when nothing is deferred. A read that fails (a missing table, a lost connection, a lock held too
    // long) is told in a message; `on_page_data_loaded` runs all the same, the datasets not read stay deferred, and
    // the next call after the command that met the failure reads them again. Raises nothing.
    void ensure_loaded();
    bool page_data_deferred() const { return page_data_deferred_; }
    std::function<void()> on_page_data_loaded;
    bool database_connected() const;
    // After the connection to the server was lost and opened again: every open dataset reads its rows again and
    // stays on the record it was on (by its key). An edit that was pending stays pending, with what was typed: it
    // was not saved, the user is told to check it and try again, and the next save stores it; nothing is written on
    // the user's behalf. Runs from the event loop
    // once the failed command has ended (the connection asks for it as it opens again), or when called.
    void reread_after_reconnect();
    // Runs one statement; false for an empty text (nothing is run) and for a statement that changed no row.
    // Raises DbError when the statement fails.
    bool exec_sql(const QString &sql);
    // Login name of the current user; the security manager sets it at login.
    QString current_user_name() const;
    void set_current_user_name(const QString &loginName);
    // The title the login dialog gets once connected ("Tarnwick Login").
    QString login_title() const;

    // Components, named as the rest of the program refers to them.
    Connection ADOConnection1;
    Dataset MasterTable, OverDueTable, GageLogTable, TestPointsTable, GageSettingsTable, CalibrationSettingsTable,
        TestPointResultsTable, CalibrationHeaderQuery, TestPointsResultsQuery;
    Dataset UsersTable, PermissionsTable, GroupsTable, GroupMembersTable, GroupAccessTable, UserAccessTable;
    Dataset CompiledTestPoints, IconDataset;
    DataSource MasterDataSource, OverdueDataSource, GageLogDataSource, TestPointsDataSource, __ColumnDataSource,
        __CalibrationSettingsDataSource, CalibrationHeaderDataSource;
    DataSource UsersDatasource, PermissionsDataSource, GroupsDataSource, GroupMembersDataSource,
        GroupAccessDataSource, UserAccessDataSource;
    DataSource CompiledTestPointsDataSource;

    // The settings page's choices open_all_datasets builds the overdue query with (the ODBC radio and "Use Overdue
    // by Number of Uses"); the main window sets them before the connection is re-initialised.
    bool overdue_odbc = false;
    bool overdue_by_uses = false;

private:
    void setUpComponents();
    void share_posted_gage(Dataset &posted);
    void attachConnection();
    bool connectAccess(const QString &databaseFile);
    bool connectOdbc(const QString &dsnFile);
    bool page_data_deferred_ = false;
    bool reading_ = false;             // ensure_loaded is running (binding the views may ask for it again)
    bool read_again_later_ = false;    // a read failed within the command still running
    QString current_user_;
    QString login_title_;
};

// The one data module, created before the main window.
inline TDataModule1 *DataModule1 = nullptr;

// The security groups table: "usergroups" for database kind 2, else "groups".
QString security_groups_table();

// Boolean fields, the same for every connection kind and dialect. The caller puts the dataset in edit or insert
// state and posts. Both raise DbError for a field name the dataset does not have.
void set_bool_field(Dataset &dataset, const QString &fieldName, bool value);
bool get_bool_field(Dataset &dataset, const QString &fieldName);

// The driver of an ODBC data source name from the user's, then the system's list; "" when empty or not listed.
QString odbc_dsn_driver(const QString &dataSourceName);

// Resolves the DSN file name of the settings to a path (SettingsFilePath), found without regard to case.
QString resolve_dsn_path(const QString &dsnFile);
// Resolves the `Database` setting of kind 0 (SettingsFilePath): empty means "gages.mdb".
QString resolve_database_path(const QString &database);
// The title of the message when the database file of kind 0 could not be opened: "Database Not Found" when nothing
// (or a folder) is there, "Database Not Available" for a file that exists (locked, not a database, unreadable).
QString database_file_failure_title(const QString &databaseFile);
// Why the DSN file at `path` (resolve_dsn_path) cannot be used: the body of "File DSN Not Found", the path alone
// for a missing file, the path and the reason for one that is there but cannot be read (a pipe, a device, a file
// far too large). Empty when it can be read.
QString dsn_file_problem(const QString &path);
// The title of the message when the ODBC connection could not be opened, by what failed: "Database Server Not
// Reachable" (the server is down or out of reach), "Database Login Refused" (user name or password), else "ODBC
// Database Not Found".
QString odbc_failure_title(const QString &error);
// The body of the message for a database kind that makes no connection (kind 2 and any unknown value).
QString no_database_kind_text(int kind);
