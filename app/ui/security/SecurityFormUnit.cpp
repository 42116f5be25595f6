#include "app/ui/security/SecurityFormUnit.h"

#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"
#include "platform/security/ChangePasswordDialog.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// What a permission does to one control. Both: granted switches it on, denied off. GrantOnly: only a grant
// switches it (on). DenyOnly: only a denial switches it (off); the grids' own edit commands switch it on.
enum class When { Both, GrantOnly, DenyOnly };
// GridReadOnly: the program's grid is made read-only when denied (its cells look it), writable when granted (its
// editing left as it is); other views have no such state.
enum class Effect { Enable, Show, ReadOnlyWhenDenied, GridEditing, GridAppendInsert, GridDeleting, GridAll,
                    GridReadOnly, CalibrateAllowed };

struct Rule
{
    TPermission permission;
    Effect effect;
    When when;
    const char *control;
};

// The settings page's display-only copy of each permission's check box.
const std::array<const char *, permission_count> kFrameCheckboxes{
    "CheckInCheckbox", "CheckOutCheckbox", "CalibrateCheckBox", "EditGageCheckbox", "AddNewGageCheckbox",
    "DeleteGageCheckbox", "EditCalibrationHistoryCheckbox", "AdministrationCheckBox", "SettingsCheckbox",
    "EditReportsCheckbox"};

// The form's own check boxes, which stand for the permissions in the policy.
const std::array<const char *, permission_count> kFormCheckboxes{
    "CheckInCheckbox", "CheckOutCheckbox", "CalibrateCheckbox", "EditGageCheckbox", "AddNewGageCheckbox",
    "DeleteGageCheckbox", "EditCalibrationCheckbox", "AdministrationCheckbox", "SettingsCheckbox",
    "EditReportsCheckbox"};

