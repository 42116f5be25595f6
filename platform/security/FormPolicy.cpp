/*
 * Holds an ordered list of permission/component pairs; apply passes each component to the custom
 * handler with a flag that is true when the permission is denied. setManager replaces the
 * permissionsChanged connection, so the policy reapplies itself on every change.
 */
#include "platform/security/FormPolicy.h"

#include "platform/security/SecurityManager.h"

FormPolicy::FormPolicy(QObject *parent) : QObject(parent) {}

void FormPolicy::setFormName(const QString &name)
{
    formName_ = name;
}

QString FormPolicy::formName() const
{
    return formName_;
}

void FormPolicy::addPolicy(const QString &permission, QObject *component)
{
    policies_.append(Policy{permission, component});
}

QStringList FormPolicy::permissions() const
{
    QStringList names;
    for (const Policy &policy : policies_)
        names << policy.permission;
    return names;
}

QObject *FormPolicy::component(const QString &permission) const
{
    for (const Policy &policy : policies_) {
        // The lookup ignores case and returns the first match, so when two entries share a
        // permission name, the earlier component is the one returned.
        if (policy.permission.compare(permission, Qt::CaseInsensitive) == 0)
            return policy.component;
    }
    return nullptr;
}

void FormPolicy::setCustomSecure(CustomSecure handler)
{
    handler_ = std::move(handler);
}

void FormPolicy::setManager(SecurityManager *manager)
{
    disconnect(connection_);
    manager_ = manager;
    if (manager)
        connection_ = connect(manager, &SecurityManager::permissionsChanged, this, &FormPolicy::apply);
}

SecurityManager *FormPolicy::manager() const
{
    return manager_;
}

void FormPolicy::apply()
{
    if (!handler_)
        return;
    for (const Policy &policy : std::as_const(policies_)) {
        // A missing or destroyed manager, tracked by the QPointer, counts as a denial, so every
        // component is secured.
        const bool granted = manager_ && manager_->hasPermission(policy.permission);
        handler_(policy.component, !granted);
    }
}
