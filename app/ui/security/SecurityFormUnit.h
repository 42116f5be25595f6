#pragma once

// app/ui/security: shared by every page - the window's permissions, which switch its components on and off by
// name. Uses the top of app/ui and the other shared folders, never a page.

#include "app/data/DataUnit1Security.h"
#include "platform/security/ControlRegistry.h"
#include "platform/security/FormPolicy.h"

#include <QWidget>

#include <array>

class QCheckBox;

// The never-shown form that carries the ten permissions: one check box per permission and the form policy
// `uilFormPolicy1`, whose handler applies a permission to the controls it governs. Controls are found by their
// component name among the registered pages, so a page built later comes under the same rules by registering.
class TSecurityForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSecurityForm(SecurityManager *manager, QWidget *parent = nullptr);

    FormPolicy uilFormPolicy1;
    std::array<QCheckBox *, permission_count> checkboxes{};   // CheckInCheckbox … EditReportsCheckbox

    // Called once per permission whenever the policy is applied: `component` is the permission's check box,
    // `secure` true when the user lacks it.
    void uilFormPolicy1CustomSecure(QObject *component, bool secure);

    // Adds a page (or any object holding named controls) and applies the permissions as they stand to what it
    // brought, without touching the controls registered before.
    void register_controls(QObject *page);
    const ControlRegistry &controls() const;

private:
    void applyPermission(TPermission permission, bool granted);

    ControlRegistry registry_;
    const ControlRegistry *target_ = &registry_;   // where the handler acts: all pages, or a page just added
    bool applied_ = false;
};

inline TSecurityForm *SecurityForm = nullptr;

// register_controls of SecurityForm; pages register as they are built (before or after the form exists: the form
// takes up what was registered earlier).
void register_controls(QObject *page);

// The settings page's label UserNameLabel: the current user's login name, or "No user logged in".
void display_user();

// The Security page's buttons.
void LoginButtonClick();
void LogoutButtonClick();
void ChangePasswordButtonClick();
void AdministrationButtonClick();
