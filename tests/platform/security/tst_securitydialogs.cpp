/*
 * Each test gets a fresh SQLite database in init with alice, enabled with "secret", and bob,
 * disabled with "pw"; cleanup tears both down again. Message and input boxes go through the
 * message seam's answerer, which records every body in messages_ and replies from yesNoAnswer_ or
 * inputAnswer_. Login prompts go through LoginDialog's static answerer, built by scripted from a
 * list of credentials. The tests then check signals with QSignalSpy and results through the
 * SecurityManager.
 */
#include "SecurityTestDatabase.h"

#include "platform/security/ChangePasswordDialog.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/OsUser.h"
#include "platform/security/PasswordHash.h"
#include "platform/security/SecurityDialog.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// One scripted reply to the login prompt: a login name and a password.
struct Credentials
{
    QString user;
    QString password;
};

// Answers the login dialog from a list; Cancel once the list is used up.
LoginDialog::Answerer scripted(QList<Credentials> *answers, int *asked)
{
    // The lambda holds the caller's list and counter by pointer, so both must stay alive while the
    // answerer is installed. asked also counts the last prompt, the one that gets no credentials.
    return [answers, asked](QString *user, QString *password) {
        ++*asked;
        if (answers->isEmpty())
            return false;
        const Credentials next = answers->takeFirst();
        *user = next.user;
        *password = next.password;
        return true;
    };
}

// Gives the first item whose text matches exactly, or nullptr, so QVERIFY(item(...)) tests whether
// an item is present.
QListWidgetItem *item(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

// The login, change-password and administration dialogs on a real database, driven without blocking: the login
// through its answerer and through its real window on a timer, the others through their widgets.
class TestSecurityDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void triesCountDown();
    void successAfterFailures();
    void disabledUserUsesATry();
    void cancelEndsWithoutLogin();
    void osUserNameLogsInWithoutPassword();
    void osUserNameUnknownFallsBackToTheDialog();
    void realWindowDrivenOffscreen();
    void changePassword_data();
    void changePassword();
    void administrationAddsUserGroupAndPermission();
    void administrationDisablesAndDeletes();

private:
    // Held in unique_ptrs so init can build them afresh for each test and cleanup can destroy them
    // in a chosen order.
    std::unique_ptr<SecurityTestDatabase> db_;
    std::unique_ptr<SecurityManager> manager_;
    QStringList messages_;
    // The reply the seam answerer gives to questions of messageKind 1; tests change it to steer
    // whether deleteUser goes ahead.
    int yesNoAnswer_ = 6;
    // The text returned for input boxes; while it is empty, the answerer returns 2 instead of 1.
    QString inputAnswer_;
};

void TestSecurityDialogs::init()
{
    db_ = std::make_unique<SecurityTestDatabase>();
    QString error;
    // These tests use the default SQLite back end, so a failed create fails the test instead of
    // skipping it.
    QVERIFY2(db_->create(&error), qPrintable(error));
    manager_ = std::make_unique<SecurityManager>();
    // The manager works on the connection owned by db_, so manager_ must go before db_.
    manager_->setConnection(&db_->connection);
    db_->insertUser(QStringLiteral("alice"), security::hashPassword(QStringLiteral("secret")));
    db_->insertUser(QStringLiteral("bob"), security::hashPassword(QStringLiteral("pw")), false);
    messages_.clear();
    // Input boxes get inputAnswer_, with 1 when it is set and 2 when it is empty. Questions of
    // messageKind 1 get yesNoAnswer_, and all others get 1.
    seam::setAnswerer([this](const seam::Question &question, QString *input) {
        messages_ << question.body;
        if (question.kind == seam::Question::InputBox) {
            *input = inputAnswer_;
            return inputAnswer_.isEmpty() ? 2 : 1;
        }
        return question.messageKind == 1 ? yesNoAnswer_ : 1;
    });
}

void TestSecurityDialogs::cleanup()
{
    // Both static answerers point into this fixture and test locals, so they are cleared first;
    // then the manager is destroyed before the database whose connection it uses.
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    manager_.reset();
    db_.reset();
}

