#pragma once

// Every command a user can start, declared once with what it does first to what was typed and not stored yet
// (app/ui/PendingEdits): store it, ask about it, or nothing because the command moves no record and reads nothing
// again. Commands are started through here - the buttons, menu items and shortcuts are connected with
// commands::connect, the other starts (a page tab, closing the window, a script, a header click) call commands::run -
// so the step before the command is never left to the command's own code.

#include <QString>

#include <functional>
#include <span>

class QAbstractButton;
class QAction;
class QObject;
class QShortcut;

namespace commands {

enum class Before {
    Store,     // what was typed anywhere is handed over and stored; the command does not run when that fails
    Ask,       // as Store, but the Edit Gage rows and the calibration editor ask first: the command moves their record
    Nothing,   // the command moves no record, reads nothing again and changes no gage
};

struct Command
{
    const char *name;   // the objectName of what starts it, or the name its caller runs it by
    Before before;
    // Ask: the question about the Edit Gage rows, as this command words it. Without a title the command asks itself,
    // once it knows that their gage moves (a scanned code may name the gage shown): the rows are left to it.
    const char *title = "Changes have not been saved";
    const char *body = "Save?";
};

// The table, in the order of the window's pages.
std::span<const Command> table();
// The declared command of that name; nullptr when none is declared.
const Command *find(const QString &name);

// Runs `work` as the command `name`: first the table's step; `work` runs only when that step let it. A name the table
// does not hold is run as Store (the safe side) and reported as a warning. Returns whether `work` ran.
bool run(const QString &name, const std::function<void()> &work);
// The step alone (for starts that cannot wrap their work, such as a page change already shown): true to go on.
bool before(const QString &name);

// Connect a trigger, by its objectName, to its work through run(); the trigger is marked as connected so.
void connect(QAction *action, QObject *context, const std::function<void()> &work);
void connect(QAbstractButton *button, QObject *context, const std::function<void()> &work);
void connect(QShortcut *shortcut, QObject *context, const std::function<void()> &work);
// For a trigger whose owner raises its command (the ribbon's File button): marked as started through the table, where
// the owner's signal is connected to run().
void mark_connected(QObject *trigger);
// Whether the trigger was connected through the table.
bool connected(const QObject *trigger);

}  // namespace commands
