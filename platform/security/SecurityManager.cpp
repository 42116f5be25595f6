/*
 * Keeps the users, groups, memberships and permissions in the database, together with the login
 * state of this process. Every query names its table through table(), which throws DbError without
 * a connection and maps "groups" to the configured groups table. login and loginTrusted both look
 * the user up with findUser and end in finishLogin. finishLogin refuses a disabled user, stamps
 * the access, may replace an old-encoding password with Argon2id, records the current user and
 * merges that user's own and group permissions through reloadPermissions. Signals announce each
 * login, each refusal of a disabled user, each logout and each change of permissions.
 */
#include "platform/security/SecurityManager.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/security/PasswordHash.h"

#include <QSqlQuery>
#include <QVariant>

struct SecurityManager::Data
{
    Connection *connection = nullptr;
    QString groupsTable = QStringLiteral("groups");
    // Encodes a password the old way to compare it with Legacy texts; without an encoder no Legacy
    // text matches.
    LegacyEncoder legacyEncoder;
    QString currentUser;
    // Without duplicates by case-insensitive comparison; empty while nobody is logged in.
    QStringList permissions;   // sorted, merged
};

struct SecurityManager::StoredUser
{
    QString loginName;
    QString password;
    bool enabled = false;
};

SecurityManager::SecurityManager(QObject *parent) : QObject(parent), d(new Data) {}

SecurityManager::~SecurityManager()
{
    delete d;
}

void SecurityManager::setConnection(Connection *connection)
{
    d->connection = connection;
}

Connection *SecurityManager::connection() const
{
    return d->connection;
}

void SecurityManager::setGroupsTable(const QString &table)
{
    d->groupsTable = table;
}

QString SecurityManager::groupsTable() const
{
    return d->groupsTable;
}

void SecurityManager::setLegacyEncoder(LegacyEncoder encoder)
{
    d->legacyEncoder = std::move(encoder);
}

QString SecurityManager::table(const char *name) const
{
    if (!d->connection)
        throw DbError(QStringLiteral("No database connection"));
    // Only the name "groups" is redirected, so every query on the groups table follows
    // setGroupsTable; the name then passes through the connection's quoteIdentifier.
    const QString real = qstrcmp(name, "groups") == 0 ? d->groupsTable : QString::fromLatin1(name);
    return d->connection->quoteIdentifier(real);
}

// Dates and times of day are text on SQLite (our storage convention); elsewhere the driver binds date-time values.
// A time of day is kept on the base date 1899-12-30, as the old database files hold it.
QVariant SecurityManager::dateValue(const QDateTime &moment, bool timeOnly) const
{
    // Example: a moment at 14:30 gives that day at 00:00 for a date column and 1899-12-30 14:30
    // for a time column; users() later joins the two columns again.
    const QDateTime value = timeOnly ? QDateTime(QDate(1899, 12, 30), moment.time())
                                     : QDateTime(moment.date(), QTime(0, 0));
    if (d->connection->isSqlite())
        return Field::dateTimeText(value);
    return value;
}

QString SecurityManager::storedPassword(const QString &password) const
{
    // Only a null result means failure; the empty text made for the empty password is stored as it
    // is.
    const QString stored = security::hashPassword(password);
    if (stored.isNull())
        throw DbError(QStringLiteral("The password could not be encoded (out of memory)."));
    return stored;
}

// Collects the first column of every row as text; no rows give an empty list.
QStringList SecurityManager::column(const QString &sql, const QVariantList &values)
{
    QStringList result;
    QSqlQuery query = d->connection->select(sql, values);
    while (query.next())
        result << query.value(0).toString();
    return result;
}

