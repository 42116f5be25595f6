/*
 * Exercises login security against a real database whose back end is chosen at build time by
 * TARNWICK_BACKEND. `init` builds a fresh database with an enabled user alice and a disabled user
 * bob, and opens the data module's connection on it. It then creates the security components and
 * installs a message seam that records each message body in `messages_`. `runLogin` feeds a
 * scripted list of credentials to the login dialog and returns the dialog's result. `cleanup`
 * resets every global answerer, hook and start-up flag, so no test sees another's state.
 */
#include "tests/platform/security/SecurityTestDatabase.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/TarnwickTypes.h"
#include "platform/security/LoginDialog.h"
#include "platform/security/OsUser.h"
#include "platform/security/PasswordHash.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QtTest>

#include <memory>

namespace {

// One scripted answer to the login dialog; `runLogin` hands them out in list order, one per
// attempt.
struct Credentials
{
    QString user;
    QString password;
};

}  // namespace

// The program's security events on a real database (SQLite, and MariaDB through ODBC): the old encoding, the exact messages of failed and disabled
// logins, the successful-login handler, and the upgrade of old stored texts.
class TestSecurityEvents : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hashText_data();
    void hashText();
    void encrypt_data();
    void encrypt();
    void encryptWithoutKey_data();
    void encryptWithoutKey();
    void onlyTheFirstTenCharactersCountInTheOldEncoding();
    void failedLoginsCountDown();
    void disabledLogin();
    void successfulLoginRecordsTheUser();
    void successfulLoginHandler_data();
    void successfulLoginHandler();
    void oldStoredTextLogsInAndIsUpgraded();
    void oldStoredTextFailsWithoutTheKey();
    void newPasswordsCountWhole();
    void osUserName();
    void permissionNames();
    void keyComesFromTheSettingsFile();

private:
    bool runLogin(QList<Credentials> answers);

    // Database under test, recreated for each test; `cleanup` destroys it last, after the module
    // that uses its connection.
    std::unique_ptr<SecurityTestDatabase> db_;
    // Data module whose connection `db_` opens; the security components are created on it.
    std::unique_ptr<TDataModule1> module_;
    // Bodies of every message the seam showed, in the order shown.
    QStringList messages_;
    // Counts calls to the close-main-window hook; 1 after a failed auto-login, 0 otherwise.
    int closed_ = 0;
};

void TestSecurityEvents::init()
{
    db_ = std::make_unique<SecurityTestDatabase>();
    QString error;
    // A back end that cannot be created skips the test instead of failing it.
    if (!db_->create(&error, QStringLiteral(TARNWICK_BACKEND)))
        QSKIP(qPrintable(error));
    db_->insertUser(QStringLiteral("alice"), security::hashPassword(QStringLiteral("secret")));
    // The third argument false makes bob a disabled account, as `disabledLogin` shows.
    db_->insertUser(QStringLiteral("bob"), security::hashPassword(QStringLiteral("pw")), false);
    module_ = std::make_unique<TDataModule1>();
    QVERIFY2(db_->openOn(module_->ADOConnection1, &error), qPrintable(error));
    create_security_components(module_.get());
    // Cleared after the components are created, so any key they read from a settings file is
    // dropped; only tests that set a key get the old encoding.
    legacy_password_key.clear();
    messages_.clear();
    closed_ = 0;
    login_hooks = TLoginHooks();
    login_hooks.close_main_window = [this] { ++closed_; };
    // Every question is answered with 1 and only its body is kept, so tests compare exact texts.
    seam::setAnswerer([this](const seam::Question &question, QString *) {
        messages_ << question.body;
        return 1;
    });
}

void TestSecurityEvents::cleanup()
{
    // Global answerers and hooks are reset first; the components are then freed while the module
    // they were created on still exists.
    seam::setAnswerer({});
    LoginDialog::setAnswerer({});
    login_hooks = TLoginHooks();
    TarnwickTypes::startup_done = false;
    TarnwickTypes::layout_ready = false;
    free_security_components();
    module_.reset();
    db_.reset();
}

