/*
 * Runs a login loop of up to retries_ attempts, either through the modal dialog or, when an
 * answerer is installed, through that callback. execute resets the counters, optionally tries the
 * OS user name first (a failure there uses a try), then repeats until success or until the tries
 * run out. Every attempt ends in finish, which counts failures, emits the signals and closes the
 * dialog. A DbError is shown as a message and uses no try.
 */
#include "platform/security/LoginDialog.h"

#include "platform/db/DbError.h"
#include "platform/security/OsUser.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

LoginDialog::Answerer &loginAnswerer()
{
    // The answerer is shared by every LoginDialog in the process.
    static LoginDialog::Answerer answerer;
    return answerer;
}

}  // namespace

LoginDialog::LoginDialog(SecurityManager *manager, QWidget *parent) : QDialog(parent), manager_(manager)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(tr("Login"));
    setModal(true);
    userEdit_ = new QLineEdit(this);
    userEdit_->setObjectName(QStringLiteral("UserNameEdit"));
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("PasswordEdit"));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(tr("User name:"), userEdit_);
    form->addRow(tr("Password:"), passwordEdit_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("LoginButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LoginDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void LoginDialog::setRetries(int retries)
{
    // At least one try is always allowed: 0 or a negative number becomes 1.
    retries_ = qMax(1, retries);
}

int LoginDialog::retries() const
{
    return retries_;
}

int LoginDialog::triesRemaining() const
{
    return retries_ - failures_;
}

void LoginDialog::setUseOsUserName(bool on)
{
    useOsUserName_ = on;
}

bool LoginDialog::useOsUserName() const
{
    return useOsUserName_;
}

void LoginDialog::setUserName(const QString &name)
{
    userEdit_->setText(name);
}

QString LoginDialog::userName() const
{
    return userEdit_->text();
}

void LoginDialog::setAnswerer(Answerer answerer)
{
    loginAnswerer() = std::move(answerer);
}

bool LoginDialog::hasAnswerer()
{
    return bool(loginAnswerer());
}

// The end of every attempt: success closes the dialog accepted; a failure uses up a try (the last one closes it
// rejected) and a wrong user name or password is reported with the tries left.
bool LoginDialog::finish(SecurityManager::LoginResult result)
{
    if (result == SecurityManager::LoginResult::Success) {
        loggedIn_ = true;
        emit afterLoginAttempt();
        done(QDialog::Accepted);
        return true;
    }
    ++failures_;
    // With retries 3, the third failure leaves 0 tries and closes the dialog rejected, which also
    // ends the execute loop.
    if (triesRemaining() < 1)
        done(QDialog::Rejected);
    // Other failure results still use a try but emit no failedLogin.
    if (result == SecurityManager::LoginResult::WrongPassword)
        emit failedLogin(triesRemaining());
    return false;
}

bool LoginDialog::attempt(const QString &userName, const QString &password)
{
    // The password field is emptied before each attempt, so after a failed try the user name stays
    // and only the password must be typed again.
    passwordEdit_->clear();
    try {
        return finish(manager_->login(userName, password));
    } catch (const DbError &error) {
        seam::plainMessage(error.message(), windowTitle());
        return false;
    }
}

// The system's user name is taken as proven: the account database says who runs the program.
bool LoginDialog::autoLogin()
{
    const QString name = security::osUserName();
    userEdit_->setText(name);
    try {
        return finish(manager_->loginTrusted(name));
    } catch (const DbError &error) {
        seam::plainMessage(error.message(), windowTitle());
        return false;
    }
}

void LoginDialog::accept()
{
    attempt(userEdit_->text(), passwordEdit_->text());
}

bool LoginDialog::execute()
{
    failures_ = 0;
    loggedIn_ = false;
    passwordEdit_->clear();
    if (useOsUserName_ && autoLogin())
        return true;
    while (!loggedIn_ && triesRemaining() >= 1) {
        if (const Answerer &answerer = loginAnswerer()) {
            QString user = userEdit_->text();
            QString password;
            // A false return means the user gave up: execute returns false at once without using a
            // try.
            if (!answerer(&user, &password))
                return false;
            userEdit_->setText(user);
            attempt(user, password);
        } else {
            passwordEdit_->setFocus();
            if (userEdit_->text().isEmpty())
                userEdit_->setFocus();
            // exec stays open through failed tries while tries remain, because finish calls done
            // only on success or on the last failure; Cancel also ends it.
            if (exec() != QDialog::Accepted)
                return loggedIn_;
        }
    }
    return loggedIn_;
}
