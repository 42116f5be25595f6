#pragma once

#include <QDate>

class TDataModule1;

// The overdue query of the data module, built from the horizon and the settings page's choices.
//
// The horizon is kept as a date (TarnwickTypes::overdue_horizon), never as the locale's text read back, so no
// locale can change which gages are overdue.

// Sets the horizon from the chosen radio (TOverdueHorizon: 1 day, 2 week, 3 month; anything else one day), counted
// from today's local date.
void compute_overdue_horizon(int radio);

// More rows than the tallest window shows at once.
extern int overdue_rows_before_paint;
QDate current_overdue_horizon();   // today + 1 day while no horizon was set

// Builds the text of OverDueTable for the connection kind the settings page shows (`odbc`) and the connection's
// dialect, and opens it. With `byUses`, the uses condition is added when gagemaster has both UsesSinceCalibration
// and MaxUses; otherwise the user is told to turn the option off and the query opens without it.
// Errors of the database while opening reach the caller (DbError).
// At the window's start (the data module's page data deferred), only the first `overdue_rows_before_paint` rows
// are read before the first paint, the rest right after it; the count is the whole count from the start.
void build_overdue_query(bool odbc, bool byUses);
void build_overdue_query(TDataModule1 &dm, bool odbc, bool byUses);   // the same on a given data module
