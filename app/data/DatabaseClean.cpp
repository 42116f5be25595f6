#include "app/data/DatabaseClean.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/ini/SharedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace DatabaseClean {

const QList<Link> &links()
{
    static const QList<Link> passes{
        {"calibrationheader", "calibration_id", "gage_id", "gagemaster", "Deleted calibration ID #"},
        {"testpoints", "testpoint_id", "gage_id", "gagemaster", "Deleted test point ID #"},
        {"testpointresults", "testpointresults_id", "testpoint_id", "testpoints", "Deleted test point result ID #"},
    };
    return passes;
}

namespace {

// A key as the cleaning reads it: an integer, a missing value counting as 0 (which no parent has).
qint64 key_of(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

QSet<qint64> parent_keys(Connection &connection, const Link &link)
{
    QSet<qint64> keys;
    QSqlQuery q = connection.select(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(link.key),
                                                                             QLatin1String(link.parent)));
    while (q.next())
        keys.insert(key_of(q.value(0)));
    return keys;
}

// One pass: the child rows are read first, then each orphan is deleted by its own key. The parents are read at
// the start of the pass, so test points removed by the pass before take their results with them.
void clean_pass(Connection &connection, const Link &link, Summary &summary,
                const std::function<void(const QString &)> &status, const std::function<void()> &pump)
{
    const QSet<qint64> parents = parent_keys(connection, link);
    QList<std::pair<QVariant, qint64>> children;
    QSqlQuery q = connection.select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                        .arg(QLatin1String(link.childKey), QLatin1String(link.key),
                                             QLatin1String(link.child)));
    while (q.next())
        children.append({q.value(0), key_of(q.value(1))});
    q.finish();
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(link.child),
                                                                           QLatin1String(link.childKey));
    for (const auto &[own, parent] : children) {
        if (pump)
            pump();
        ++summary.checked;
        if (parents.contains(parent))
            continue;
        connection.exec(remove, {own});
        if (status)
            status(QLatin1String(link.status) + QString::number(parent));
        ++summary.removed;
    }
}

}  // namespace

Summary clean_database(Connection &connection, const std::function<void(const QString &)> &status,
                       const std::function<void()> &pump)
{
    Summary summary;
    // A try the server undid (a deadlock) counted rows it did not remove: each try counts afresh.
    connection.runInTransaction([&] {
        summary = Summary();
        for (const Link &link : links())
            clean_pass(connection, link, summary, status, pump);
    });
    return summary;
}

QString compact_copy_path(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QStringLiteral("/tmp_") + info.fileName();
}

QString compact_database(Connection &connection)
{
    if (!connection.isOpen() || connection.kind() != Connection::SqliteFile)
        return QStringLiteral("Only a database file can be compacted.");
    const QString file = connection.connectionText();
    const QString copy = compact_copy_path(file);
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        return QStringLiteral("Cannot remove the old copy %1.").arg(copy);
    QString why;
    if (!sharedfile::copy_shared_file(file, copy, &why))
        return why;
    try {
        connection.exec(QStringLiteral("VACUUM"));
    } catch (const DbError &e) {
        return e.message() + QStringLiteral("\r\nThe database is unchanged; a copy was kept as ") + copy;
    }
    QFile::remove(copy);
    return QString();
}

}  // namespace DatabaseClean

DatasetPause::DatasetPause(QObject *owner)
{
    const QList<Dataset *> datasets = owner->findChildren<Dataset *>(Qt::FindDirectChildrenOnly);
    // A pending edit is saved first, before anything is closed: one the database refuses stops here with its
    // error, and nothing has been closed or lost.
    for (Dataset *ds : datasets)
        if (ds->isActive() && ds->isEditing() && ds->kind() != Dataset::Kind::Memory)
            ds->post();
    for (Dataset *ds : datasets) {
        if (!ds->isActive() || ds->kind() == Dataset::Kind::Memory)
            continue;
        ds->close();
        closed_.append(ds);
    }
}

DatasetPause::~DatasetPause()
{
    reopen();
}

QString DatasetPause::reopen()
{
    QString first;
    const QList<QPointer<Dataset>> datasets = std::exchange(closed_, {});
    for (const QPointer<Dataset> &ds : datasets) {
        if (!ds)
            continue;
        try {
            ds->open();
        } catch (const DbError &e) {
            if (first.isEmpty())
                first = e.message();
        }
    }
    return first;
}