void TestSecurityDialogs::triesCountDown()
{
    LoginDialog dialog(manager_.get());
    QList<Credentials> answers;
    // Ten wrong answers, more than the dialog allows: it asks only six times, and failedLogin
    // reports the tries left after each failure, from 5 down to 0.
    for (int i = 0; i < 10; ++i)
        answers << Credentials{QStringLiteral("alice"), QStringLiteral("wrong")};
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QVERIFY(!dialog.execute());
    QCOMPARE(asked, 6);
    QList<int> remaining;
    for (const QList<QVariant> &call : failed)
        remaining << call.at(0).toInt();
    QCOMPARE(remaining, (QList<int>{5, 4, 3, 2, 1, 0}));
    QVERIFY(!manager_->isLoggedIn());
}

void TestSecurityDialogs::successAfterFailures()
{
    LoginDialog dialog(manager_.get());
    // A wrong password and an unknown user each cost a try and emit failedLogin; the third answer
    // succeeds, so afterLoginAttempt fires once.
    QList<Credentials> answers{{QStringLiteral("alice"), QStringLiteral("x")},
                               {QStringLiteral("nobody"), QStringLiteral("secret")},
                               {QStringLiteral("alice"), QStringLiteral("secret")}};
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QSignalSpy after(&dialog, &LoginDialog::afterLoginAttempt);
    QVERIFY(dialog.execute());
    QCOMPARE(failed.count(), 2);
    QCOMPARE(after.count(), 1);
    QCOMPARE(manager_->currentUser(), QStringLiteral("alice"));
    // The next run starts with all its tries again.
    answers = {{QStringLiteral("alice"), QStringLiteral("secret")}};
    QVERIFY(dialog.execute());
    // The second run succeeds at once, and triesRemaining shows the full six tries that
    // triesCountDown used up.
    QCOMPARE(dialog.triesRemaining(), 6);
}

void TestSecurityDialogs::disabledUserUsesATry()
{
    LoginDialog dialog(manager_.get());
    // bob's password is right but the account is disabled. The manager emits disabledLogin, the
    // dialog emits no failedLogin, and it asks again.
    QList<Credentials> answers{{QStringLiteral("bob"), QStringLiteral("pw")}};
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    QSignalSpy disabled(manager_.get(), &SecurityManager::disabledLogin);
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QVERIFY(!dialog.execute());
    QCOMPARE(disabled.count(), 1);
    QCOMPARE(disabled.first().at(0).toString(), QStringLiteral("bob"));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(asked, 2);   // the second answer was Cancel
}

void TestSecurityDialogs::cancelEndsWithoutLogin()
{
    LoginDialog dialog(manager_.get());
    // An empty list cancels at the first prompt, and a cancel is not counted as a failed login.
    QList<Credentials> answers;
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QVERIFY(!dialog.execute());
    QCOMPARE(asked, 1);
    QCOMPARE(failed.count(), 0);
}

void TestSecurityDialogs::osUserNameLogsInWithoutPassword()
{
    // The OS login name is added as a user, so the dialog can log in as that name without asking
    // for a password.
    const QString me = security::osUserName();
    QVERIFY(!me.isEmpty());
    db_->insertUser(me, security::hashPassword(QStringLiteral("unused")));
    LoginDialog dialog(manager_.get());
    dialog.setUseOsUserName(true);
    QList<Credentials> answers;
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    // The environment names another user; it must not count.
    const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
    // The saved values are put back before any QVERIFY, because a failing check returns from the
    // slot and would leave the environment changed for later tests.
    qputenv("USER", "alice");
    qputenv("LOGNAME", "alice");
    const bool loggedIn = dialog.execute();
    qputenv("USER", user);
    qputenv("LOGNAME", logname);
    QVERIFY(loggedIn);
    // An asked count of 0 shows that the prompt never appeared.
    QCOMPARE(asked, 0);
    QCOMPARE(manager_->currentUser(), me);
}

void TestSecurityDialogs::osUserNameUnknownFallsBackToTheDialog()
{
    // No user has the OS name here, so the automatic attempt fails. It uses one try, so
    // failedLogin reports 5 left, and the dialog then asks once.
    LoginDialog dialog(manager_.get());
    dialog.setUseOsUserName(true);
    QList<Credentials> answers{{QStringLiteral("alice"), QStringLiteral("secret")}};
    int asked = 0;
    LoginDialog::setAnswerer(scripted(&answers, &asked));
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QVERIFY(dialog.execute());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toInt(), 5);
    QCOMPARE(asked, 1);
    QCOMPARE(manager_->currentUser(), QStringLiteral("alice"));
}

