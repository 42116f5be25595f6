#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ChangePasswordDialog;
class LoginDialog;
class SecurityDialog;
class SecurityManager;
class TDataModule1;

// The data module's security components and their events: who is logged in, how a password of the old encoding is
// checked, and what the program says about failed, disabled and successful logins.

// The ten permissions, in the order the form policy applies them.
enum TPermission {
    pmCheckIn, pmCheckOut, pmCalibrate, pmEditGage, pmAddNewGage, pmDeleteGage, pmEditCalibrationHistory,
    pmAdministration, pmSettings, pmEditReports
};
inline constexpr int permission_count = 10;

QString permission_name(TPermission permission);   // "Check In", "Check Out", …
QStringList permission_names();                     // all ten, in order

inline SecurityManager *uilSecurityManager1 = nullptr;
inline LoginDialog *uilLoginDlg1 = nullptr;
inline ChangePasswordDialog *uilChangePasswordDlg1 = nullptr;
inline SecurityDialog *uilSecurityDlg1 = nullptr;

// Settings key LegacyPasswordKey (read by create_security_components): the four-digit key of the old password
// encoding. Empty (or anything but four decimal digits) means stored texts of the old encoding cannot be checked.
inline QString legacy_password_key;

// What the successful login and the last failed login need of the main window, which is built after the data
// module. Unset hooks are skipped.
struct TLoginHooks
{
    std::function<void()> restore_grid_layouts;
    std::function<void()> load_window_layout;
    std::function<void()> load_splitters;
    std::function<void()> resize_main_form;
    std::function<void()> close_main_window;
};
inline TLoginHooks login_hooks;

// Creates the four components over the data module's connection, names the groups table by the database kind,
// reads LegacyPasswordKey from the settings file, wires the events below, and gives the login dialog the data
// module's title. Call it after DataModuleCreate. Reads nothing from the database.
void create_security_components(TDataModule1 *module);
void free_security_components();

// Whether the logged-in user holds the permission. Every command the permissions govern asks this when it runs,
// whatever reached it (button, shortcut, popup, scan window, script): a disabled control is not the only guard.
// Nobody logged in holds nothing.
bool has_permission(TPermission permission);
// has_permission, and when it is missing a plain message that names the permission.
bool require_permission(TPermission permission);

// MD5 of the UTF-8 bytes, as 32 lower-case hexadecimal characters.
QString hash_text(const QString &text);
// The old encoding of a password (used only to check stored texts of that form; new passwords are Argon2id).
// Empty for the empty password; a null QString without a valid `legacy_password_key`.
QString uilSecurityManager1Encrypt(const QString &plainText);

void uilSecurityManager1FailedLogin(int triesRemaining);
void uilSecurityManager1DisabledLogin(const QString &userName);
void uilSecurityManager1SuccessfulLogin();
