/*
 * Exercises the system helpers against real files, environment variables and processes. The
 * common-documents path, the registry file and the lock path follow environment variables that
 * EnvGuard sets for one test and restores afterwards. Version information is read from an INI file
 * in a temporary folder, shell::open runs a shell script that records its arguments, and the named
 * lock is probed from a second process with the flock tool. Files come only from temporary
 * directories, so the machine's own configuration is not read.
 */
#include "platform/system/CommonDocuments.h"
#include "platform/system/NamedLock.h"
#include "platform/system/RegistryFile.h"
#include "platform/system/ShellExecute.h"
#include "platform/system/VersionInfo.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testfiles::writeFile;

// An unopenable file yields an empty array, which equals an expected empty result; tests that need
// the file to exist check that separately.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets or unsets an environment variable for one scope.
class EnvGuard
{
public:
    // The old state is read before the change so the destructor can tell an unset variable from an
    // empty one and restore exactly that.
    EnvGuard(const char *name, const QByteArray *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
                                                          m_old(qgetenv(name))
    {
        // A null value unsets the variable for the scope.
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvGuard() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the guard; every caller here passes a
    // string literal.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

}  // namespace

class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    void commonDocuments_data();
    void commonDocuments();
    void registryFile();
    void versionInfo_data();
    void versionInfo();
    void shellOpenProgram_data();
    void shellOpenProgram();
    void shellOpenFailures_data();
    void shellOpenFailures();
    void namedLockIsSharedAndHeld();
};

void TestSystem::commonDocuments_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("path");
    // Unset falls back to the default and still reports success.
    QTest::newRow("unset") << false << QByteArray() << true << "/var/lib";
    // A trailing slash is dropped from the variable's value.
    QTest::newRow("set") << true << QByteArray("/srv/docs/") << true << "/srv/docs";
    // A set but empty variable counts as a failed look-up and yields an empty path.
    QTest::newRow("set but empty: look-up failed") << true << QByteArray("") << false << "";
}

void TestSystem::commonDocuments()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(QString, path);
    EnvGuard env("TARNWICK_COMMON_DOCUMENTS", set ? &value : nullptr);
    // Starts opposite to the expected flag, so each row proves that path writes it.
    bool found = !ok;
    QCOMPARE(commondocs::path(&found), path);
    QCOMPARE(found, ok);
}

void TestSystem::registryFile()
{
    QTemporaryDir root;
    const QByteArray rootPath = root.path().toUtf8();
    EnvGuard env("TARNWICK_SYSTEM_ROOT", &rootPath);
    // The file lies under the root at etc/xdg, with the organisation as folder and the application
    // as file name.
    const QString file = registryfile::filePath("Orvane Software", "Tarnwick");
    QCOMPARE(file, root.filePath("etc/xdg/Orvane Software/Tarnwick.ini"));
    // Before the file exists every value is empty.
    QCOMPARE(registryfile::readValue("Orvane Software", "Tarnwick", "1.0", "UserFilesPath"), QString());

    writeFile(file, "[1.0]\nUserFilesPath=/srv/shared\nInstallDate=2024-05-01\n[2.0]\nPath=/opt/x\n");
    // Key matching ignores case.
    QCOMPARE(registryfile::readValue("Orvane Software", "Tarnwick", "1.0", "userfilespath"),
             QStringLiteral("/srv/shared"));
    // Path exists only in another section, so keys do not leak between sections.
    QCOMPARE(registryfile::readValue("Orvane Software", "Tarnwick", "1.0", "Path"), QString());
    QVERIFY(registryfile::hasSection("Orvane Software", "Tarnwick", "2.0"));
    QVERIFY(!registryfile::hasSection("Orvane Software", "Tarnwick", "3.0"));
}

void TestSystem::versionInfo_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("version");
    QTest::newRow("complete") << QByteArray("[040904E4]\nProductName=Tarnwick\nFileVersion=1.0.0.0\n") << true
                              << "Tarnwick" << "1.0.0.0";
    // Another block makes the file present while the asked block yields empty values.
    QTest::newRow("other block only") << QByteArray("[040704E4]\nProductName=X\n") << true << "" << "";
    QTest::newRow("empty file") << QByteArray() << false << "" << "";
}