// The permission table. The order of the permissions matters where two govern one control (the later decides):
// AddGageFieldButton and DeleteGageFieldButton follow Settings rather than Check In; SettingsReports and
// ReportsSaveButton follow Edit Reports when it is granted.
const Rule kRules[] = {
    {pmCheckIn, Effect::Enable, When::Both, "CheckinButton"},
    {pmCheckIn, Effect::Enable, When::Both, "AddGageFieldButton"},
    {pmCheckIn, Effect::Enable, When::Both, "DeleteGageFieldButton"},
    {pmCheckIn, Effect::Enable, When::Both, "FindGageCheckInPopup"},

    {pmCheckOut, Effect::Enable, When::Both, "CheckOutButton"},
    {pmCheckOut, Effect::Enable, When::Both, "FindGageCheckOutPopup"},
    {pmCheckOut, Effect::Enable, When::Both, "FindGageOutforCalibrationPopup"},
    {pmCheckOut, Effect::Enable, When::Both, "OverdueCheckOutPopup"},
    {pmCheckOut, Effect::Enable, When::Both, "OverdueOutforCalibrationPopup"},

    {pmCalibrate, Effect::CalibrateAllowed, When::Both, nullptr},
    {pmCalibrate, Effect::ReadOnlyWhenDenied, When::Both, "CalibrationInspectorBar"},
    {pmCalibrate, Effect::Enable, When::Both, "SaveNewCalibrationButton"},

    {pmEditGage, Effect::GridEditing, When::Both, "cxDBVerticalGrid1"},
    {pmEditGage, Effect::GridReadOnly, When::Both, "TestPointGrid"},   // before its editing: a grant unlocks
    {pmEditGage, Effect::GridEditing, When::Both, "TestPointGrid"},
    {pmEditGage, Effect::Enable, When::Both, "EditGageButton"},
    {pmEditGage, Effect::Enable, When::Both, "EditGridButton"},
    {pmEditGage, Effect::Enable, When::Both, "GenerateSerialButton"},
    {pmEditGage, Effect::Enable, When::Both, "FindGageEditGridPopup"},
    {pmEditGage, Effect::Enable, When::Both, "FindGageEditGagePopup"},
    {pmEditGage, Effect::Enable, When::Both, "OverdueEditGagePopup"},
    {pmEditGage, Effect::Enable, When::Both, "InspectorGetFilenamePopup"},
    {pmEditGage, Effect::Enable, When::Both, "FindGagePermanentMachinePopup"},
    {pmEditGage, Effect::GridEditing, When::DenyOnly, "cxFindGageGridDBTableView1"},
    {pmEditGage, Effect::GridReadOnly, When::Both, "cxFindGageGridDBTableView1"},

    {pmAddNewGage, Effect::GridAppendInsert, When::Both, "cxFindGageGridDBTableView1"},
    {pmAddNewGage, Effect::Enable, When::Both, "AddNewGageButton"},
    {pmAddNewGage, Effect::Enable, When::Both, "CopytoNewGageButton"},
    {pmAddNewGage, Effect::Enable, When::Both, "TestPointAddRowPopup"},

    {pmDeleteGage, Effect::GridDeleting, When::Both, "cxFindGageGridDBTableView1"},
    {pmDeleteGage, Effect::Enable, When::Both, "DeleteRowButton"},
    {pmDeleteGage, Effect::Enable, When::Both, "FindGageDeleteRowPopup"},
    {pmDeleteGage, Effect::Enable, When::Both, "TestPointDeleteRowPopup"},

    {pmEditCalibrationHistory, Effect::Enable, When::Both, "DeleteRowCalibrationHistoryPopup"},
    {pmEditCalibrationHistory, Effect::Enable, When::Both, "CalibrationHistoryEditGridPopup"},
    {pmEditCalibrationHistory, Effect::GridAll, When::DenyOnly, "cxCalibrationHistoryGridDBTableView1"},
    {pmEditCalibrationHistory, Effect::GridReadOnly, When::Both, "cxCalibrationHistoryGridDBTableView1"},

    {pmAdministration, Effect::Enable, When::Both, "AdministrationButton"},
    {pmAdministration, Effect::Enable, When::Both, "AddDatabaseFieldButton"},
    {pmAdministration, Effect::Enable, When::Both, "DeleteDatabaseFieldButton"},
    {pmAdministration, Effect::Enable, When::Both, "CleanDatabaseButton"},
    {pmAdministration, Effect::Enable, When::Both, "AutoLogonCheckbox"},

    {pmSettings, Effect::Show, When::Both, "SettingsDatabase"},
    {pmSettings, Effect::Show, When::Both, "SettingsReports"},
    {pmSettings, Effect::Show, When::Both, "SettingsTables"},
    {pmSettings, Effect::Show, When::Both, "SettingsLabels"},
    {pmSettings, Effect::Show, When::Both, "SettingsCalibration"},
    {pmSettings, Effect::Show, When::Both, "SettingsStatus"},
    {pmSettings, Effect::Show, When::Both, "SettingsOther"},
    {pmSettings, Effect::Enable, When::Both, "SettingsDatabaseSaveButton"},
    {pmSettings, Effect::Enable, When::Both, "CalibrationSaveButton"},
    {pmSettings, Effect::Enable, When::Both, "ReportsSaveButton"},
    {pmSettings, Effect::Enable, When::Both, "LabelsSaveButton"},
    {pmSettings, Effect::Enable, When::Both, "AddGageFieldButton"},
    {pmSettings, Effect::Enable, When::Both, "DeleteGageFieldButton"},
    {pmSettings, Effect::Enable, When::Both, "AddCalibrationFieldButton"},
    {pmSettings, Effect::Enable, When::Both, "DeleteCalibrationFieldButton"},
    {pmSettings, Effect::GridAll, When::Both, "cxGageFieldsGrid1DBTableView1"},
    {pmSettings, Effect::GridAll, When::Both, "cxCalibrationFieldsDBTableView1"},

    {pmEditReports, Effect::Enable, When::Both, "EditOverdueReportButton"},
    {pmEditReports, Effect::Enable, When::Both, "EditGageReportButton"},
    {pmEditReports, Effect::Enable, When::Both, "EditCalibrationReportButton"},
    {pmEditReports, Effect::Enable, When::Both, "EditCalibrationHistoryButton"},
    {pmEditReports, Effect::Enable, When::Both, "EditCheckoutButton"},
    {pmEditReports, Effect::Enable, When::Both, "ComboBox2"},
    {pmEditReports, Effect::Show, When::GrantOnly, "SettingsReports"},
    {pmEditReports, Effect::Enable, When::GrantOnly, "ReportsSaveButton"},
};

