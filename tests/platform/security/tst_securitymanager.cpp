/*
 * Runs each test on a fresh database on the back end named by the TARNWICK_BACKEND build macro,
 * and skips it when that back end cannot be used here. init adds three users: alice, enabled with
 * "secret"; bob, disabled with "pw"; and nopass, with an empty stored password. Tests call the
 * SecurityManager directly and check both its return values and the rows it leaves in the users
 * table.
 */
#include "SecurityTestDatabase.h"

#include "platform/db/DbError.h"
#include "platform/security/PasswordHash.h"
#include "platform/security/SecurityManager.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Result = SecurityManager::LoginResult;

// Lets LoginResult serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(SecurityManager::LoginResult)

// The security manager on a real database made from the schema: logins, the access stamp, the old encoding and its
// upgrade, merged permissions, and the administration's writes.
class TestSecurityManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void login_data();
    void login();
    void failedLoginChangesNothing();
    void refusalsTakeTheSameTime();
    void accessCountAndLastAccess();
    void oldEncodingIsUpgraded();
    void oldEncodingFailsWithoutItsKey();
    void mergedPermissions();
    void logoutDeniesEverything();
    void trustedLogin_data();
    void trustedLogin();
    void changePassword();
    void deleteUserTakesRightsAlong();
    void deleteGroupTakesRightsAlong();
    void grantsAreNotDoubled();
    void namesAreBoundNotSpliced();
    void passwordColumnHoldsArgon2id();

private:
    std::unique_ptr<SecurityTestDatabase> db_;
    std::unique_ptr<SecurityManager> manager_;
};

void TestSecurityManager::init()
{
    db_ = std::make_unique<SecurityTestDatabase>();
    QString why;
    // create says why the back end is unavailable, and the test is then skipped instead of failed.
    if (!db_->create(&why, QStringLiteral(TARNWICK_BACKEND)))
        QSKIP(qPrintable(why));
    manager_ = std::make_unique<SecurityManager>();
    manager_->setConnection(&db_->connection);
    db_->insertUser(QStringLiteral("alice"), security::hashPassword(QStringLiteral("secret")));
    db_->insertUser(QStringLiteral("bob"), security::hashPassword(QStringLiteral("pw")), false);
    // An empty stored password, the same text hashPassword gives for an empty password.
    db_->insertUser(QStringLiteral("nopass"), QString(QLatin1String("")));
}

void TestSecurityManager::cleanup()
{
    manager_.reset();
    db_.reset();
}

void TestSecurityManager::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<Result>("result");
    QTest::newRow("right password") << "alice" << "secret" << Result::Success;
    QTest::newRow("wrong password") << "alice" << "Secret" << Result::WrongPassword;
    // An unknown user gets the same answer as a wrong password.
    QTest::newRow("unknown user") << "mallory" << "secret" << Result::WrongPassword;
    QTest::newRow("disabled, right password") << "bob" << "pw" << Result::Disabled;
    // Disabled is only reported with the right password; a wrong one gives WrongPassword, as it
    // would for any other user.
    QTest::newRow("disabled, wrong password says nothing of it") << "bob" << "nope" << Result::WrongPassword;
    // An empty stored password matches only an empty attempt, and a hashed one never matches an
    // empty attempt.
    QTest::newRow("empty stored, empty given") << "nopass" << "" << Result::Success;
    QTest::newRow("empty stored, text given") << "nopass" << "x" << Result::WrongPassword;
    QTest::newRow("text stored, empty given") << "alice" << "" << Result::WrongPassword;
}

void TestSecurityManager::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(Result, result);
    QSignalSpy disabled(manager_.get(), &SecurityManager::disabledLogin);
    QSignalSpy succeeded(manager_.get(), &SecurityManager::successfulLogin);
    QCOMPARE(manager_->login(user, password), result);
    QCOMPARE(manager_->isLoggedIn(), result == Result::Success);
    // After any result other than Success, currentUser is empty and no successfulLogin is emitted.
    QCOMPARE(manager_->currentUser(), result == Result::Success ? user : QString());
    QCOMPARE(disabled.count(), result == Result::Disabled ? 1 : 0);
    QCOMPARE(succeeded.count(), result == Result::Success ? 1 : 0);
}

void TestSecurityManager::failedLoginChangesNothing()
{
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    // A failed login neither replaces the logged-in user nor raises the access count of the user
    // it named.
    QCOMPARE(manager_->login(QStringLiteral("nopass"), QStringLiteral("wrong")), Result::WrongPassword);
    QCOMPARE(manager_->currentUser(), QStringLiteral("alice"));
    QCOMPARE(db_->connection.scalar(QStringLiteral("SELECT accesscount FROM users WHERE loginname = 'nopass'")).toInt(), 0);
}

