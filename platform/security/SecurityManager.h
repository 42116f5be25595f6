#pragma once

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class Connection;

// The users, groups and permissions of the program, kept in six tables of the gage database:
//   users (loginname, fullname, password, accesscount, createddate, createdtime, enabled, lastaccess, lastacctime),
//   useraccess (username, permission), groups or usergroups (groupname, description),
//   groupaccess (groupname, permission), groupmembers (GroupName, username), permissions (permission, items, formname).
// A logged-in user holds the union of their own permissions and those of every group they belong to; nobody
// logged in holds none. Every statement binds its values; the table names are fixed identifiers quoted by the driver.
// Database failures raise DbError (platform/db) for the caller to report.
class SecurityManager : public QObject
{
    Q_OBJECT
public:
    enum class LoginResult { Success, WrongPassword, Disabled };

    struct User
    {
        QString loginName;
        QString fullName;
        bool enabled = true;
        int accessCount = 0;
        QDateTime created;
        QDateTime lastAccess;
    };

    struct Group
    {
        QString name;
        QString description;
    };

    explicit SecurityManager(QObject *parent = nullptr);
    ~SecurityManager() override;

    void setConnection(Connection *connection);
    Connection *connection() const;
    // "groups", or "usergroups" for databases where the first name is taken.
    void setGroupsTable(const QString &table);
    QString groupsTable() const;

    // The stored form of a password in the old encoding (the program supplies it; its key comes from the settings).
    // A null result means the old encoding cannot be checked, and such a stored text then matches nothing.
    using LegacyEncoder = std::function<QString(const QString &password)>;
    void setLegacyEncoder(LegacyEncoder encoder);

    // Checks the password and, on success, makes the user current: the access count goes up by one, the last access
    // date and time are stamped, a stored text of the old encoding is replaced by Argon2id, and the merged permissions
    // are loaded (the two writes are left out on a read-only database, which users may still look at). A wrong
    // password and an unknown user give the same result, in the same time; a disabled user is reported as such
    // only when the password was right. A failed attempt leaves the current user as it was.
    LoginResult login(const QString &loginName, const QString &password);
    // Logs in the account the operating system vouches for (the option to log in with the system's user name):
    // no password is asked; the user must exist and be enabled.
    LoginResult loginTrusted(const QString &loginName);
    void logout();

    bool isLoggedIn() const;
    QString currentUser() const;   // login name as stored, "" when nobody is logged in
    bool hasPermission(const QString &permission) const;
    QStringList permissions() const;   // the current user's merged permissions, sorted
    // Reads the current user's permissions again (after the administration changed them).
    void reloadPermissions();

    // Whether `password` is the stored password of the user (no side effects besides nothing).
    bool checkPassword(const QString &loginName, const QString &password);
    // Changes the current user's password after checking the old one; false when the old one is wrong.
    bool changePassword(const QString &oldPassword, const QString &newPassword);

    // --- administration
    QList<User> users();
    bool userExists(const QString &loginName);
    User user(const QString &loginName);
    void addUser(const QString &loginName, const QString &fullName, const QString &password, bool enabled);
    void updateUser(const QString &loginName, const QString &fullName, bool enabled);
    void setPassword(const QString &loginName, const QString &password);
    // Removes the user with their own permissions and group memberships.
    void deleteUser(const QString &loginName);

    QList<Group> groups();
    bool groupExists(const QString &name);
    void addGroup(const QString &name, const QString &description);
    void setGroupDescription(const QString &name, const QString &description);
    // Removes the group with its permissions and memberships.
    void deleteGroup(const QString &name);

    QStringList members(const QString &group);
    QStringList groupsOf(const QString &loginName);
    void addMember(const QString &group, const QString &loginName);
    void removeMember(const QString &group, const QString &loginName);

    QStringList userPermissions(const QString &loginName);
    QStringList groupPermissions(const QString &group);
    void grantUser(const QString &loginName, const QString &permission);
    void revokeUser(const QString &loginName, const QString &permission);
    void grantGroup(const QString &group, const QString &permission);
    void revokeGroup(const QString &group, const QString &permission);

    // The permissions recorded in the permissions table, in no particular order.
    QStringList permissionNames();

    // A login name may be any text of 1 to 50 characters without control characters.
    static bool isValidName(const QString &name);

signals:
    void successfulLogin(const QString &loginName);
    void disabledLogin(const QString &loginName);
    void loggedOut();
    // The current user's permissions may have changed (login, logout, reload).
    void permissionsChanged();

private:
    struct Data;
    Data *d;

    struct StoredUser;
    bool findUser(const QString &loginName, StoredUser *out);
    bool passwordMatches(const QString &password, const QString &stored, bool *upgrade) const;
    LoginResult finishLogin(const StoredUser &user, const QString &newStored);
    QString table(const char *name) const;
    QVariant dateValue(const QDateTime &moment, bool timeOnly) const;
    QString storedPassword(const QString &password) const;
    QStringList column(const QString &sql, const QVariantList &values = {});
    void grant(const char *table, const char *keyColumn, const QString &key, const QString &permission);
};