void applyEffect(const ControlRegistry &controls, Effect effect, const char *name, bool on)
{
    const QString control = QLatin1String(name);
    switch (effect) {
    case Effect::Enable:
        controls.setEnabled(control, on);
        break;
    case Effect::Show:
        controls.setVisible(control, on);
        break;
    case Effect::ReadOnlyWhenDenied:
        controls.setReadOnly(control, !on);
        break;
    case Effect::GridEditing:
        controls.setGridOption(control, "editing", on);
        break;
    case Effect::GridAppendInsert:
        controls.setGridOption(control, "appending", on);
        controls.setGridOption(control, "inserting", on);
        break;
    case Effect::GridDeleting:
        controls.setGridOption(control, "deleting", on);
        break;
    case Effect::GridAll:
        for (const char *option : {"editing", "appending", "inserting", "deleting"})
            controls.setGridOption(control, option, on);
        break;
    case Effect::GridReadOnly:
        for (QObject *object : controls.find(control))
            if (auto *grid = qobject_cast<GridView *>(object))
                grid->setReadOnly(!on);
        break;
    case Effect::CalibrateAllowed:
        TarnwickTypes::calibrate_allowed = on;
        break;
    }
}

// Pages registered before the form exists; the form takes them up when it is created.
QList<QPointer<QObject>> &pendingPages()
{
    static QList<QPointer<QObject>> pages;
    return pages;
}

}  // namespace

TSecurityForm::TSecurityForm(SecurityManager *manager, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SecurityForm"));
    auto *layout = new QVBoxLayout(this);
    uilFormPolicy1.setObjectName(QStringLiteral("uilFormPolicy1"));
    uilFormPolicy1.setFormName(QStringLiteral("SecurityForm"));
    const QStringList names = permission_names();
    for (int i = 0; i < permission_count; ++i) {
        auto *box = new QCheckBox(names.at(i), this);
        box->setObjectName(QLatin1String(kFormCheckboxes[static_cast<size_t>(i)]));
        layout->addWidget(box);
        checkboxes[static_cast<size_t>(i)] = box;
        uilFormPolicy1.addPolicy(names.at(i), box);
    }
    uilFormPolicy1.setCustomSecure([this](QObject *component, bool secure) {
        uilFormPolicy1CustomSecure(component, secure);
    });
    for (const QPointer<QObject> &page : std::as_const(pendingPages())) {
        if (page)
            registry_.add(page);
    }
    pendingPages().clear();
    uilFormPolicy1.setManager(manager);
    // Applying on every change of the user's permissions; the first time is the first login, or now when the login
    // at start happened before this form was made.
    if (manager && manager->isLoggedIn())
        uilFormPolicy1.apply();
}

const ControlRegistry &TSecurityForm::controls() const
{
    return registry_;
}

void TSecurityForm::uilFormPolicy1CustomSecure(QObject *component, bool secure)
{
    applied_ = true;
    for (int i = 0; i < permission_count; ++i) {
        if (checkboxes[static_cast<size_t>(i)] == component)
            applyPermission(static_cast<TPermission>(i), !secure);
    }
    // The connection settings stay reachable after a failed connection, whatever the Settings permission says.
    if (TarnwickTypes::no_database) {
        target_->setVisible(QStringLiteral("SettingsDatabase"), true);
        target_->setEnabled(QStringLiteral("SettingsDatabaseSaveButton"), true);
    }
}

