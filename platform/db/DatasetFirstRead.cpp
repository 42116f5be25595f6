#include "platform/db/Dataset.h"

#include "platform/db/DatasetData.h"
#include "platform/db/DbError.h"
#include "platform/db/RowCursor.h"

#include <QtDebug>

#include <limits>
#include <optional>

// Reading the first rows at open and the rest later (setFirstRead): the rest is read in blocks as rows past those
// held are asked for, and whole before anything that needs every row.

void Dataset::setFirstRead(int rows) { d->firstRead = qMax(0, rows); }
bool Dataset::hasUnreadRows() const { return d->unread != nullptr; }
void Dataset::readRemaining() { holdAllRows(); }

// Called first by every call that needs all rows: finding, bookmarks, the filter, editing, reading again, changing
// what is read.
void Dataset::holdAllRows()
{
    if (d->unread)
        readOnTo(std::numeric_limits<int>::max(), false);
}

// Reads on until row `row` is held or the rows end. For a view (a row asked for while it paints), the views hear of a
// count found wrong only after the paint, and a failed read is not raised into the paint.
void Dataset::readOnTo(int row, bool forView)
{
    if (!d->unread || row < int(d->rows.size()))
        return;
    constexpr size_t block = 1024;
    const bool all = row == std::numeric_limits<int>::max();
    const size_t upTo = all ? std::numeric_limits<size_t>::max() : (size_t(row) / block + 1) * block;
    const size_t from = d->rows.size();
    if (all)
        d->rows.reserve(qMax(size_t(d->countedRows), from));
    bool ended = false;
    std::optional<DbError> failure;
    try {
        // A connection closed or opened again since took the open read with it: nothing more can come of it.
        if (d->unreadIsStale())
            throw DbError(DbError::Cause::LostConnection,
                          QStringLiteral("the connection to the database was closed before every row was read"),
                          QString());
        ended = readRows(*d->unread, upTo);
    } catch (const DbError &error) {
        failure = error;
        ended = true;
    }
    // Rows read before a failure stay: the ones before them are shown already.
    numberRows(from);
    for (size_t r = from; r < d->rows.size(); ++r)
        d->visible.append(int(r));
    if (!ended)
        return;
    endUnreadRows(forView);
    if (!failure)
        return;
    if (!forView)
        throw *failure;
    qWarning("The rest of the rows could not be read: %s", qPrintable(failure->message()));
}

// The read of the rest is done (or failed): its statement ends, so other programs may write the file again. When
// the rows found are not the rows counted (this connection changed some between), the count is what is held now
// and the views read again.
void Dataset::endUnreadRows(bool forView)
{
    const bool countChanged = d->countedRows != int(d->visible.size());
    d->unread.reset();
    d->countedRows = 0;
    if (!countChanged)
        return;
    if (forView)
        QMetaObject::invokeMethod(this, &Dataset::notifyReset, Qt::QueuedConnection);
    else
        notifyReset();
}