// An unknown user is refused as slowly as a known one with a wrong password: 10 tries each, interleaved so that a
// busy machine slows both alike; the totals must lie within a factor of 2 (without the dummy check they differ
// by a factor of several thousand).
void TestSecurityManager::refusalsTakeTheSameTime()
{
    const QString legacy(32, u'0');   // a stored text that needs no Argon2id check
    // alice has an Argon2id hash, an unknown user has no row, and olduser has the legacy text;
    // each is refused with the same wrong password.
    db_->insertUser(QStringLiteral("olduser"), legacy);
    const QStringList users{QStringLiteral("alice"), QStringLiteral("mallory"), QStringLiteral("olduser")};
    QList<qint64> totals(users.size(), 0);
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < users.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(manager_->login(users[i], QStringLiteral("wrong")), Result::WrongPassword);
            totals[i] += timer.nsecsElapsed();
        }
    }
    // Each total is divided by alice's. For example, 120 ms against 100 ms gives 1.2 and passes,
    // while 250 ms against 100 ms gives 2.5 and fails.
    for (int i = 1; i < users.size(); ++i) {
        const double ratio = double(totals[i]) / double(totals[0]);
        QVERIFY2(ratio > 0.5 && ratio < 2.0,
                 qPrintable(QStringLiteral("%1 / alice: %2 (%3 ms / %4 ms)").arg(users[i]).arg(ratio)
                                .arg(totals[i] / 1e6).arg(totals[0] / 1e6)));
    }
}

void TestSecurityManager::accessCountAndLastAccess()
{
    // before is one second early and is checked with one more second of slack, so a time stored at
    // coarser precision still falls in range.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    const SecurityManager::User alice = manager_->user(QStringLiteral("alice"));
    // Two successful logins give an access count of 2.
    QCOMPARE(alice.accessCount, 2);
    QVERIFY2(alice.lastAccess >= before.addSecs(-1) && alice.lastAccess <= QDateTime::currentDateTime().addSecs(1),
             qPrintable(alice.lastAccess.toString(Qt::ISODate)));
    const QString date = db_->connection.scalar(QStringLiteral("SELECT lastaccess FROM users WHERE loginname = 'alice'"))
                             .toString();
    // The raw column must begin with today's date in ISO form.
    QVERIFY2(date.startsWith(QDate::currentDate().toString(Qt::ISODate)), qPrintable(date));
    // bob has never logged in, so his count stays 0.
    QCOMPARE(manager_->user(QStringLiteral("bob")).accessCount, 0);
}

void TestSecurityManager::oldEncodingIsUpgraded()
{
    const QString oldText = QStringLiteral("0123456789abcdef0123456789abcdef");
    db_->insertUser(QStringLiteral("carol"), oldText);
    // The encoder maps "old" to carol's stored text and every other password to a different 32-hex
    // text, so only "old" can match.
    manager_->setLegacyEncoder([&](const QString &password) {
        return password == QLatin1String("old") ? oldText : QStringLiteral("ffffffffffffffffffffffffffffffff");
    });
    // A failed legacy check leaves the old text in place.
    QCOMPARE(manager_->login(QStringLiteral("carol"), QStringLiteral("wrong")), Result::WrongPassword);
    QCOMPARE(db_->storedPassword(QStringLiteral("carol")), oldText);
    // A successful legacy login rewrites the column as an Argon2id hash of the same password.
    QCOMPARE(manager_->login(QStringLiteral("carol"), QStringLiteral("old")), Result::Success);
    const QString upgraded = db_->storedPassword(QStringLiteral("carol"));
    QVERIFY2(upgraded.startsWith(QLatin1String("$argon2id$")), qPrintable(upgraded));
    QVERIFY(security::verifyArgon2id(QStringLiteral("old"), upgraded));
    // Once upgraded the old key is no longer needed.
    manager_->setLegacyEncoder({});
    QCOMPARE(manager_->login(QStringLiteral("carol"), QStringLiteral("old")), Result::Success);
}

void TestSecurityManager::oldEncodingFailsWithoutItsKey()
{
    const QString oldText = QStringLiteral("0123456789abcdef0123456789abcdef");
    db_->insertUser(QStringLiteral("carol"), oldText);
    // Both an encoder that returns an empty string and no encoder at all refuse the legacy text
    // and leave it unchanged.
    manager_->setLegacyEncoder([](const QString &) { return QString(); });   // no key in the settings
    QCOMPARE(manager_->login(QStringLiteral("carol"), QStringLiteral("old")), Result::WrongPassword);
    manager_->setLegacyEncoder({});
    QCOMPARE(manager_->login(QStringLiteral("carol"), QStringLiteral("old")), Result::WrongPassword);
    QCOMPARE(db_->storedPassword(QStringLiteral("carol")), oldText);
}

