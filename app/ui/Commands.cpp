/*
 * Looks up a command by name in the declared table and runs the step it declares before its work:
 * nothing, ask first, or store what was typed. Actions, buttons and shortcuts are connected so
 * that their signal calls run() with the trigger's objectName. Each connected trigger is tagged
 * with a dynamic property, and connected() reads that tag back. run() calls the work only when
 * before() returned true.
 */
#include "app/ui/Commands.h"

#include "app/ui/PendingEdits.h"

#include <QAbstractButton>
#include <QAction>
#include <QShortcut>
#include <QVariant>

namespace commands {

namespace {

// The dynamic property name. A trigger never marked has no such property, and its invalid QVariant
// converts to false.
constexpr char kConnected[] = "commandConnected";

}  // namespace

void mark_connected(QObject *trigger)
{
    if (trigger)
        trigger->setProperty(kConnected, true);
}

const Command *find(const QString &name)
{
    // A linear scan where the first match wins, so a name declared twice always resolves to its
    // earlier entry.
    for (const Command &command : table())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

bool before(const QString &name)
{
    const Command *command = find(name);
    if (!command)
        qWarning("Command %s is not declared; its typed values are stored first", qPrintable(name));
    // An undeclared name falls to Store, so Ask is only reached with a found command and
    // `command->title` is never read through null.
    switch (command ? command->before : Before::Store) {
    case Before::Nothing:
        return true;
    case Before::Ask:
        // A command that asks itself (the scan) settles the calibration editor and the Edit Gage rows once it
        // knows they would be emptied or moved: a scan of the gage shown, or a script that moves nothing, keeps them.
        if (!command->title)
            return pending_edits::store_edits(pending_edits::GageRows::Leave);
        // The command's own title and body word the question; the answer decides whether the
        // command goes on.
        return pending_edits::ask_first(QString::fromLatin1(command->title), QString::fromLatin1(command->body));
    case Before::Store:
        break;
    }
    return pending_edits::store_edits();
}

bool run(const QString &name, const std::function<void()> &work)
{
    if (!before(name))
        return false;
    work();
    return true;
}

void connect(QAction *action, QObject *context, const std::function<void()> &work)
{
    if (!action)
        return;
    mark_connected(action);
    // The objectName is read when the signal fires, not when connecting. The connection ends with
    // `context`.
    QObject::connect(action, &QAction::triggered, context, [action, work] { run(action->objectName(), work); });
}

void connect(QAbstractButton *button, QObject *context, const std::function<void()> &work)
{
    if (!button)
        return;
    mark_connected(button);
    QObject::connect(button, &QAbstractButton::clicked, context, [button, work] { run(button->objectName(), work); });
}

void connect(QShortcut *shortcut, QObject *context, const std::function<void()> &work)
{
    if (!shortcut)
        return;
    mark_connected(shortcut);
    QObject::connect(shortcut, &QShortcut::activated, context,
                     [shortcut, work] { run(shortcut->objectName(), work); });
}

bool connected(const QObject *trigger)
{
    // Both a null trigger and one never marked give false.
    return trigger && trigger->property(kConnected).toBool();
}

}  // namespace commands
