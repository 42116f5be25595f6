#pragma once

#include <QString>

class DataSource;
class Dataset;

// Operations every page command shares: the posting rule for pending edits, the two screen cursors, and the titles
// the navigation captions show. Page numbers are TMainPage (app/data/TarnwickTypes.h).

// "Overdue" for page 0, "Check-In" for page 4, "Gages" for every other page.
QString page_title(int page);

// Posts the pending edit or insert of the source's dataset, at most once between two page changes, refreshes or
// settings saves: after a post attempt (also a failed one) posting_blocked is set and further calls do nothing
// until it is cleared. Nothing happens without a source or dataset, or while the dataset is browsing.
// A failed post raises the dataset's DbError to the caller; the edit stays pending.
void post_if_editing(DataSource *source);

// Cancels the dataset's pending edit or insert.
void cancel_dataset(Dataset *dataset);

// The screen cursor: one setting, not a stack, so any number of "on" calls end with one "off".
// set_wait_cursor shows the hourglass around refreshes; set_busy_cursor the busy cursor around loops over rows.
void set_wait_cursor(bool on);
void set_busy_cursor(bool on);