void TestSystem::versionInfo()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(QString, product);
    QFETCH(QString, version);
    QTemporaryDir dir;
    writeFile(dir.filePath("version.ini"), content);
    const VersionInfo info(dir.filePath("version.ini"));
    QCOMPARE(info.isPresent(), present);
    QCOMPARE(info.value("040904E4", "ProductName"), product);
    // Block names also match regardless of case.
    QCOMPARE(info.value("040904e4", "FileVersion"), version);
    QVERIFY(!VersionInfo(dir.filePath("missing.ini")).isPresent());
}

void TestSystem::shellOpenProgram_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("count");
    QTest::newRow("plain") << "report.txt" << QByteArray("report.txt") << QByteArray("1");
    // Parameters reach the program as one argument with no shell interpretation, so blanks,
    // semicolons, backticks and $() stay literal.
    QTest::newRow("blanks and a shell command stay one argument")
        << "a b; touch x" << QByteArray("a b; touch x") << QByteArray("1");
    QTest::newRow("enclosing quotes removed as the Windows command line does")
        << "\"$(touch x) `touch x`\"" << QByteArray("$(touch x) `touch x`") << QByteArray("1");
    // Two quotes give one empty argument; an empty string gives none, so $# separates the two
    // rows.
    QTest::newRow("two quotes: one empty argument") << "\"\"" << QByteArray("") << QByteArray("1");
    QTest::newRow("no parameters: no argument") << "" << QByteArray("") << QByteArray("0");
}

void TestSystem::shellOpenProgram()
{
    QFETCH(QString, parameters);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, count);
    QTemporaryDir dir;
    const QString work = dir.filePath("work");
    QDir().mkpath(work);
    const QString script = dir.filePath("record.sh");
    // Output goes to a temporary file that is renamed last, so received appears only once every
    // file is written.
    writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > received.tmp\nprintf '%s' \"$#\" > count\n"
                      "pwd > folder\nmv received.tmp received\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Results above 32 count as success; the program may still be running afterwards, hence the
    // waiting check below.
    QVERIFY(shell::open(script, parameters, work) > 32);
    QTRY_VERIFY(QFile::exists(QDir(work).filePath("received")));
    QCOMPARE(readFile(QDir(work).filePath("received")), received);
    QCOMPARE(readFile(QDir(work).filePath("count")), count);
    // pwd shows the program started in the given working folder, compared after resolving links.
    QCOMPARE(readFile(QDir(work).filePath("folder")).trimmed(), QDir(work).canonicalPath().toUtf8());
    QVERIFY(!QFile::exists(QDir(work).filePath("x")));   // nothing ran the parameter as a command
}

void TestSystem::shellOpenFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("missing file") << "/nonexistent/tarnwick/none.exe";
    QTest::newRow("missing bare program") << "tarnwick-no-such-program";
    QTest::newRow("empty") << "";
}

void TestSystem::shellOpenFailures()
{
    QFETCH(QString, file);
    // Results of 32 or less count as failure, for a missing path, an unknown bare program and an
    // empty name.
    QVERIFY(shell::open(file, "x", QString()) <= 32);
}

void TestSystem::namedLockIsSharedAndHeld()
{
    QTemporaryDir runtime;
    const QByteArray runtimePath = runtime.path().toUtf8();
    EnvGuard env("XDG_RUNTIME_DIR", &runtimePath);
    // The lock file lies directly in the runtime directory under the lock's name.
    const QString path = namedlock::lockPath("TarnwickMutex");
    QCOMPARE(path, runtime.filePath("TarnwickMutex"));

    QVERIFY(namedlock::acquire("TarnwickMutex"));
    QVERIFY(namedlock::acquire("TarnwickMutex"));   // never refuses, also a second time
    // Another process can share it but cannot take it exclusively while we hold it.
    QCOMPARE(QProcess::execute("flock", {"-n", "-s", path, "true"}), 0);
    QCOMPARE(QProcess::execute("flock", {"-n", "-x", path, "true"}), 1);
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