void TestSecurityDialogs::realWindowDrivenOffscreen()
{
    LoginDialog dialog(manager_.get());
    QList<Credentials> answers{{QStringLiteral("alice"), QStringLiteral("wrong")},
                               {QStringLiteral("alice"), QStringLiteral("secret")}};
    // Without an answerer the dialog runs its real window and event loop. Every 10 ms a timer
    // fills in the visible window and presses OK, and it rejects the window once the answers run
    // out so the test cannot hang.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        if (answers.isEmpty()) {
            dialog.reject();
            return;
        }
        const Credentials next = answers.takeFirst();
        dialog.findChild<QLineEdit *>(QStringLiteral("UserNameEdit"))->setText(next.user);
        dialog.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->setText(next.password);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    driver.start();
    QSignalSpy failed(&dialog, &LoginDialog::failedLogin);
    QVERIFY(dialog.execute());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(manager_->currentUser(), QStringLiteral("alice"));
    // The password field is empty once the login has finished.
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->text().isEmpty());
}

void TestSecurityDialogs::changePassword_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("changed");
    // Each row starts with alice logged in with "secret". A refused row must produce exactly one
    // message and leave "secret" valid.
    QTest::newRow("right") << "secret" << "new password" << "new password" << true;
    QTest::newRow("old wrong") << "secrets" << "new password" << "new password" << false;
    QTest::newRow("confirmation differs") << "secret" << "new password" << "new passwort" << false;
    // An empty new password with a matching confirmation is accepted.
    QTest::newRow("to empty") << "secret" << "" << "" << true;
}

void TestSecurityDialogs::changePassword()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(bool, changed);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), SecurityManager::LoginResult::Success);
    ChangePasswordDialog dialog(manager_.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Password"));
    dialog.findChild<QLineEdit *>(QStringLiteral("OldPasswordEdit"))->setText(oldPassword);
    dialog.findChild<QLineEdit *>(QStringLiteral("NewPasswordEdit"))->setText(newPassword);
    dialog.findChild<QLineEdit *>(QStringLiteral("ConfirmPasswordEdit"))->setText(confirmation);
    // Calling accept() stands in for the OK button; result() then shows whether the dialog really
    // closed as accepted.
    dialog.accept();
    QCOMPARE(dialog.result() == QDialog::Accepted, changed);
    QCOMPARE(messages_.size(), changed ? 0 : 1);
    // Together the two checks show that the password changed completely or not at all.
    QCOMPARE(manager_->checkPassword(QStringLiteral("alice"), newPassword), changed);
    QCOMPARE(manager_->checkPassword(QStringLiteral("alice"), QStringLiteral("secret")), !changed);
}

