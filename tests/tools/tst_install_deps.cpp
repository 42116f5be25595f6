// tools/install-deps installs each command's own set of packages: `make run` what building and running the program
// needs, `make test` what the tests need too, `make bench` what the benchmarks need. The tests' MariaDB server is
// started from the server's programs alone (the fixture's own), so no set holds a package that makes it, or anything
// else, a system service.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The outcome of one child process. exitCode stays -1 when the process crashed, so a crash never
// equals a real exit code.
struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A child that runs over a minute, or never starts, aborts the whole test binary through
    // qFatal rather than failing one case.
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The script comes from the source tree the build was configured from, never from PATH.
const QString installDeps = QStringLiteral(TARNWICK_SOURCE_DIR "/tools/install-deps");

QStringList packagesOf(const QStringList &sets)
{
    // --list followed by set names prints one package per line. With no names, noSystemService
    // expects packages of both the test and bench sets.
    const Run r = run(installDeps, QStringList{QStringLiteral("--list")} + sets);
    // A failure only warns: the cases then fail on what the partial list lacks.
    if (r.exitCode != 0)
        qWarning("install-deps --list: %s", r.err.constData());
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class InstallDepsTest : public QObject
{
    Q_OBJECT
private slots:
    void sets_data();
    void sets();
    void makeCommands_data();
    void makeCommands();
    void fixtureProgramsInTheTestSet();
    void noSystemService();
};

void InstallDepsTest::sets_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("held");
    // Each row checks one package in one set, with a tag such as "run lacks clang". Every listed
    // set lacks mariadb-server, while the test set holds mariadb-server-core.
    const struct
    {
        const char *set, *package;
        bool held;
    } rows[] = {
        {"run", "qt6-base-dev", true},       {"run", "libsodium-dev", true},        {"run", "pkgconf", true},
        {"run", "fonts-dejavu-core", true},
        {"run", "clang", false},             {"run", "libbenchmark-dev", false},    {"run", "lua5.4", false},
        {"run", "python3-aiosmtpd", false},  {"run", "mariadb-server-core", false}, {"run", "mariadb-server", false},
        {"test", "qt6-base-dev", true},      {"test", "clang", true},               {"test", "python3-aiosmtpd", true},
        {"test", "mariadb-server-core", true}, {"test", "mariadb-client-core", true}, {"test", "odbc-mariadb", true},
        {"test", "poppler-utils", true},     {"test", "mariadb-server", false},     {"test", "libbenchmark-dev", false},
        {"test", "lua5.4", false},           {"bench", "libbenchmark-dev", true},   {"bench", "lua5.4", true},
        {"bench", "qt6-base-dev", true},     {"bench", "clang", false},             {"bench", "mariadb-server", false},
    };
    for (const auto &row : rows)
        QTest::addRow("%s %s %s", row.set, row.held ? "holds" : "lacks", row.package)
            << QString::fromLatin1(row.set) << QString::fromLatin1(row.package) << row.held;
}

void InstallDepsTest::sets()
{
    QFETCH(QString, set);
    QFETCH(QString, package);
    QFETCH(bool, held);
    const QStringList packages = packagesOf({set});
    // Every set is expected to hold cmake, so an empty or broken listing fails here instead of
    // passing the rows that expect a package to be lacked.
    QVERIFY(packages.contains(QStringLiteral("cmake")));
    QCOMPARE(packages.contains(package), held);
}

void InstallDepsTest::makeCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("set");
    QTest::newRow("make run") << QStringLiteral("run") << QStringLiteral("run");
    QTest::newRow("make test") << QStringLiteral("test") << QStringLiteral("test");
    QTest::newRow("make bench") << QStringLiteral("bench") << QStringLiteral("bench");
}

void InstallDepsTest::makeCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, set);
    if (QStandardPaths::findExecutable(QStringLiteral("make")).isEmpty())
        QSKIP("make is not installed");
    // A fresh BUILD folder, so make plans against an empty build and not the real one.
    QTemporaryDir build;
    // -n: the commands are shown, none is run.
    const Run r = run(QStringLiteral("make"), {QStringLiteral("-n"), QStringLiteral("-C"),
                                               QStringLiteral(TARNWICK_SOURCE_DIR), command,
                                               QStringLiteral("BUILD=") + build.path(), QStringLiteral("DISPLAY=:0")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QStringList installs;
    // Each planned line naming install-deps is collected. Exactly one must appear, naming the
    // command's own set and nothing more, so a second install or extra arguments fail.
    for (const QByteArray &line : r.out.split('\n'))
        if (line.contains("tools/install-deps"))
            installs << QString::fromUtf8(line.trimmed());
    QCOMPARE(installs, QStringList{QStringLiteral("tools/install-deps ") + set});
}

void InstallDepsTest::fixtureProgramsInTheTestSet()
{
    // tools/mariadb-fixture runs the server, its installer and the client: each comes from a package of the test set.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
        QSKIP("not a Debian system");
    const QStringList test = packagesOf({QStringLiteral("test")});
    const QStringList search{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")};
    // Only /usr/sbin and /usr/bin are searched, so a copy elsewhere on PATH does not stand in for
    // the packaged program.
    for (const QString &program : {QStringLiteral("mariadbd"), QStringLiteral("mariadb-install-db"),
                                   QStringLiteral("mariadb")}) {
        const QString path = QStandardPaths::findExecutable(program, search);
        if (path.isEmpty())
            QSKIP(qPrintable(program + QStringLiteral(" is not installed")));
        const Run owner = run(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
        QVERIFY2(owner.exitCode == 0, owner.err.constData());
        // dpkg-query -S prints "package: path", and the text before the first colon is the
        // package. For example, "mariadb-server-core: /usr/sbin/mariadbd" gives
        // mariadb-server-core.
        const QString package = QString::fromUtf8(owner.out).section(QLatin1Char(':'), 0, 0).trimmed();
        QVERIFY2(test.contains(package), qPrintable(program + QStringLiteral(" comes from ") + package));
    }
}

void InstallDepsTest::noSystemService()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
        QSKIP("not a Debian system");
    // Finding both clang and libbenchmark-dev shows the list spans the test and bench sets.
    const QStringList all = packagesOf({});
    QVERIFY(all.contains(QStringLiteral("libbenchmark-dev")) && all.contains(QStringLiteral("clang")));
    int looked = 0;
    for (const QString &package : all) {
        const Run files = run(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), package});
        if (files.exitCode != 0)
            continue;   // not installed here: nothing to look at
        ++looked;
        // Unit files under a systemd/system folder, or a script in /etc/init.d, mark a package
        // that sets up a system service.
        for (const QByteArray &file : files.out.split('\n'))
            QVERIFY2(!file.contains("/systemd/system/") && !file.startsWith("/etc/init.d/"),
                     qPrintable(package + QStringLiteral(" makes a system service: ") + QString::fromUtf8(file)));
    }
    // At least one listed package must be installed here, or the loop proved nothing.
    QVERIFY(looked > 0);
}

// The moc include below supplies the meta-object for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(InstallDepsTest)
#include "tst_install_deps.moc"
