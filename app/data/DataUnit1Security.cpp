/*
 * Builds and frees the security manager and its login, change-password and security dialogs over
 * the data module's connection, and answers permission checks for the rest of the program.
 * create_security_components first frees any earlier set and reads the legacy key from the
 * settings file. It then ties the manager's login and logout events to the data module's current
 * user name, and the dialogs' events to the message handlers below. Permissions are looked up by
 * display name, so the name table must follow the enum's order.
 */
#include "app/data/DataUnit1Security.h"

#include "app/data/DataUnit1.h"
#include "app/data/SettingsFile.h"
#include "app/data/TarnwickTypes.h"
#include "platform/ini/Windows1252.h"
#include "platform/security/ChangePasswordDialog.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/SecurityDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <array>

namespace {

// Indexed by TPermission, so the order must match the enum. permission_name and the security
// dialog's list both come from here.
const std::array<const char *, permission_count> kPermissionNames{
    "Check In", "Check Out", "Calibrate", "Edit Gage", "Add New Gage", "Delete Gage", "Edit Calibration History",
    "Administration", "Settings", "Edit Reports"};

void run(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

}  // namespace

QString permission_name(TPermission permission)
{
    // at() throws std::out_of_range for a value outside the table.
    return QLatin1String(kPermissionNames.at(static_cast<size_t>(permission)));
}

QStringList permission_names()
{
    QStringList names;
    for (const char *name : kPermissionNames)
        names << QLatin1String(name);
    return names;
}

void create_security_components(TDataModule1 *module)
{
    // A second call replaces the earlier components instead of leaving them behind.
    free_security_components();
    legacy_password_key = read_settings_file(settings_file_path()).LegacyPasswordKey;
    uilSecurityManager1 = new SecurityManager;
    uilSecurityManager1->setConnection(&module->ADOConnection1);
    uilSecurityManager1->setGroupsTable(security_groups_table());
    uilSecurityManager1->setLegacyEncoder(uilSecurityManager1Encrypt);
    QObject::connect(uilSecurityManager1, &SecurityManager::disabledLogin, uilSecurityManager1DisabledLogin);
    // The module is the context object, so these connections end when the module is destroyed.
    QObject::connect(uilSecurityManager1, &SecurityManager::successfulLogin, module, [module](const QString &user) {
        module->set_current_user_name(user);
    });
    QObject::connect(uilSecurityManager1, &SecurityManager::loggedOut, module,
                     [module] { module->set_current_user_name(QString()); });

    uilLoginDlg1 = new LoginDialog(uilSecurityManager1);
    uilLoginDlg1->setRetries(6);
    if (!module->login_title().isEmpty())
        uilLoginDlg1->setWindowTitle(module->login_title());
    QObject::connect(uilLoginDlg1, &LoginDialog::failedLogin, uilSecurityManager1FailedLogin);
    // The dialog's after-attempt event and the manager's successful login are the same moment here.
    QObject::connect(uilLoginDlg1, &LoginDialog::afterLoginAttempt, uilSecurityManager1SuccessfulLogin);

    uilChangePasswordDlg1 = new ChangePasswordDialog(uilSecurityManager1);
    uilSecurityDlg1 = new SecurityDialog(uilSecurityManager1);
    uilSecurityDlg1->setPermissions(permission_names());
}

void free_security_components()
{
    // The dialogs go before the manager they were built over. Nulling the pointers makes
    // has_permission refuse everything afterwards.
    delete uilSecurityDlg1;
    delete uilChangePasswordDlg1;
    delete uilLoginDlg1;
    delete uilSecurityManager1;
    uilSecurityDlg1 = nullptr;
    uilChangePasswordDlg1 = nullptr;
    uilLoginDlg1 = nullptr;
    uilSecurityManager1 = nullptr;
}

bool has_permission(TPermission permission)
{
    // With no manager, before create or after free, every permission is refused.
    return uilSecurityManager1 && uilSecurityManager1->hasPermission(permission_name(permission));
}

bool require_permission(TPermission permission)
{
    if (has_permission(permission))
        return true;
    seam::plainMessage(QStringLiteral("You do not have the permission \"%1\".").arg(permission_name(permission)));
    return false;
}

QString hash_text(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString uilSecurityManager1Encrypt(const QString &plainText)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // Without a valid key the result is a null QString, which differs from the empty text that
    // step 2 returns for an empty password.
    if (!fourDigits.match(legacy_password_key).hasMatch())
        return QString();
    // 1. The password in the ANSI code page, one byte per character.
    const QByteArray bytes = windows1252::encode(plainText);
    const QByteArray key = legacy_password_key.toLatin1();
    // 2. The empty password is the empty text.
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    // 3. and 4. Each byte plus a key digit, modulo 256, as three decimal digits.
    QString digits;
    for (int i = 0; i < bytes.size(); ++i) {
        // Key digits are added as character codes, not numeric values. With key "1234", byte 65 at
        // index 0 plus 49 gives "114", and byte 255 at index 1 plus 50 gives 305 % 256 = 49,
        // written "049".
        const int value = (static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(key[i % 4])) % 256;
        digits += QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
    }
    // 5. Only the first ten bytes count.
    if (digits.size() > 30)
        digits.truncate(30);
    // 6. The digest.
    return hash_text(digits);
}

void uilSecurityManager1FailedLogin(int triesRemaining)
{
    // With no tries left, the program closes the main window through the hook instead of asking
    // again.
    if (triesRemaining < 1) {
        seam::plainMessage(QStringLiteral("Attempt to Auto Logon Failed. Turn off AutoLogin in Tarnwick.ini.\n"
                                          " Program Aborted!"));
        run(login_hooks.close_main_window);
        return;
    }
    seam::plainMessage(QStringLiteral("Your username or password was incorrect. Please try again! %1 tries remaining...")
                           .arg(triesRemaining));
}

void uilSecurityManager1DisabledLogin(const QString &userName)
{
    seam::plainMessage(userName + QStringLiteral(" is a disabled user."));
}

void uilSecurityManager1SuccessfulLogin()
{
    // A login before startup is done restores no layouts. The window, splitter and size hooks run
    // only once layout_ready is set, after the grid layouts.
    if (!TarnwickTypes::startup_done)
        return;
    run(login_hooks.restore_grid_layouts);
    if (TarnwickTypes::layout_ready) {
        run(login_hooks.load_window_layout);
        run(login_hooks.load_splitters);
        run(login_hooks.resize_main_form);
    }
}
