#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class SecurityManager;

// "Security Settings": the administration of users and groups. Users are added, edited (full name, password,
// enabled) and deleted; groups are added, described and deleted, and users put into them; each of the permissions
// is granted to or revoked from a user or a group by ticking it. Every change is written at once. Questions and
// complaints go through the message seam; the widgets carry object names so that tests can drive the dialog.
class SecurityDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SecurityDialog(SecurityManager *manager, QWidget *parent = nullptr);

    // The permissions offered for granting, in their order; without a list those of the permissions table.
    void setPermissions(const QStringList &permissions);

    // Reads the tables again and shows the dialog.
    void execute();
    void reload();

    // The commands behind the buttons, also for tests.
    void newUser();
    bool saveUser();
    bool deleteUser();
    bool addGroup();
    bool saveGroup();
    bool deleteGroup();
    bool selectUser(const QString &loginName);
    bool selectGroup(const QString &name);

private:
    QWidget *buildUsersTab();
    QWidget *buildGroupsTab();
    QString selectedUser() const;
    QString selectedGroup() const;
    QStringList offeredPermissions();
    void showUser();
    void showGroup();
    void fillChecks(QListWidget *list, const QStringList &all, const QStringList &ticked);
    void userPermissionToggled(QListWidgetItem *item);
    void groupPermissionToggled(QListWidgetItem *item);
    void memberToggled(QListWidgetItem *item);
    using ManagerWrite = void (SecurityManager::*)(const QString &, const QString &);
    void applyToggle(const QString &owner, QListWidgetItem *item, ManagerWrite on, ManagerWrite off);
    template<typename F> bool guarded(F &&work);
    bool confirm(const QString &question);

    SecurityManager *manager_;
    QStringList permissions_;
    bool filling_ = false;
    QTabWidget *tabs_;
    QListWidget *usersList_;
    QLineEdit *loginEdit_;
    QLineEdit *fullNameEdit_;
    QLineEdit *passwordEdit_;
    QLineEdit *confirmEdit_;
    QCheckBox *enabledCheck_;
    QListWidget *userPermissionsList_;
    QListWidget *groupsList_;
    QLineEdit *descriptionEdit_;
    QListWidget *membersList_;
    QListWidget *groupPermissionsList_;
};
