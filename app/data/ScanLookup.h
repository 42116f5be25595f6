#pragma once

#include <QString>

class Connection;

// The scan window's question to the gage database: is there a gage with this serial number that meets a
// condition? The code is a bound value, compared whole and without regard to case on every back end (some servers
// compare texts by their bytes); the condition is a text of the program's own, never one typed by anybody.
// Raises DbError when the query fails.
bool gage_exists_where(Connection &db, const QString &code, const QString &condition);