bool TestSecurityEvents::runLogin(QList<Credentials> answers)
{
    // The list is copied into the lambda, and `mutable` lets `takeFirst` consume it; once it is
    // empty the answerer returns false, which ends the dialog without a login.
    LoginDialog::setAnswerer([answers](QString *user, QString *password) mutable {
        if (answers.isEmpty())
            return false;
        const Credentials next = answers.takeFirst();
        *user = next.user;
        *password = next.password;
        return true;
    });
    // True only when a login succeeded, as the tests below rely on.
    return uilLoginDlg1->execute();
}

void TestSecurityEvents::hashText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // Each digest is 32 lowercase hex characters; the row names say what is hashed.
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("UTF-8 bytes") << QStringLiteral("Grüße") << "49c5f675b49037b6044b803ac9d1a6d7";
}

void TestSecurityEvents::hashText()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(hash_text(text), digest);
}

void TestSecurityEvents::encrypt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    // Four-digit keys; every non-empty password gives 32 hex characters.
    QTest::newRow("one byte") << "1234" << "a" << "a5e00132373a7031000fd987a3c9f87b";
    QTest::newRow("key digits cycle") << "4711" << "secret" << "3a31fa9d9011f3edc6b8ba8aaf84475e";
    QTest::newRow("ANSI code page, wrapping past 255") << "0000" << QStringLiteral("Müller€")
                                                       << "3666d844b3679d8e012d8efe808b7ae4";
    // An empty password gives an empty string, which is not null; `encrypt` checks the two apart.
    QTest::newRow("empty password") << "4711" << "" << "";
}

void TestSecurityEvents::encrypt()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(QString, stored);
    legacy_password_key = key;
    const QString result = uilSecurityManager1Encrypt(password);
    // Null is kept for a key the encoding refuses, so it must never come back for a valid key.
    QVERIFY(!result.isNull());
    QCOMPARE(result, stored);
}

void TestSecurityEvents::encryptWithoutKey_data()
{
    QTest::addColumn<QString>("key");
    // Any key that is not exactly four digits gives null: empty, three digits, five digits, or a
    // letter among four.
    QTest::newRow("no key") << "";
    QTest::newRow("three digits") << "471";
    QTest::newRow("five digits") << "47111";
    QTest::newRow("not digits") << "47a1";
}

void TestSecurityEvents::encryptWithoutKey()
{
    QFETCH(QString, key);
    legacy_password_key = key;
    QVERIFY(uilSecurityManager1Encrypt(QStringLiteral("secret")).isNull());
}

void TestSecurityEvents::onlyTheFirstTenCharactersCountInTheOldEncoding()
{
    legacy_password_key = QStringLiteral("4711");
    const QString ten = uilSecurityManager1Encrypt(QStringLiteral("abcdefghij"));
    QCOMPARE(ten, QStringLiteral("18e8c181fc7175dcbbec17012310e2e4"));
    // 13 characters encode like their first ten, but nine characters give a different text.
    QCOMPARE(uilSecurityManager1Encrypt(QStringLiteral("abcdefghijXYZ")), ten);
    QVERIFY(uilSecurityManager1Encrypt(QStringLiteral("abcdefghi")) != ten);
    // The encoded text is recognised as the old stored form.
    QCOMPARE(security::storedForm(ten), security::StoredForm::Legacy);
}

void TestSecurityEvents::failedLoginsCountDown()
{
    QList<Credentials> answers;
    // Eight wrong answers, but only six are used: five failures with a countdown, and a sixth that
    // aborts.
    for (int i = 0; i < 8; ++i)
        answers << Credentials{QStringLiteral("alice"), QStringLiteral("wrong")};
    QVERIFY(!runLogin(answers));
    QStringList expected;
    for (int left = 5; left >= 1; --left)
        expected << QStringLiteral("Your username or password was incorrect. Please try again! %1 tries remaining...")
                        .arg(left);
    // After "1 tries remaining" the next failure shows this text and closes the main window once.
    expected << QStringLiteral("Attempt to Auto Logon Failed. Turn off AutoLogin in Tarnwick.ini.\n Program Aborted!");
    QCOMPARE(messages_, expected);
    QCOMPARE(closed_, 1);
    QVERIFY(!uilSecurityManager1->isLoggedIn());
    QCOMPARE(module_->current_user_name(), QString());
}