void TSecurityForm::applyPermission(TPermission permission, bool granted)
{
    checkboxes[static_cast<size_t>(permission)]->setChecked(granted);
    target_->setChecked(QLatin1String(kFrameCheckboxes[static_cast<size_t>(permission)]), granted);
    for (const Rule &rule : kRules) {
        if (rule.permission != permission)
            continue;
        if ((rule.when == When::GrantOnly && !granted) || (rule.when == When::DenyOnly && granted))
            continue;
        applyEffect(*target_, rule.effect, rule.control, granted);
    }
}

void TSecurityForm::register_controls(QObject *page)
{
    const QList<QObject *> added = registry_.add(page);
    if (!applied_ || added.isEmpty())
        return;
    ControlRegistry scope;
    for (QObject *object : added)
        scope.insert(object);
    target_ = &scope;
    uilFormPolicy1.apply();
    target_ = &registry_;
}

void register_controls(QObject *page)
{
    if (SecurityForm)
        SecurityForm->register_controls(page);
    else
        pendingPages().append(page);
}

namespace {

void reopenUsersTable()
{
    if (!DataModule1 || !DataModule1->database_connected())
        return;
    try {
        DataModule1->UsersTable.close();
        DataModule1->UsersTable.open();
    } catch (const DbError &error) {
        seam::plainMessage(error.message());
    }
}

}  // namespace

// The login at start comes before the security form exists: the label is then found among the pages waiting for it.
void display_user()
{
    ControlRegistry waiting;
    if (!SecurityForm) {
        for (const QPointer<QObject> &page : std::as_const(pendingPages()))
            waiting.add(page);
    }
    const ControlRegistry &controls = SecurityForm ? SecurityForm->controls() : waiting;
    const bool loggedIn = uilSecurityManager1 && uilSecurityManager1->isLoggedIn();
    const QString text = loggedIn ? uilSecurityManager1->currentUser() : QStringLiteral("No user logged in");
    for (QObject *object : controls.find(QStringLiteral("UserNameLabel"))) {
        if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(text);
        else
            object->setProperty("text", text);
    }
}

namespace {

// The user who leaves keeps the grids and the window as they left them, as closing the program keeps them: the
// next login restores its own user's layouts over them.
void store_leaving_user_layouts()
{
    if (!uilSecurityManager1 || !uilSecurityManager1->isLoggedIn())
        return;
    if (startup_hooks::store_grid_layouts)
        startup_hooks::store_grid_layouts();
    if (startup_hooks::save_window_layout)
        startup_hooks::save_window_layout();
}

}  // namespace

void LoginButtonClick()
{
    if (!uilLoginDlg1)
        return;
    // What the user before typed is stored as theirs, before another user logs in.
    if (!pending_edits::store_edits())
        return;
    store_leaving_user_layouts();
    uilLoginDlg1->setUseOsUserName(false);
    uilLoginDlg1->setUserName(QString());
    uilLoginDlg1->execute();
    display_user();
}

void LogoutButtonClick()
{
    store_leaving_user_layouts();
    if (uilSecurityManager1)
        uilSecurityManager1->logout();
    reopenUsersTable();
    display_user();
}

void ChangePasswordButtonClick()
{
    if (uilChangePasswordDlg1)
        uilChangePasswordDlg1->execute();
}

void AdministrationButtonClick()
{
    if (!uilSecurityDlg1 || !require_permission(pmAdministration))
        return;
    reopenUsersTable();
    uilSecurityDlg1->execute();
    // Changes to the logged-in user's own rights take effect at once.
    try {
        uilSecurityManager1->reloadPermissions();
    } catch (const DbError &error) {
        seam::plainMessage(error.message());
    }
}
