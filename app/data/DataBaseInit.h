#pragma once

#include <QObject>
#include <QString>

// Re-initialises the connection of DataModule1 at start from the settings frame's texts (the Access file, already
// resolved against the user data folder, and the DSN file name), then opens every dataset and the security tables.
// Returns false after a failure, which it has reported and marked (`no_database`, `pages_enabled`); the main window
// then shows page 0. `driverLabel` receives what the settings frame shows as the connection's driver.
// Binding the views and creating their columns is the main window's part, after this returns true.
// With `deferPageData` the datasets of the pages other than Overdue are left for TDataModule1::ensure_loaded.
// `failureReported`: the data module's creation has just told the user why this database cannot be opened; a
// failure here is then marked and remembered (last_connection_failure) without telling the same thing again.
bool init_database(const QString &accessDatabaseFile, const QString &dsnFile, QString *driverLabel = nullptr,
                   bool deferPageData = false, bool failureReported = false);

// What the last failed init_database tried to open (the database file or the DSN file) and why it failed, in one
// line, for the window to show while it runs without data. Empty while no attempt has failed.
struct ConnectionFailure
{
    QString target;
    QString reason;
};
const ConnectionFailure &last_connection_failure();

// The module that holds init_database. It keeps no state: it exists only so that every unit of the program has its
// one instance from the end of the start until the process ends, like the forms.
class TDataInitModule : public QObject
{
public:
    TDataInitModule() { setObjectName(QStringLiteral("DataInitModule")); }
};

inline TDataInitModule *DataInitModule = nullptr;
