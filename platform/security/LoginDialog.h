#pragma once

#include "platform/security/SecurityManager.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

// The login dialog: a user name and a password, a number of tries (6 by default), and optionally a first attempt
// with the operating system's user name that asks for no password. A failed attempt reports the tries left through
// failedLogin(); when none are left the dialog gives up. A disabled user is reported by the manager and counts as a
// try. Cancel ends the dialog without a login.
//
// Tests (and any run without a window) install an answerer that supplies the credentials of each attempt instead
// of the window: it fills user and password and returns false for Cancel.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    using Answerer = std::function<bool(QString *userName, QString *password)>;

    explicit LoginDialog(SecurityManager *manager, QWidget *parent = nullptr);

    void setRetries(int retries);
    int retries() const;
    int triesRemaining() const;
    void setUseOsUserName(bool on);
    bool useOsUserName() const;
    void setUserName(const QString &name);
    QString userName() const;

    // Runs the login to its end: true once a user is logged in; false on Cancel or when the tries are used up.
    bool execute();

    // One attempt with the given credentials, as the OK button makes it. Closes the dialog on success (accepted)
    // and when the tries are used up (rejected).
    bool attempt(const QString &userName, const QString &password);

    static void setAnswerer(Answerer answerer);   // an empty function restores the window
    static bool hasAnswerer();

signals:
    void failedLogin(int triesRemaining);
    void afterLoginAttempt();   // after a successful login

public slots:
    void accept() override;   // the OK button: an attempt with the fields

private:
    bool finish(SecurityManager::LoginResult result);
    bool autoLogin();

    SecurityManager *manager_;
    QLineEdit *userEdit_;
    QLineEdit *passwordEdit_;
    int retries_ = 6;
    int failures_ = 0;
    bool useOsUserName_ = false;
    bool loggedIn_ = false;
};