void TestSecurityEvents::disabledLogin()
{
    // A disabled login shows only its own message and leaves the main window open.
    QVERIFY(!runLogin({{QStringLiteral("bob"), QStringLiteral("pw")}}));
    QCOMPARE(messages_, QStringList{QStringLiteral("bob is a disabled user.")});
    QCOMPARE(closed_, 0);
}

void TestSecurityEvents::successfulLoginRecordsTheUser()
{
    // The title falls back to "Login" when the module has none.
    QCOMPARE(uilLoginDlg1->windowTitle(), module_->login_title().isEmpty() ? QStringLiteral("Login")
                                                                           : module_->login_title());
    // The unknown user fails once, adding one message; the second answer logs in.
    QVERIFY(runLogin({{QStringLiteral("nobody"), QStringLiteral("secret")}, {QStringLiteral("alice"), QStringLiteral("secret")}}));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(module_->current_user_name(), QStringLiteral("alice"));
    // Logging out clears the recorded user name.
    uilSecurityManager1->logout();
    QCOMPARE(module_->current_user_name(), QString());
}

void TestSecurityEvents::successfulLoginHandler_data()
{
    QTest::addColumn<bool>("startupDone");
    QTest::addColumn<bool>("layoutReady");
    QTest::addColumn<QStringList>("calls");
    // Before start-up nothing is restored; without a shown window only grids are restored;
    // otherwise all four steps run, in this order.
    QTest::newRow("before start-up is done") << false << true << QStringList();
    QTest::newRow("window not shown yet") << true << false << QStringList{"grids"};
    QTest::newRow("window shown") << true << true << QStringList{"grids", "window", "splitters", "relayout"};
}

void TestSecurityEvents::successfulLoginHandler()
{
    QFETCH(bool, startupDone);
    QFETCH(bool, layoutReady);
    QFETCH(QStringList, calls);
    QStringList made;
    login_hooks.restore_grid_layouts = [&] { made << QStringLiteral("grids"); };
    login_hooks.load_window_layout = [&] { made << QStringLiteral("window"); };
    login_hooks.load_splitters = [&] { made << QStringLiteral("splitters"); };
    login_hooks.resize_main_form = [&] { made << QStringLiteral("relayout"); };
    TarnwickTypes::startup_done = startupDone;
    TarnwickTypes::layout_ready = layoutReady;
    QVERIFY(runLogin({{QStringLiteral("alice"), QStringLiteral("secret")}}));
    QCOMPARE(made, calls);
}

void TestSecurityEvents::oldStoredTextLogsInAndIsUpgraded()
{
    legacy_password_key = QStringLiteral("4711");
    // carol's stored text is the old encoding of a 13-character password.
    db_->insertUser(QStringLiteral("carol"), uilSecurityManager1Encrypt(QStringLiteral("oldpassword12")));
    // The old encoding reads ten characters only, so a typing error after them still opens this one login.
    QVERIFY(runLogin({{QStringLiteral("carol"), QStringLiteral("oldpassXXX12")},
                      {QStringLiteral("carol"), QStringLiteral("oldpassword13")}}));
    // The first answer differs within the first ten characters ("oldpassXXX" against "oldpasswor")
    // and fails; the second differs only in characters 12–13 and opens.
    QCOMPARE(messages_.size(), 1);
    const QString upgraded = db_->storedPassword(QStringLiteral("carol"));
    QVERIFY2(upgraded.startsWith(QLatin1String("$argon2id$")), qPrintable(upgraded));
    // From now on the whole password that was typed counts, and the key is no longer needed.
    legacy_password_key.clear();
    // Cleared so the next count covers only the second round.
    messages_.clear();
    QVERIFY(runLogin({{QStringLiteral("carol"), QStringLiteral("oldpassword12")},
                      {QStringLiteral("carol"), QStringLiteral("oldpassword13")}}));
    QCOMPARE(messages_.size(), 1);
    // The upgrade stored the whole text that was typed and opened the login, not the original
    // password.
    QVERIFY(security::verifyArgon2id(QStringLiteral("oldpassword13"), db_->storedPassword(QStringLiteral("carol"))));
}