void TestSecurityDialogs::administrationAddsUserGroupAndPermission()
{
    // The permission names handed to the dialog; its user permission list must offer exactly these
    // ten.
    const QStringList ten{"Check In", "Check Out", "Calibrate", "Edit Gage", "Add New Gage", "Delete Gage",
                          "Edit Calibration History", "Administration", "Settings", "Edit Reports"};
    SecurityDialog dialog(manager_.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Security Settings"));
    dialog.setPermissions(ten);
    dialog.reload();

    dialog.findChild<QPushButton *>(QStringLiteral("NewUserButton"))->click();
    dialog.findChild<QLineEdit *>(QStringLiteral("LoginNameEdit"))->setText(QStringLiteral("dave"));
    dialog.findChild<QLineEdit *>(QStringLiteral("FullNameEdit"))->setText(QStringLiteral("Dave Inspector"));
    dialog.findChild<QLineEdit *>(QStringLiteral("UserPasswordEdit"))->setText(QStringLiteral("gauge-blocks-1"));
    dialog.findChild<QLineEdit *>(QStringLiteral("UserConfirmEdit"))->setText(QStringLiteral("gauge-blocks-1"));
    dialog.findChild<QPushButton *>(QStringLiteral("SaveUserButton"))->click();
    // On failure, the messages the seam collected are printed to show why the save was refused.
    QVERIFY2(manager_->userExists(QStringLiteral("dave")), qPrintable(messages_.join('\n')));
    // A user added in the dialog gets an Argon2id-hashed password.
    QVERIFY(db_->storedPassword(QStringLiteral("dave")).startsWith(QLatin1String("$argon2id$")));

    // The user's own permission list offers the ten.
    auto *userPermissions = dialog.findChild<QListWidget *>(QStringLiteral("UserPermissionsList"));
    QCOMPARE(userPermissions->count(), 10);
    // Checking the item grants the permission with no save press, as the login below shows.
    item(userPermissions, QStringLiteral("Check Out"))->setCheckState(Qt::Checked);

    // The new group's name reaches the dialog through the input box answer.
    inputAnswer_ = QStringLiteral("Inspectors");
    dialog.findChild<QPushButton *>(QStringLiteral("AddGroupButton"))->click();
    QVERIFY(manager_->groupExists(QStringLiteral("Inspectors")));
    auto *members = dialog.findChild<QListWidget *>(QStringLiteral("MembersList"));
    QVERIFY(item(members, QStringLiteral("dave")));
    // Checking dave in the member list adds him to the group, and checking Calibrate grants it to
    // the group.
    item(members, QStringLiteral("dave"))->setCheckState(Qt::Checked);
    item(dialog.findChild<QListWidget *>(QStringLiteral("GroupPermissionsList")), QStringLiteral("Calibrate"))
        ->setCheckState(Qt::Checked);

    QCOMPARE(manager_->login(QStringLiteral("dave"), QStringLiteral("gauge-blocks-1")),
             SecurityManager::LoginResult::Success);
    // The user's own grant and the group's grant are merged, and Settings, granted to neither, is
    // refused.
    QCOMPARE(manager_->permissions(), (QStringList{QStringLiteral("Calibrate"), QStringLiteral("Check Out")}));
    QVERIFY(!manager_->hasPermission(QStringLiteral("Settings")));
    QCOMPARE(manager_->login(QStringLiteral("dave"), QStringLiteral("gauge-blocks-2")),
             SecurityManager::LoginResult::WrongPassword);
}

void TestSecurityDialogs::administrationDisablesAndDeletes()
{
    SecurityDialog dialog(manager_.get());
    dialog.reload();
    QVERIFY(dialog.selectUser(QStringLiteral("alice")));
    // Selecting an existing user makes its login name read-only.
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("LoginNameEdit"))->isReadOnly());
    dialog.findChild<QCheckBox *>(QStringLiteral("UserEnabledCheck"))->setChecked(false);
    dialog.findChild<QPushButton *>(QStringLiteral("SaveUserButton"))->click();
    // Unticking Enabled and saving makes the right password answer Disabled.
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), SecurityManager::LoginResult::Disabled);
    // An empty password field keeps the stored password.
    QVERIFY(manager_->checkPassword(QStringLiteral("alice"), QStringLiteral("secret")));

    // With yesNoAnswer_ at 7 deleteUser returns false and alice stays; set back to 6, the same
    // call deletes her.
    yesNoAnswer_ = 7;
    QVERIFY(dialog.selectUser(QStringLiteral("alice")));
    QVERIFY(!dialog.deleteUser());
    QVERIFY(manager_->userExists(QStringLiteral("alice")));
    yesNoAnswer_ = 6;
    QVERIFY(dialog.selectUser(QStringLiteral("alice")));
    QVERIFY(dialog.deleteUser());
    QVERIFY(!manager_->userExists(QStringLiteral("alice")));

    // A second user of an existing name is refused with a message, and nothing is written.
    messages_.clear();
    dialog.newUser();
    // "BOB" clashes with the existing "bob" despite the case, and after the refusal users() still
    // holds only bob.
    dialog.findChild<QLineEdit *>(QStringLiteral("LoginNameEdit"))->setText(QStringLiteral("BOB"));
    QVERIFY(!dialog.saveUser());
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(manager_->users().size(), 1);
}

QTEST_MAIN(TestSecurityDialogs)
#include "tst_securitydialogs.moc"
