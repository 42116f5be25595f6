#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class SecurityManager;

// The permissions of one form, in a fixed order, each naming the component that stands for it. Applying the policy
// calls the custom handler once per permission, in that order, with the component and `secure` (true when the
// current user lacks the permission). Where two permissions govern the same control the later call decides, so the
// order is part of the behaviour. The policy applies itself whenever the manager's permissions change (login,
// logout, reload); with nobody logged in every permission is denied.
class FormPolicy : public QObject
{
    Q_OBJECT
public:
    using CustomSecure = std::function<void(QObject *component, bool secure)>;

    explicit FormPolicy(QObject *parent = nullptr);

    void setFormName(const QString &name);
    QString formName() const;
    void addPolicy(const QString &permission, QObject *component);
    QStringList permissions() const;
    QObject *component(const QString &permission) const;

    void setCustomSecure(CustomSecure handler);
    void setManager(SecurityManager *manager);   // applies on every permissionsChanged()
    SecurityManager *manager() const;

    // Calls the handler for every permission, in order. Does nothing without a handler.
    void apply();

private:
    struct Policy
    {
        QString permission;
        QPointer<QObject> component;
    };
    QString formName_;
    QList<Policy> policies_;
    CustomSecure handler_;
    QPointer<SecurityManager> manager_;
    QMetaObject::Connection connection_;
};