void TestSecurityManager::mergedPermissions()
{
    manager_->grantUser(QStringLiteral("alice"), QStringLiteral("Check In"));
    manager_->addGroup(QStringLiteral("Lab"), QStringLiteral("Calibration lab"));
    manager_->addGroup(QStringLiteral("Office"), QString());
    manager_->addGroup(QStringLiteral("Admins"), QString());
    manager_->grantGroup(QStringLiteral("Lab"), QStringLiteral("Calibrate"));
    manager_->grantGroup(QStringLiteral("Office"), QStringLiteral("Check In"));
    manager_->grantGroup(QStringLiteral("Office"), QStringLiteral("Settings"));
    manager_->grantGroup(QStringLiteral("Admins"), QStringLiteral("Administration"));
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("alice"));
    manager_->addMember(QStringLiteral("Office"), QStringLiteral("alice"));
    // nopass is only in Admins, so after its login none of alice's permissions may remain.
    manager_->addMember(QStringLiteral("Admins"), QStringLiteral("nopass"));

    QSignalSpy changed(manager_.get(), &SecurityManager::permissionsChanged);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    QVERIFY(changed.count() >= 1);
    // The expected list is in alphabetical order and holds Check In once, although it is granted
    // both to alice and to Office.
    QCOMPARE(manager_->permissions(), (QStringList{QStringLiteral("Calibrate"), QStringLiteral("Check In"),
                                                  QStringLiteral("Settings")}));
    // hasPermission ignores case.
    QVERIFY(manager_->hasPermission(QStringLiteral("check in")));
    QVERIFY(!manager_->hasPermission(QStringLiteral("Administration")));

    // Logging in as nopass replaces alice's permissions entirely.
    QCOMPARE(manager_->login(QStringLiteral("nopass"), QString()), Result::Success);
    QCOMPARE(manager_->permissions(), QStringList{QStringLiteral("Administration")});
}

void TestSecurityManager::logoutDeniesEverything()
{
    manager_->grantUser(QStringLiteral("alice"), QStringLiteral("Settings"));
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    QVERIFY(manager_->hasPermission(QStringLiteral("Settings")));
    QSignalSpy loggedOut(manager_.get(), &SecurityManager::loggedOut);
    QSignalSpy changed(manager_.get(), &SecurityManager::permissionsChanged);
    // logout emits loggedOut and permissionsChanged once each and empties the permission list.
    manager_->logout();
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!manager_->isLoggedIn());
    QVERIFY(!manager_->hasPermission(QStringLiteral("Settings")));
    QVERIFY(manager_->permissions().isEmpty());
}

void TestSecurityManager::trustedLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<Result>("result");
    QTest::newRow("known") << "alice" << Result::Success;
    QTest::newRow("disabled") << "bob" << Result::Disabled;
    QTest::newRow("unknown") << "mallory" << Result::WrongPassword;
    // An empty name is refused just like an unknown one.
    QTest::newRow("no name") << "" << Result::WrongPassword;
}

void TestSecurityManager::trustedLogin()
{
    QFETCH(QString, user);
    QFETCH(Result, result);
    // loginTrusted takes no password but still refuses disabled and unknown users.
    QCOMPARE(manager_->loginTrusted(user), result);
    QCOMPARE(manager_->isLoggedIn(), result == Result::Success);
}

void TestSecurityManager::changePassword()
{
    QVERIFY(!manager_->changePassword(QStringLiteral("secret"), QStringLiteral("new")));   // nobody logged in
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    // A wrong old password refuses the change.
    QVERIFY(!manager_->changePassword(QStringLiteral("wrong"), QStringLiteral("new")));
    QVERIFY(manager_->changePassword(QStringLiteral("secret"), QStringLiteral("a much longer password")));
    QVERIFY(db_->storedPassword(QStringLiteral("alice")).startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::WrongPassword);
    // The new password less its last character fails, so the whole text counts.
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("a much longer passwor")), Result::WrongPassword);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("a much longer password")), Result::Success);
    // Changing to an empty password stores an empty text, after which an empty attempt logs in.
    QVERIFY(manager_->changePassword(QStringLiteral("a much longer password"), QString()));
    QCOMPARE(db_->storedPassword(QStringLiteral("alice")), QString());
    QCOMPARE(manager_->login(QStringLiteral("alice"), QString()), Result::Success);
}