bool SecurityManager::isValidName(const QString &name)
{
    // Blank-only names are refused, but the limit of 50 counts the untrimmed name; any control
    // character, such as a tab or newline, refuses the name.
    if (name.trimmed().isEmpty() || name.size() > 50)
        return false;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// --- logging in

bool SecurityManager::findUser(const QString &loginName, StoredUser *out)
{
    // The name is compared by the database's own equality, so whether case matters depends on the
    // column; the stored spelling is what is returned and used afterwards.
    QSqlQuery query = d->connection->select(
        QStringLiteral("SELECT loginname, password, enabled FROM %1 WHERE loginname = ?").arg(table("users")),
        {loginName});
    if (!query.next())
        return false;
    out->loginName = query.value(0).toString();
    out->password = query.value(1).toString();
    // A NULL enabled column counts as enabled.
    out->enabled = query.value(2).isNull() || Field::toBoolean(query.value(2));
    return true;
}

bool SecurityManager::passwordMatches(const QString &password, const QString &stored, bool *upgrade) const
{
    *upgrade = false;
    // Empty matches only the empty password; Unknown never matches.
    switch (security::storedForm(stored)) {
    case security::StoredForm::Empty:
        return password.isEmpty();
    case security::StoredForm::Argon2id:
        return security::verifyArgon2id(password, stored);
    case security::StoredForm::Legacy: {
        // An old-encoding text matches only through the legacy encoder, and a match sets upgrade
        // so that the caller stores an Argon2id string instead; no encoder, or a null result from
        // it, means no match.
        const QString encoded = d->legacyEncoder ? d->legacyEncoder(password) : QString();
        if (encoded.isNull())
            return false;
        *upgrade = security::equalsConstantTime(encoded.toLatin1(), stored.toLatin1());
        return *upgrade;
    }
    case security::StoredForm::Unknown:
        break;
    }
    return false;
}

SecurityManager::LoginResult SecurityManager::login(const QString &loginName, const QString &password)
{
    StoredUser user;
    bool upgrade = false;
    const bool found = findUser(loginName, &user);
    if (!found || !passwordMatches(password, user.password, &upgrade)) {
        // A refusal takes the time of an Argon2id check whatever the reason, so it tells nothing of the user name.
        if (!found || security::storedForm(user.password) != security::StoredForm::Argon2id)
            security::spendCheckTime(password);
        // Every refusal gives WrongPassword; a disabled user is told apart only after the password
        // matched.
        return LoginResult::WrongPassword;
    }
    // storedPassword throws DbError when hashing fails, and the login then ends with that
    // exception rather than a result.
    return finishLogin(user, upgrade ? storedPassword(password) : QString());
}

SecurityManager::LoginResult SecurityManager::loginTrusted(const QString &loginName)
{
    StoredUser user;
    // Takes no password, for callers that vouch for the user themselves; an empty or unknown name
    // is refused without the timing cost.
    if (loginName.isEmpty() || !findUser(loginName, &user))
        return LoginResult::WrongPassword;
    return finishLogin(user, QString());
}

// The common end of a login whose credentials were accepted. `newStored`, when not empty, replaces a stored text of
// the old encoding; the condition on the old text keeps a concurrent change of password from being overwritten.
SecurityManager::LoginResult SecurityManager::finishLogin(const StoredUser &user, const QString &newStored)
{
    // A disabled user is refused before anything is written, and the current user and permissions
    // stay as they were.
    if (!user.enabled) {
        emit disabledLogin(user.loginName);
        return LoginResult::Disabled;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString users = table("users");
    // A read-only database still lets its users in to look; the access stamp and an upgrade wait for a writable one.
    const bool writable = !d->connection->isReadOnly();
    // The stamp waits for reads still open on the connection (the window's first rows at the start), so that it
    // does not make them read every remaining row before the window is shown.
    if (writable)
        d->connection->execAfterReads(QStringLiteral("UPDATE %1 SET accesscount = COALESCE(accesscount, 0) + 1, lastaccess = ?, "
                                           "lastacctime = ? WHERE loginname = ?").arg(users),
                            {dateValue(now, false), dateValue(now, true), user.loginName});
    if (writable && !newStored.isEmpty()) {
        d->connection->exec(QStringLiteral("UPDATE %1 SET password = ? WHERE loginname = ? AND password = ?").arg(users),
                            {newStored, user.loginName, user.password});
    }
    // The current user is set before reloadPermissions, which reads permissions only while someone
    // is logged in.
    d->currentUser = user.loginName;
    reloadPermissions();
    emit successfulLogin(user.loginName);
    return LoginResult::Success;
}

void SecurityManager::logout()
{
    // loggedOut is emitted only when someone was logged in, but permissionsChanged every time.
    const bool wasLoggedIn = isLoggedIn();
    d->currentUser.clear();
    d->permissions.clear();
    if (wasLoggedIn)
        emit loggedOut();
    emit permissionsChanged();
}

bool SecurityManager::isLoggedIn() const
{
    return !d->currentUser.isEmpty();
}

QString SecurityManager::currentUser() const
{
    return d->currentUser;
}

bool SecurityManager::hasPermission(const QString &permission) const
{
    // Case-insensitive, as reloadPermissions removes duplicates.
    return d->permissions.contains(permission, Qt::CaseInsensitive);
}

QStringList SecurityManager::permissions() const
{
    return d->permissions;
}

void SecurityManager::reloadPermissions()
{
    QStringList merged;
    if (isLoggedIn()) {
        // The user's own grants come first, then those of every group the user belongs to, joined
        // through the membership table.
        merged = userPermissions(d->currentUser);
        merged += column(QStringLiteral("SELECT a.permission FROM %1 a INNER JOIN %2 m ON m.GroupName = a.groupname "
                                        "WHERE m.username = ?").arg(table("groupaccess"), table("groupmembers")),
                         {d->currentUser});
    }
    QStringList unique;
    // Example: grants "Edit", "edit" and "" become one "Edit": the first spelling seen is kept and
    // empty texts are dropped.
    for (const QString &permission : std::as_const(merged)) {
        if (!permission.isEmpty() && !unique.contains(permission, Qt::CaseInsensitive))
            unique << permission;
    }
    unique.sort(Qt::CaseInsensitive);
    d->permissions = unique;
    emit permissionsChanged();
}

bool SecurityManager::checkPassword(const QString &loginName, const QString &password)
{
    StoredUser user;
    bool upgrade = false;
    // Checks without logging in: no access stamp, no upgrade of an old-encoding text and no
    // signals.
    return findUser(loginName, &user) && passwordMatches(password, user.password, &upgrade);
}

bool SecurityManager::changePassword(const QString &oldPassword, const QString &newPassword)
{
    // The old password must be confirmed even for the current user; setPassword may still throw
    // DbError.
    if (!isLoggedIn() || !checkPassword(d->currentUser, oldPassword))
        return false;
    setPassword(d->currentUser, newPassword);
    return true;
}

// --- users

QList<SecurityManager::User> SecurityManager::users()
{
    QList<User> result;
    QSqlQuery query = d->connection->select(
        QStringLiteral("SELECT loginname, fullname, enabled, accesscount, createddate, lastaccess, lastacctime "
                       "FROM %1 ORDER BY loginname").arg(table("users")));
    while (query.next()) {
        User user;
        user.loginName = query.value(0).toString();
        user.fullName = query.value(1).toString();
        user.enabled = query.value(2).isNull() || Field::toBoolean(query.value(2));
        user.accessCount = query.value(3).toInt();
        user.created = Field::toDateTime(query.value(4));
        const QDateTime date = Field::toDateTime(query.value(5));
        const QDateTime time = Field::toDateTime(query.value(6));
        // Date and time of the last access are kept in two columns; without a valid date there is
        // no last access, and a missing time means midnight.
        if (date.isValid())
            user.lastAccess = QDateTime(date.date(), time.isValid() ? time.time() : QTime(0, 0));
        result << user;
    }
    return result;
}

bool SecurityManager::userExists(const QString &loginName)
{
    StoredUser user;
    return findUser(loginName, &user);
}

SecurityManager::User SecurityManager::user(const QString &loginName)
{
    // Reads all users and returns the first case-insensitive match; an unknown name gives a
    // default User with an empty login name.
    for (const User &u : users()) {
        if (u.loginName.compare(loginName, Qt::CaseInsensitive) == 0)
            return u;
    }
    return User();
}

void SecurityManager::addUser(const QString &loginName, const QString &fullName, const QString &password, bool enabled)
{
    if (!isValidName(loginName))
        throw DbError(QStringLiteral("Invalid user name"));
    if (userExists(loginName))
        throw DbError(QStringLiteral("The user %1 already exists").arg(loginName));
    const QDateTime now = QDateTime::currentDateTime();
    // The enabled flag is written as -1 or 0, and the creation date and time go to separate
    // columns as dateValue forms them.
    d->connection->exec(QStringLiteral("INSERT INTO %1 (loginname, fullname, password, accesscount, createddate, "
                                       "createdtime, enabled) VALUES (?, ?, ?, 0, ?, ?, ?)").arg(table("users")),
                        {loginName, fullName, storedPassword(password), dateValue(now, false), dateValue(now, true),
                         enabled ? -1 : 0});
}

void SecurityManager::updateUser(const QString &loginName, const QString &fullName, bool enabled)
{
    d->connection->exec(QStringLiteral("UPDATE %1 SET fullname = ?, enabled = ? WHERE loginname = ?").arg(table("users")),
                        {fullName, enabled ? -1 : 0, loginName});
}

void SecurityManager::setPassword(const QString &loginName, const QString &password)
{
    d->connection->exec(QStringLiteral("UPDATE %1 SET password = ? WHERE loginname = ?").arg(table("users")),
                        {storedPassword(password), loginName});
}

void SecurityManager::deleteUser(const QString &loginName)
{
    Connection *c = d->connection;
    // The user's grants and memberships are removed before the user row, all three inside one
    // runInTransaction.
    c->runInTransaction([&] {
        c->exec(QStringLiteral("DELETE FROM %1 WHERE username = ?").arg(table("useraccess")), {loginName});
        c->exec(QStringLiteral("DELETE FROM %1 WHERE username = ?").arg(table("groupmembers")), {loginName});
        c->exec(QStringLiteral("DELETE FROM %1 WHERE loginname = ?").arg(table("users")), {loginName});
    });
}

// --- groups

QList<SecurityManager::Group> SecurityManager::groups()
{
    QList<Group> result;
    QSqlQuery query = d->connection->select(
        QStringLiteral("SELECT groupname, description FROM %1 ORDER BY groupname").arg(table("groups")));
    while (query.next())
        result << Group{query.value(0).toString(), query.value(1).toString()};
    return result;
}

bool SecurityManager::groupExists(const QString &name)
{
    // Existence is taken from whether scalar returned a valid value.
    return d->connection->scalar(QStringLiteral("SELECT groupname FROM %1 WHERE groupname = ?").arg(table("groups")),
                                 {name}).isValid();
}

void SecurityManager::addGroup(const QString &name, const QString &description)
{
    if (!isValidName(name))
        throw DbError(QStringLiteral("Invalid group name"));
    if (groupExists(name))
        throw DbError(QStringLiteral("The group %1 already exists").arg(name));
    d->connection->exec(QStringLiteral("INSERT INTO %1 (groupname, description) VALUES (?, ?)").arg(table("groups")),
                        {name, description});
}

void SecurityManager::setGroupDescription(const QString &name, const QString &description)
{
    d->connection->exec(QStringLiteral("UPDATE %1 SET description = ? WHERE groupname = ?").arg(table("groups")),
                        {description, name});
}

void SecurityManager::deleteGroup(const QString &name)
{
    Connection *c = d->connection;
    c->runInTransaction([&] {
        c->exec(QStringLiteral("DELETE FROM %1 WHERE groupname = ?").arg(table("groupaccess")), {name});
        c->exec(QStringLiteral("DELETE FROM %1 WHERE GroupName = ?").arg(table("groupmembers")), {name});
        c->exec(QStringLiteral("DELETE FROM %1 WHERE groupname = ?").arg(table("groups")), {name});
    });
}

QStringList SecurityManager::members(const QString &group)
{
    return column(QStringLiteral("SELECT username FROM %1 WHERE GroupName = ? ORDER BY username")
                      .arg(table("groupmembers")), {group});
}

QStringList SecurityManager::groupsOf(const QString &loginName)
{
    return column(QStringLiteral("SELECT GroupName FROM %1 WHERE username = ? ORDER BY GroupName")
                      .arg(table("groupmembers")), {loginName});
}

void SecurityManager::addMember(const QString &group, const QString &loginName)
{
    // Adding a member twice does nothing; the check compares the names read back
    // case-insensitively.
    if (members(group).contains(loginName, Qt::CaseInsensitive))
        return;
    d->connection->exec(QStringLiteral("INSERT INTO %1 (GroupName, username) VALUES (?, ?)").arg(table("groupmembers")),
                        {group, loginName});
}

void SecurityManager::removeMember(const QString &group, const QString &loginName)
{
    d->connection->exec(QStringLiteral("DELETE FROM %1 WHERE GroupName = ? AND username = ?").arg(table("groupmembers")),
                        {group, loginName});
}

// --- permissions

QStringList SecurityManager::userPermissions(const QString &loginName)
{
    return column(QStringLiteral("SELECT permission FROM %1 WHERE username = ?").arg(table("useraccess")), {loginName});
}

QStringList SecurityManager::groupPermissions(const QString &group)
{
    return column(QStringLiteral("SELECT permission FROM %1 WHERE groupname = ?").arg(table("groupaccess")), {group});
}

void SecurityManager::grant(const char *tableName, const char *keyColumn, const QString &key, const QString &permission)
{
    const QString t = table(tableName);
    const QString where = QStringLiteral("%1 = ? AND permission = ?").arg(QLatin1String(keyColumn));
    // Granting twice does nothing: a row is inserted only when the key has none with that
    // permission. keyColumn goes into the SQL as text, so only the fixed column names that
    // grantUser and grantGroup pass belong there.
    if (d->connection->scalar(QStringLiteral("SELECT permission FROM %1 WHERE %2").arg(t, where),
                              {key, permission}).isValid())
        return;
    d->connection->exec(QStringLiteral("INSERT INTO %1 (%2, permission) VALUES (?, ?)").arg(t, QLatin1String(keyColumn)),
                        {key, permission});
}

void SecurityManager::grantUser(const QString &loginName, const QString &permission)
{
    grant("useraccess", "username", loginName, permission);
}

void SecurityManager::revokeUser(const QString &loginName, const QString &permission)
{
    d->connection->exec(QStringLiteral("DELETE FROM %1 WHERE username = ? AND permission = ?").arg(table("useraccess")),
                        {loginName, permission});
}

void SecurityManager::grantGroup(const QString &group, const QString &permission)
{
    grant("groupaccess", "groupname", group, permission);
}

void SecurityManager::revokeGroup(const QString &group, const QString &permission)
{
    d->connection->exec(QStringLiteral("DELETE FROM %1 WHERE groupname = ? AND permission = ?").arg(table("groupaccess")),
                        {group, permission});
}

QStringList SecurityManager::permissionNames()
{
    // Unsorted and as stored; SecurityDialog offers this list when no permissions were set on it.
    return column(QStringLiteral("SELECT permission FROM %1").arg(table("permissions")));
}