void TestSecurityEvents::oldStoredTextFailsWithoutTheKey()
{
    legacy_password_key = QStringLiteral("4711");
    const QString oldText = uilSecurityManager1Encrypt(QStringLiteral("oldpassword"));
    db_->insertUser(QStringLiteral("carol"), oldText);
    legacy_password_key.clear();
    // Without the key, even the right password fails with the first countdown message.
    QVERIFY(!runLogin({{QStringLiteral("carol"), QStringLiteral("oldpassword")}}));
    QCOMPARE(messages_, QStringList{QStringLiteral(
                            "Your username or password was incorrect. Please try again! 5 tries remaining...")});
    // A failed login leaves the old text unchanged.
    QCOMPARE(db_->storedPassword(QStringLiteral("carol")), oldText);
    // Another key gives other texts: no login either.
    legacy_password_key = QStringLiteral("1234");
    QVERIFY(!runLogin({{QStringLiteral("carol"), QStringLiteral("oldpassword")}}));
    QCOMPARE(db_->storedPassword(QStringLiteral("carol")), oldText);
}

void TestSecurityEvents::newPasswordsCountWhole()
{
    // Passwords made through `addUser` count every character: the two below share their first ten
    // characters and differ only at the twelfth.
    uilSecurityManager1->addUser(QStringLiteral("dave"), QString(), QStringLiteral("abcdefghij-1"), true);
    QVERIFY(!runLogin({{QStringLiteral("dave"), QStringLiteral("abcdefghij-2")}}));
    QVERIFY(runLogin({{QStringLiteral("dave"), QStringLiteral("abcdefghij-1")}}));
    uilSecurityManager1->addUser(QStringLiteral("erin"), QString(), QString(), true);
    // An empty password is stored as an empty string.
    QCOMPARE(db_->storedPassword(QStringLiteral("erin")), QString());
    // A single space does not match the empty password, but an empty answer does.
    QVERIFY(!runLogin({{QStringLiteral("erin"), QStringLiteral(" ")}}));
    QVERIFY(runLogin({{QStringLiteral("erin"), QString()}}));
}

void TestSecurityEvents::osUserName()
{
    const QString me = security::osUserName();
    // The test needs a non-empty OS account name, which is stored with a password that is never
    // typed.
    QVERIFY(!me.isEmpty());
    db_->insertUser(me, security::hashPassword(QStringLiteral("not asked")));
    uilLoginDlg1->setUseOsUserName(true);
    // No scripted answers and no message: the OS account name alone logs in.
    QVERIFY(runLogin({}));
    QCOMPARE(module_->current_user_name(), me);
    QVERIFY(messages_.isEmpty());
    // A disabled account of the same name is refused with its message.
    uilSecurityManager1->updateUser(me, QString(), false);
    uilSecurityManager1->logout();
    QVERIFY(!runLogin({}));
    QCOMPARE(messages_, QStringList{me + QStringLiteral(" is a disabled user.")});
    uilLoginDlg1->setUseOsUserName(false);
}

void TestSecurityEvents::permissionNames()
{
    // The schema records exactly the ten the program applies.
    QStringList recorded = uilSecurityManager1->permissionNames();
    QStringList applied = permission_names();
    // Both lists are sorted because only their contents are compared.
    recorded.sort();
    applied.sort();
    QCOMPARE(recorded, applied);
    QCOMPARE(permission_name(pmEditCalibrationHistory), QStringLiteral("Edit Calibration History"));
}

void TestSecurityEvents::keyComesFromTheSettingsFile()
{
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("Tarnwick.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A settings file with CRLF line ends that names the key.
    ini.write("[Tarnwick]\r\nLegacyPasswordKey=4711\r\n");
    ini.close();
    const QString saved = ProductCodes::UserDataPath;
    // The data path points at the temporary folder only while the components are created, which is
    // when the key is read, and is restored straight after.
    ProductCodes::UserDataPath = folder.path() + QLatin1Char('/');
    create_security_components(module_.get());
    ProductCodes::UserDataPath = saved;
    QCOMPARE(legacy_password_key, QStringLiteral("4711"));
    const QString oldText = uilSecurityManager1Encrypt(QStringLiteral("oldpassword"));
    db_->insertUser(QStringLiteral("carol"), oldText);
    // A text encoded with the key from the file logs in.
    QVERIFY(runLogin({{QStringLiteral("carol"), QStringLiteral("oldpassword")}}));
}

QTEST_MAIN(TestSecurityEvents)
#include "tst_securityevents.moc"
