/*
 * Builds the two tabs of the security settings and keeps them in step with SecurityManager. reload
 * refills the user and group lists from the tables and restores the selection, which through
 * currentItemChanged drives showUser or showGroup to fill the edits and tick lists. Button
 * commands and ticked boxes write through the manager at once, each inside guarded, which turns a
 * DbError into a message and a false result. The shared filling_ flag is raised while a tick list
 * is rebuilt so that the itemChanged signals of that rebuild are not written back. List items keep
 * the bare name in Qt::UserRole, since the shown text may carry a disabled marker.
 */
#include "platform/security/SecurityDialog.h"

#include "platform/db/DbError.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QListWidget *list(QWidget *parent, const char *name)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The group box is created without a parent and gets one when the caller adds it to a layout
// installed on a widget.
QWidget *titled(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

}  // namespace

SecurityDialog::SecurityDialog(SecurityManager *manager, QWidget *parent) : QDialog(parent), manager_(manager)
{
    setObjectName(QStringLiteral("SecurityDialog"));
    setWindowTitle(QStringLiteral("Security Settings"));
    setModal(true);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildUsersTab(), tr("Users"));
    tabs_->addTab(buildGroupsTab(), tr("Groups"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, so the dialog ends through reject; nothing is saved on closing, since
    // each change was written when it was made.
    connect(buttons, &QDialogButtonBox::rejected, this, &SecurityDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

QWidget *SecurityDialog::buildUsersTab()
{
    auto *page = new QWidget;
    usersList_ = list(page, "UsersList");
    loginEdit_ = edit(page, "LoginNameEdit");
    fullNameEdit_ = edit(page, "FullNameEdit");
    passwordEdit_ = edit(page, "UserPasswordEdit", true);
    confirmEdit_ = edit(page, "UserConfirmEdit", true);
    enabledCheck_ = new QCheckBox(tr("Enabled"), page);
    enabledCheck_->setObjectName(QStringLiteral("UserEnabledCheck"));
    userPermissionsList_ = list(page, "UserPermissionsList");

    auto *form = new QFormLayout;
    form->addRow(tr("Login name:"), loginEdit_);
    form->addRow(tr("Full name:"), fullNameEdit_);
    form->addRow(tr("Password:"), passwordEdit_);
    form->addRow(tr("Confirm password:"), confirmEdit_);
    form->addRow(QString(), enabledCheck_);
    form->addRow(new QLabel(tr("An empty password field keeps the stored password of an existing user."), page));
    auto *buttons = new QHBoxLayout;
    QPushButton *newButton = button(page, "NewUserButton", tr("New"));
    QPushButton *saveButton = button(page, "SaveUserButton", tr("Save"));
    QPushButton *deleteButton = button(page, "DeleteUserButton", tr("Delete"));
    buttons->addWidget(newButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    auto *details = new QVBoxLayout;
    details->addLayout(form);
    details->addLayout(buttons);
    details->addWidget(titled(tr("Permissions"), userPermissionsList_));
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(titled(tr("Users"), usersList_));
    layout->addLayout(details, 1);

    // The lambda drops the item arguments: showUser reads the selection itself through
    // selectedUser.
    connect(usersList_, &QListWidget::currentItemChanged, this, [this] { showUser(); });
    connect(newButton, &QPushButton::clicked, this, &SecurityDialog::newUser);
    connect(saveButton, &QPushButton::clicked, this, &SecurityDialog::saveUser);
    connect(deleteButton, &QPushButton::clicked, this, &SecurityDialog::deleteUser);
    // itemChanged also fires when fillChecks sets the check states, which is why applyToggle tests
    // filling_.
    connect(userPermissionsList_, &QListWidget::itemChanged, this, &SecurityDialog::userPermissionToggled);
    return page;
}

QWidget *SecurityDialog::buildGroupsTab()
{
    auto *page = new QWidget;
    groupsList_ = list(page, "GroupsList");
    descriptionEdit_ = edit(page, "GroupDescriptionEdit");
    membersList_ = list(page, "MembersList");
    groupPermissionsList_ = list(page, "GroupPermissionsList");

    auto *buttons = new QHBoxLayout;
    QPushButton *addButton = button(page, "AddGroupButton", tr("New Group"));
    QPushButton *saveButton = button(page, "SaveGroupButton", tr("Save"));
    QPushButton *deleteButton = button(page, "DeleteGroupButton", tr("Delete Group"));
    buttons->addWidget(addButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    auto *form = new QFormLayout;
    form->addRow(tr("Description:"), descriptionEdit_);
    auto *details = new QVBoxLayout;
    details->addLayout(form);
    details->addLayout(buttons);
    auto *checks = new QHBoxLayout;
    checks->addWidget(titled(tr("Members"), membersList_));
    checks->addWidget(titled(tr("Permissions"), groupPermissionsList_));
    details->addLayout(checks);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(titled(tr("Groups"), groupsList_));
    layout->addLayout(details, 1);

    connect(groupsList_, &QListWidget::currentItemChanged, this, [this] { showGroup(); });
    connect(addButton, &QPushButton::clicked, this, &SecurityDialog::addGroup);
    connect(saveButton, &QPushButton::clicked, this, &SecurityDialog::saveGroup);
    connect(deleteButton, &QPushButton::clicked, this, &SecurityDialog::deleteGroup);
    connect(membersList_, &QListWidget::itemChanged, this, &SecurityDialog::memberToggled);
    connect(groupPermissionsList_, &QListWidget::itemChanged, this, &SecurityDialog::groupPermissionToggled);
    return page;
}

void SecurityDialog::setPermissions(const QStringList &permissions)
{
    // With an empty list, offeredPermissions reads the permissions table again at each showUser or
    // showGroup.
    permissions_ = permissions;
}

// Runs one database change; a refusal is shown and leaves the dialog as it was.
template<typename F> bool SecurityDialog::guarded(F &&work)
{
    // Only DbError is caught; any other exception leaves the dialog and reaches the caller.
    try {
        work();
        return true;
    } catch (const DbError &error) {
        seam::plainMessage(error.message(), windowTitle());
        return false;
    }
}

bool SecurityDialog::confirm(const QString &question)
{
    // With an answerer installed the question goes to it instead of a message box; only its reply
    // 6 counts as yes.
    if (seam::hasAnswerer()) {
        seam::Question q;
        q.kind = seam::Question::AppMessage;
        q.title = windowTitle();
        q.body = question;
        q.messageKind = 1;   // Yes / No
        return seam::answerer()(q, nullptr) == 6;
    }
    return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

QStringList SecurityDialog::offeredPermissions()
{
    // A failed read of the table shows the error and leaves the list empty, so nothing is offered.
    QStringList offered = permissions_;
    if (offered.isEmpty())
        guarded([&] { offered = manager_->permissionNames(); });
    return offered;
}

void SecurityDialog::execute()
{
    reload();
    exec();
}

void SecurityDialog::reload()
{
    // The selections are read before the lists are cleared, because clear() drops the current
    // items and the names with them.
    const QString user = selectedUser();
    const QString group = selectedGroup();
    filling_ = true;
    usersList_->clear();
    groupsList_->clear();
    guarded([&] {
        for (const SecurityManager::User &u : manager_->users()) {
            // A disabled user is shown with a suffix, so the plain login name is kept in UserRole
            // for lookups and selection.
            auto *item = new QListWidgetItem(u.enabled ? u.loginName : tr("%1 (disabled)").arg(u.loginName));
            item->setData(Qt::UserRole, u.loginName);
            usersList_->addItem(item);
        }
        for (const SecurityManager::Group &g : manager_->groups()) {
            auto *item = new QListWidgetItem(g.name);
            item->setData(Qt::UserRole, g.name);
            groupsList_->addItem(item);
        }
    });
    filling_ = false;
    // When the old selection is found, setCurrentRow emits currentItemChanged and the details
    // follow; when it is not (first load, or the entry was deleted), no signal comes, so the
    // details are refreshed here for the empty selection.
    if (!selectUser(user))
        showUser();
    if (!selectGroup(group))
        showGroup();
}

namespace {

// Names match case-insensitively, as the manager's user() does; the first match becomes current,
// which emits currentItemChanged.
bool selectIn(QListWidget *list, const QString &name)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

QString selectedIn(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace

bool SecurityDialog::selectUser(const QString &loginName)
{
    // An empty name never selects anything, so the current row stays as it is.
    return !loginName.isEmpty() && selectIn(usersList_, loginName);
}

bool SecurityDialog::selectGroup(const QString &name)
{
    return !name.isEmpty() && selectIn(groupsList_, name);
}

QString SecurityDialog::selectedUser() const
{
    return selectedIn(usersList_);
}

QString SecurityDialog::selectedGroup() const
{
    return selectedIn(groupsList_);
}

void SecurityDialog::fillChecks(QListWidget *list, const QStringList &all, const QStringList &ticked)
{
    // The flag keeps the itemChanged signals of each setCheckState from being written to the
    // database; ticked names match case-insensitively.
    filling_ = true;
    list->clear();
    for (const QString &name : all) {
        auto *item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    // With nothing to offer, the list is disabled, as for a new user or when no group is selected.
    list->setEnabled(!all.isEmpty());
    filling_ = false;
}

// --- users

void SecurityDialog::showUser()
{
    const QString name = selectedUser();
    SecurityManager::User user;
    QStringList granted;
    // An empty name means no user is selected and a new one is being entered: the edits are filled
    // from a default User, the login name becomes editable, and no permissions are offered, since
    // there is no owner to grant them to.
    if (!name.isEmpty()) {
        guarded([&] {
            user = manager_->user(name);
            granted = manager_->userPermissions(name);
        });
    }
    loginEdit_->setText(user.loginName);
    // An existing user's login name cannot be changed here; saveUser writes only the full name,
    // the enabled flag and the password for it.
    loginEdit_->setReadOnly(!name.isEmpty());
    fullNameEdit_->setText(user.fullName);
    // The password edits are always emptied, since the stored text is a hash and is never shown.
    passwordEdit_->clear();
    confirmEdit_->clear();
    enabledCheck_->setChecked(user.enabled);
    fillChecks(userPermissionsList_, name.isEmpty() ? QStringList() : offeredPermissions(), granted);
}

void SecurityDialog::newUser()
{
    // Clearing the current row emits currentItemChanged and so shows an empty user; the explicit
    // showUser covers the case where no row was current and no signal comes.
    usersList_->setCurrentRow(-1);
    showUser();
    loginEdit_->setFocus();
}

bool SecurityDialog::saveUser()
{
    // The selection decides between adding (nothing selected) and updating; the login edit is used
    // only when adding.
    const QString existing = selectedUser();
    const QString login = loginEdit_->text().trimmed();
    // The check runs before anything is written; two empty fields pass, which keeps the stored
    // password of an existing user and gives a new user the empty password.
    if (passwordEdit_->text() != confirmEdit_->text()) {
        seam::plainMessage(tr("The password and its confirmation differ."), windowTitle());
        return false;
    }
    if (existing.isEmpty() && !SecurityManager::isValidName(login)) {
        seam::plainMessage(tr("Enter a login name of 1 to 50 characters."), windowTitle());
        return false;
    }
    const bool saved = guarded([&] {
        if (existing.isEmpty()) {
            manager_->addUser(login, fullNameEdit_->text(), passwordEdit_->text(), enabledCheck_->isChecked());
        } else {
            // For an existing user, the full name and enabled flag are always written, the
            // password only when one was typed.
            manager_->updateUser(existing, fullNameEdit_->text(), enabledCheck_->isChecked());
            if (!passwordEdit_->text().isEmpty())
                manager_->setPassword(existing, passwordEdit_->text());
        }
    });
    // reload restores the earlier selection, which is empty for a new user, so the saved login is
    // selected afterwards; on failure the edits keep what was typed.
    if (saved) {
        reload();
        selectUser(existing.isEmpty() ? login : existing);
    }
    return saved;
}

bool SecurityDialog::deleteUser()
{
    const QString name = selectedUser();
    // Nothing is deleted without a selection or when the question is declined; the lists are
    // reloaded even after a refused delete.
    if (name.isEmpty() || !confirm(tr("Delete the user %1?").arg(name)))
        return false;
    const bool deleted = guarded([&] { manager_->deleteUser(name); });
    reload();
    return deleted;
}

// A check box of the selected user's or group's lists was ticked or cleared: write it through `on` or `off`.
void SecurityDialog::applyToggle(const QString &owner, QListWidgetItem *item, ManagerWrite on, ManagerWrite off)
{
    // Toggles made while a list is being filled, or with no owner selected, are not written.
    if (filling_ || owner.isEmpty())
        return;
    const bool checked = item->checkState() == Qt::Checked;
    guarded([&] { (manager_->*(checked ? on : off))(owner, item->text()); });
}

void SecurityDialog::userPermissionToggled(QListWidgetItem *item)
{
    applyToggle(selectedUser(), item, &SecurityManager::grantUser, &SecurityManager::revokeUser);
}

// --- groups

void SecurityDialog::showGroup()
{
    const QString name = selectedGroup();
    QString description;
    QStringList users, members, granted;
    // Members are offered from all users, each ticked when it is listed in the group's membership;
    // the description is found by scanning the groups for the exact name.
    if (!name.isEmpty()) {
        guarded([&] {
            for (const SecurityManager::Group &g : manager_->groups()) {
                if (g.name == name)
                    description = g.description;
            }
            for (const SecurityManager::User &u : manager_->users())
                users << u.loginName;
            members = manager_->members(name);
            granted = manager_->groupPermissions(name);
        });
    }
    descriptionEdit_->setText(description);
    // Without a group the description edit is disabled, and saveGroup has nothing to write.
    descriptionEdit_->setEnabled(!name.isEmpty());
    fillChecks(membersList_, users, members);
    fillChecks(groupPermissionsList_, name.isEmpty() ? QStringList() : offeredPermissions(), granted);
}

bool SecurityDialog::addGroup()
{
    QString name;
    // inputBox returns false on cancel; the name is trimmed before validation, so surrounding
    // blanks are not stored.
    if (!seam::inputBox(windowTitle(), tr("Name of the new group:"), name))
        return false;
    name = name.trimmed();
    if (!SecurityManager::isValidName(name)) {
        seam::plainMessage(tr("Enter a group name of 1 to 50 characters."), windowTitle());
        return false;
    }
    const bool added = guarded([&] { manager_->addGroup(name, QString()); });
    // reload runs even when adding failed; selectGroup then selects the new group, or the existing
    // one whose name clashed.
    reload();
    selectGroup(name);
    return added;
}

bool SecurityDialog::saveGroup()
{
    const QString name = selectedGroup();
    if (name.isEmpty())
        return false;
    // Only the description is written; a group's name cannot be changed here.
    return guarded([&] { manager_->setGroupDescription(name, descriptionEdit_->text()); });
}

bool SecurityDialog::deleteGroup()
{
    const QString name = selectedGroup();
    if (name.isEmpty() || !confirm(tr("Delete the group %1?").arg(name)))
        return false;
    const bool deleted = guarded([&] { manager_->deleteGroup(name); });
    reload();
    return deleted;
}

void SecurityDialog::memberToggled(QListWidgetItem *item)
{
    // For the members list the owner is the group and the item text is the login name, in the
    // order addMember(group, loginName) takes them.
    applyToggle(selectedGroup(), item, &SecurityManager::addMember, &SecurityManager::removeMember);
}

void SecurityDialog::groupPermissionToggled(QListWidgetItem *item)
{
    applyToggle(selectedGroup(), item, &SecurityManager::grantGroup, &SecurityManager::revokeGroup);
}
