/*
 * Unit tests for the password functions: sorting stored password texts into forms, hashing and
 * checking with Argon2id, and comparing bytes. Each _data table feeds rows to the slot of the same
 * name, which fetches the columns with QFETCH; QTest runs them without a GUI.
 */
#include "platform/security/PasswordHash.h"

#include <QtTest>

using security::StoredForm;

// Lets StoredForm serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(security::StoredForm)

class TestPasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void storedForm_data();
    void storedForm();
    void verify_data();
    void verify();
    void emptyPasswordIsStoredEmpty();
    void everyHashIsSalted();
    void constantTimeEquals_data();
    void constantTimeEquals();
};

void TestPasswordHash::storedForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<StoredForm>("form");
    QTest::newRow("empty") << QString() << StoredForm::Empty;
    QTest::newRow("argon2id") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$abc$def") << StoredForm::Argon2id;
    // Only exactly 32 lower-case hex digits count as the old encoding; upper case, 31 digits or 33
    // digits give Unknown.
    QTest::newRow("old encoding") << QStringLiteral("0123456789abcdef0123456789abcdef") << StoredForm::Legacy;
    QTest::newRow("upper-case hex") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF") << StoredForm::Unknown;
    QTest::newRow("31 hex") << QStringLiteral("0123456789abcdef0123456789abcde") << StoredForm::Unknown;
    QTest::newRow("33 hex") << QStringLiteral("0123456789abcdef0123456789abcdef0") << StoredForm::Unknown;
    // Argon2 variants other than argon2id are Unknown, as is plain text.
    QTest::newRow("argon2i") << QStringLiteral("$argon2i$v=19$m=4096,t=3,p=1$abc$def") << StoredForm::Unknown;
    QTest::newRow("clear text") << QStringLiteral("secret") << StoredForm::Unknown;
}

void TestPasswordHash::storedForm()
{
    QFETCH(QString, stored);
    QFETCH(StoredForm, form);
    QCOMPARE(security::storedForm(stored), form);
}

void TestPasswordHash::verify_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("attempt");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "secret" << "secret" << true;
    QTest::newRow("case differs") << "secret" << "Secret" << false;
    // A difference after the tenth character, or a length of one more or one less, must still
    // fail, so the whole text is compared and not a prefix.
    QTest::newRow("differs after the tenth character") << "abcdefghij-one" << "abcdefghij-two" << false;
    QTest::newRow("longer attempt") << "abcdefghij" << "abcdefghijk" << false;
    QTest::newRow("shorter attempt") << "abcdefghijk" << "abcdefghij" << false;
    // Text beyond Latin-1 must hash and verify. The next row differs only in the euro sign against
    // a question mark, so a conversion that turned the euro into '?' would wrongly match.
    QTest::newRow("beyond Latin-1") << QStringLiteral("Grüße €") << QStringLiteral("Grüße €") << true;
    QTest::newRow("only the euro differs") << QStringLiteral("Grüße €") << QStringLiteral("Grüße ?") << false;
    QTest::newRow("empty attempt") << "secret" << "" << false;
}

void TestPasswordHash::verify()
{
    QFETCH(QString, password);
    QFETCH(QString, attempt);
    QFETCH(bool, matches);
    const QString stored = security::hashPassword(password);
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    // The stored text must fit in 128 characters; on failure the hash itself is printed.
    QVERIFY2(stored.size() <= 128, qPrintable(stored));
    QCOMPARE(security::verifyArgon2id(attempt, stored), matches);
}

void TestPasswordHash::emptyPasswordIsStoredEmpty()
{
    // An empty password gives an empty but non-null text, and verifyArgon2id refuses it even for
    // an empty attempt.
    const QString stored = security::hashPassword(QString());
    QVERIFY(!stored.isNull());
    QVERIFY(stored.isEmpty());
    QCOMPARE(security::verifyArgon2id(QString(), stored), false);
}

void TestPasswordHash::everyHashIsSalted()
{
    // Two hashes of one password must differ, so each carries its own salt, yet both verify.
    const QString first = security::hashPassword(QStringLiteral("same"));
    const QString second = security::hashPassword(QStringLiteral("same"));
    QVERIFY(first != second);
    QVERIFY(security::verifyArgon2id(QStringLiteral("same"), first));
    QVERIFY(security::verifyArgon2id(QStringLiteral("same"), second));
}

void TestPasswordHash::constantTimeEquals_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("equal") << QByteArray("abc") << QByteArray("abc") << true;
    QTest::newRow("last byte") << QByteArray("abc") << QByteArray("abd") << false;
    // A prefix differs in length and must compare unequal; two empty arrays are equal.
    QTest::newRow("prefix") << QByteArray("abc") << QByteArray("ab") << false;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
}

void TestPasswordHash::constantTimeEquals()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(security::equalsConstantTime(a, b), equal);
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
