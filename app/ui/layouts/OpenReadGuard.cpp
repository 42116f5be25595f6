/*
 * Reads the rest of a partly read dataset just before any top-level window other than the main
 * window shows. watch installs a guard as an application-wide event filter, and only while rows
 * remain unread. The guard belongs to the main window and ends itself by removing the filter and
 * calling deleteLater: when the dataset is destroyed, when a show finds nothing left to read, or
 * just before it reads the rest.
 */
#include "app/ui/layouts/OpenReadGuard.h"

#include "app/common/MymessageVCL.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

void OpenReadGuard::watch(Dataset &dataset, QWidget *mainWindow)
{
    if (!dataset.hasUnreadRows() || !qApp)
        return;
    qApp->installEventFilter(new OpenReadGuard(dataset, mainWindow));
}

OpenReadGuard::OpenReadGuard(Dataset &dataset, QWidget *mainWindow)
    : QObject(mainWindow), dataset_(dataset), mainWindow_(mainWindow)
{
    connect(&dataset, &QObject::destroyed, this, &OpenReadGuard::finish);
}

void OpenReadGuard::finish()
{
    if (qApp)
        qApp->removeEventFilter(this);
    deleteLater();
}

bool OpenReadGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Every event passes on, since the filter always returns false.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    if (!dataset_.hasUnreadRows()) {   // read by the first paint or a command meanwhile
        finish();
        return false;
    }
    const auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || widget == mainWindow_)
        return false;
    // Ended before the read, so the guard is gone whether the read succeeds or throws.
    finish();
    try {
        dataset_.readRemaining();
    } catch (const DbError &error) {
        // Told once the window that is showing has shown; the dataset holds the rows read before the failure.
        const QString message = error.message();
        QTimer::singleShot(0, mainWindow_, [message] {
            message_box(QStringLiteral("Database Error"), message, mkInformation);
        });
    }
    return false;
}