void TestSecurityManager::deleteUserTakesRightsAlong()
{
    manager_->grantUser(QStringLiteral("alice"), QStringLiteral("Settings"));
    manager_->grantUser(QStringLiteral("bob"), QStringLiteral("Settings"));
    manager_->addGroup(QStringLiteral("Lab"), QString());
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("alice"));
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("bob"));
    // Deleting alice removes her own grants and her membership but leaves bob's.
    manager_->deleteUser(QStringLiteral("alice"));
    QVERIFY(!manager_->userExists(QStringLiteral("alice")));
    QVERIFY(manager_->userPermissions(QStringLiteral("alice")).isEmpty());
    QCOMPARE(manager_->members(QStringLiteral("Lab")), QStringList{QStringLiteral("bob")});
    QCOMPARE(manager_->userPermissions(QStringLiteral("bob")), QStringList{QStringLiteral("Settings")});
    // A new user of the same name starts without the old rights.
    manager_->addUser(QStringLiteral("alice"), QString(), QStringLiteral("x"), true);
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("x")), Result::Success);
    QVERIFY(manager_->permissions().isEmpty());
}

void TestSecurityManager::deleteGroupTakesRightsAlong()
{
    manager_->addGroup(QStringLiteral("Lab"), QString());
    manager_->grantGroup(QStringLiteral("Lab"), QStringLiteral("Calibrate"));
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("alice"));
    // Deleting the group removes alice's membership and the group's grants, so a new group of the
    // same name starts empty.
    manager_->deleteGroup(QStringLiteral("Lab"));
    QVERIFY(!manager_->groupExists(QStringLiteral("Lab")));
    QVERIFY(manager_->groupsOf(QStringLiteral("alice")).isEmpty());
    manager_->addGroup(QStringLiteral("Lab"), QString());
    QVERIFY(manager_->groupPermissions(QStringLiteral("Lab")).isEmpty());
    QCOMPARE(manager_->login(QStringLiteral("alice"), QStringLiteral("secret")), Result::Success);
    QVERIFY(!manager_->hasPermission(QStringLiteral("Calibrate")));
}

void TestSecurityManager::grantsAreNotDoubled()
{
    manager_->grantUser(QStringLiteral("alice"), QStringLiteral("Settings"));
    // A repeated grant or membership is stored only once, and one revoke then removes the grant.
    manager_->grantUser(QStringLiteral("alice"), QStringLiteral("Settings"));
    manager_->addGroup(QStringLiteral("Lab"), QString());
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("alice"));
    manager_->addMember(QStringLiteral("Lab"), QStringLiteral("alice"));
    QCOMPARE(manager_->userPermissions(QStringLiteral("alice")).size(), 1);
    QCOMPARE(manager_->members(QStringLiteral("Lab")).size(), 1);
    manager_->revokeUser(QStringLiteral("alice"), QStringLiteral("Settings"));
    QVERIFY(manager_->userPermissions(QStringLiteral("alice")).isEmpty());
    // Names that differ only in case clash with existing ones, so adding "lab" or "ALICE" throws
    // DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, manager_->addGroup(QStringLiteral("lab"), QString()));
    QVERIFY_THROWS_EXCEPTION(DbError, manager_->addUser(QStringLiteral("ALICE"), QString(), QString(), true));
}

void TestSecurityManager::namesAreBoundNotSpliced()
{
    // A login name full of quotes and SQL text is stored, granted and logged in exactly as given,
    // and a quote-laden name that is no user is refused.
    const QString odd = QStringLiteral("o'brien\"; DROP TABLE users; --");
    manager_->addUser(odd, QStringLiteral("O'Brien"), QStringLiteral("pw"), true);
    manager_->grantUser(odd, QStringLiteral("Check In"));
    QCOMPARE(manager_->login(odd, QStringLiteral("pw")), Result::Success);
    QCOMPARE(manager_->currentUser(), odd);
    QVERIFY(manager_->hasPermission(QStringLiteral("Check In")));
    QCOMPARE(manager_->login(QStringLiteral("alice' OR '1'='1"), QStringLiteral("x")), Result::WrongPassword);
}

void TestSecurityManager::passwordColumnHoldsArgon2id()
{
    // A 300-character password hashes into the column and verifies, and dropping its last
    // character fails.
    const QString longPassword(300, QLatin1Char('p'));
    manager_->addUser(QStringLiteral("dave"), QString(), longPassword, true);
    const QString stored = db_->storedPassword(QStringLiteral("dave"));
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(manager_->login(QStringLiteral("dave"), longPassword), Result::Success);
    QCOMPARE(manager_->login(QStringLiteral("dave"), longPassword.left(299)), Result::WrongPassword);
}

QTEST_GUILESS_MAIN(TestSecurityManager)
#include "tst_securitymanager.moc"
