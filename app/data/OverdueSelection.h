#pragma once

#include <QDate>
#include <QString>

// Which gages the Overdue page lists: the horizon date and the filter of the overdue query. The pure functions
// here take everything they depend on as arguments, so the exact statement text of every connection kind and
// dialect stays testable without a database.

// Settings key OverDueTime and the three radio buttons of the settings page.
enum TOverdueHorizon { ohOneDay = 1, ohOneWeek = 2, ohOneMonth = 3 };

// The horizon for a stored OverDueTime choice, counted from `today`: 0 and 1 one day, 2 one week, 3 one calendar
// month (the day clamped to the end of a shorter month). Any other value also gives one day, so the first query
// always has a valid date to compare with.
QDate overdue_horizon_for(int choice, const QDate &today);

// The choice a stored OverDueTime selects on the settings page: 1, 2 or 3; 0 reads as 1; anything else selects
// no radio and gives 0.
int overdue_radio_for(int choice);

// 27 August 2025 gives 2025/08/27.
QString date_to_iso_slash(const QDate &date);

// The text enclosed in single quotes with every single quote inside doubled.
QString sql_quoted(const QString &text);

// The condition of the overdue query. `odbc` is the connection kind (the ODBC radio of the settings page);
// `dialect` the connection's TSqlDialect; `byUses` the option "Use Overdue by Number of Uses" with both fields
// UsesSinceCalibration and MaxUses present in gagemaster.
QString overdue_filter(bool odbc, int dialect, const QDate &horizon, bool byUses);

// The whole statement of the overdue query.
QString overdue_query_text(bool odbc, int dialect, const QDate &horizon, bool byUses);

// The overdue query as the program runs it: the statement above, and on an SQLite file (where a date column keeps
// any text) also the active gages of frequency above 0 whose due date is a text that is no date: their due date
// cannot be known, so they are listed as due rather than left out. Other connections keep typed date columns.
QString overdue_statement(bool odbc, int dialect, const QDate &horizon, bool byUses);
