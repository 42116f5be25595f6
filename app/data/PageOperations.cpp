/*
 * Shares page titles, the posting of pending edits and the screen cursor among page commands.
 * TarnwickTypes::posting_blocked keeps posting to one attempt until it is cleared elsewhere.
 */
#include "app/data/PageOperations.h"

#include "app/data/TarnwickTypes.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QCursor>
#include <QGuiApplication>

QString page_title(int page)
{
    switch (page) {
    case mpOverdue:
        return QStringLiteral("Overdue");
    case mpCheckIn:
        return QStringLiteral("Check-In");
    default:
        return QStringLiteral("Gages");
    }
}

void post_if_editing(DataSource *source)
{
    if (TarnwickTypes::posting_blocked || !source || !source->dataset())
        return;
    Dataset *dataset = source->dataset();
    if (!dataset->isEditing())
        return;
    // The flag is set whether or not the post succeeds; a failure still reaches the caller.
    struct Block { ~Block() { TarnwickTypes::posting_blocked = true; } } block;
    dataset->post();
}

void cancel_dataset(Dataset *dataset)
{
    if (dataset && dataset->isEditing())
        dataset->cancel();
}

namespace {

void set_screen_cursor(bool on, Qt::CursorShape shape)
{
    if (!on) {
        // Qt keeps override cursors on a stack; popping all of them lets one "off" undo any number
        // of "on" calls, and changing the top entry below keeps the stack one deep.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
}

}  // namespace

void set_wait_cursor(bool on)
{
    set_screen_cursor(on, Qt::WaitCursor);
}

void set_busy_cursor(bool on)
{
    set_screen_cursor(on, Qt::BusyCursor);
}
