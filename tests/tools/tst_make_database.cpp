// The database and user-data tools run as an administrator runs them: tools/make-database refuses a first
// administrator whose name no login accepts, makes files every user of the program can read and write (the group of
// their folder, mode 0660, whatever the umask; tried as a second user where the test runs as root), and finds the
// hashpw tool in the checkout's build folder; tools/lay-user-data lays the set where a relative destination points
// from the folder the command was given in.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

// Who a child process runs as: its user, group, supplementary groups and umask.
struct Identity
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    mode_t umask;
};

Run run(const QString &program, const QStringList &args, const QString &workingDir = QString(),
        const QByteArray &input = QByteArray(), const std::optional<Identity> &as = std::nullopt,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    QString command = program;
    QProcessEnvironment env = environment;
    if (as && getuid() == 0) {
        // Another user has the system's PATH, not root's own folders.
        const QStringList path{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
        env.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));
        if (!program.contains(QLatin1Char('/')))
            command = QStandardPaths::findExecutable(program, path);
    }
    p.setProcessEnvironment(env);
    if (as) {
        const Identity who = *as;
        p.setChildProcessModifier([who] {
            ::umask(who.umask);
            if (getuid() != 0)
                return;   // only root changes who runs it
            if (setgroups(who.groups.size(), who.groups.data()) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0)
                _exit(126);
        });
    }
    p.start(command, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("%s did not finish: %s", qPrintable(program), qPrintable(p.errorString()));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A user or group number no one has on this machine, from `from` on.
template<typename Taken>
unsigned freeId(unsigned from, Taken taken)
{
    while (taken(from))
        ++from;
    return from;
}

const QString makeDatabase = QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database");
const QString hashpw = QStringLiteral(TARNWICK_BINARY_DIR "/hashpw");

}  // namespace

class MakeDatabaseTest : public QObject
{
    Q_OBJECT
private slots:
    void administratorName_data();
    void administratorName();
    void relativeDestination();
    void sharedWithTheGroup_data();
    void sharedWithTheGroup();
    void laidForTheGroup_data();
    void laidForTheGroup();
    void folderOfMakeRun_data();
    void folderOfMakeRun();
    void toolsFromTheBuildFolder_data();
    void toolsFromTheBuildFolder();
    void initTestCase();

private:
    QTemporaryDir dir_;
    bool root_ = false;
    gid_t users_ = 0;              // the group of the program's users
    uid_t administrator_ = 0;      // a member of it who makes the database
    uid_t second_ = 0;             // another member, who uses it
    gid_t ownGroup_ = 0;           // the primary group of both
};

void MakeDatabaseTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = geteuid() == 0;
    if (!root_)
        return;
    // Numbers no user and group of this machine has: the processes run under them, nothing is added to the system.
    users_ = freeId(61000, [](unsigned id) { return getgrgid(id) != nullptr; });
    ownGroup_ = freeId(users_ + 1, [](unsigned id) { return getgrgid(id) != nullptr; });
    administrator_ = freeId(61000, [](unsigned id) { return getpwuid(id) != nullptr; });
    second_ = freeId(administrator_ + 1, [](unsigned id) { return getpwuid(id) != nullptr; });
    QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0711) == 0);   // the others may pass through
}

void MakeDatabaseTest::administratorName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("refusal");   // empty: the database is made
    const QString wide = QString::fromUtf8("\xF0\x9D\x94\xB8");   // one character outside the BMP: two UTF-16 units
    QTest::newRow("50 characters") << QString(50, QLatin1Char('a')) << QByteArray();
    QTest::newRow("51 characters") << QString(51, QLatin1Char('a')) << QByteArray("a login accepts at most 50");
    QTest::newRow("50 units outside the BMP") << wide.repeated(25) << QByteArray();
    QTest::newRow("52 units outside the BMP") << wide.repeated(26) << QByteArray("a login accepts at most 50");
    QTest::newRow("blank") << QStringLiteral("   ") << QByteArray("login name is empty");
    QTest::newRow("control character") << QStringLiteral("chief\tone") << QByteArray("control character");
}

void MakeDatabaseTest::administratorName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, refusal);
    const QString path = dir_.filePath(QStringLiteral("%1.mdb").arg(QTest::currentDataTag()).replace(' ', '-'));
    const Run r = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/make-database"),
                      {QStringLiteral("--admin"), name, QStringLiteral("--password-stdin"), QStringLiteral("--hashpw"),
                       QStringLiteral(TARNWICK_BINARY_DIR "/hashpw"), path},
                      QString(), "a password\n");
    if (refusal.isEmpty()) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(refusal), r.err.constData());
    QVERIFY(!QFileInfo::exists(path));   // nothing is made
}

void MakeDatabaseTest::relativeDestination()
{
    const QString top = dir_.filePath(QStringLiteral("lay"));
    QVERIFY(QDir().mkpath(top + QStringLiteral("/source/scripts")));
    for (const QString &file : {QStringLiteral("source/Tarnwick.ini"), QStringLiteral("source/scripts/a.bas")}) {
        QFile f(top + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    const Run r = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/lay-user-data"),
                      {QStringLiteral("source"), QStringLiteral("out")}, top);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/out/Tarnwick.ini")));
    QVERIFY(QFileInfo::exists(top + QStringLiteral("/out/scripts/a.bas")));
    QVERIFY(!QFileInfo::exists(top + QStringLiteral("/source/out")));   // never inside the source folder
}

void MakeDatabaseTest::sharedWithTheGroup_data()
{
    QTest::addColumn<QString>("maker");        // root, or a member of the users' group, or a user outside it
    QTest::addColumn<int>("folderMode");       // of the user data folder (group: the users' group)
    QTest::addColumn<int>("umask");            // of the one who makes the files
    QTest::addColumn<bool>("database");        // the database with its check-out log, or the log alone
    QTest::addColumn<QByteArray>("refusal");   // empty: made, and the second user may read and write it
    QTest::newRow("root, set-group-ID folder") << QStringLiteral("root") << 02770 << 077 << true << QByteArray();
    QTest::newRow("member, set-group-ID folder") << QStringLiteral("member") << 02770 << 077 << true << QByteArray();
    QTest::newRow("member, plain folder") << QStringLiteral("member") << 0770 << 022 << true << QByteArray();
    QTest::newRow("check-out log alone") << QStringLiteral("member") << 02770 << 077 << false << QByteArray();
    QTest::newRow("maker outside the group") << QStringLiteral("outsider") << 0770 << 022 << true
                                             << QByteArray("you are not a member of it");
}

void MakeDatabaseTest::sharedWithTheGroup()
{
    QFETCH(QString, maker);
    QFETCH(int, folderMode);
    QFETCH(int, umask);
    QFETCH(bool, database);
    QFETCH(QByteArray, refusal);
    if (!root_ && maker != QLatin1String("root"))
        QSKIP("another user's case needs root; the modes and groups are checked by the first row");
    const QString folder = dir_.filePath(QStringLiteral("shared-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    // The folder as a site lays it out: owned by its maker (root here), group the users'.
    std::optional<Identity> as;
    gid_t group = getegid();
    if (root_) {
        group = users_;
        const uid_t owner = maker == QLatin1String("outsider") ? administrator_ : 0;
        QVERIFY(::chown(folderName.constData(), owner, users_) == 0);
        if (maker == QLatin1String("member"))
            as = Identity{administrator_, ownGroup_, {ownGroup_, users_}, mode_t(umask)};
        else if (maker == QLatin1String("outsider"))
            as = Identity{administrator_, ownGroup_, {ownGroup_}, mode_t(umask)};
    }
    if (!as)
        as = Identity{getuid(), getgid(), {}, mode_t(umask)};   // root (or this user): only the umask changes
    QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);

    const QString gages = folder + QStringLiteral("/gages.mdb");
    const QString log = folder + QStringLiteral("/CheckedOut.mdb");
    QStringList args{QStringLiteral("--checkout-log"), log};
    if (database)
        args << QStringLiteral("--admin") << QStringLiteral("chief") << QStringLiteral("--password-stdin")
             << QStringLiteral("--hashpw") << hashpw << gages;
    const Run made = run(makeDatabase, args, QString(), "a password\n", as);
    if (!refusal.isEmpty()) {
        QVERIFY(made.exitCode != 0);
        QVERIFY2(made.err.contains(refusal), made.err.constData());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        return;
    }
    QVERIFY2(made.exitCode == 0, made.err.constData());

    const QStringList files = database ? QStringList{gages, log} : QStringList{log};
    QVERIFY(!database || QFileInfo::exists(gages));
    for (const QString &file : files) {
        struct stat st;
        QVERIFY2(::stat(QFile::encodeName(file).constData(), &st) == 0, qPrintable(file));
        QCOMPARE(st.st_mode & 07777, mode_t(0660));
        QCOMPARE(st.st_gid, group);
    }
    if (!root_)
        return;
    // The second user of the machine (a member of the users' group, with a narrow umask of their own) saves in both:
    // SQLite writes its journal in the folder and reads the files.
    const Identity second{second_, ownGroup_, {ownGroup_, users_}, 077};
    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "for path, sql in zip(sys.argv[1::2], sys.argv[2::2]):\n"
        "    db = sqlite3.connect(path)\n"
        "    db.execute(sql)\n"
        "    db.commit()\n"
        "    db.close()\n");
    QStringList writes{log, QStringLiteral("INSERT INTO GageCheckOut (GageUser, GageID, CheckOutTime, SerialNumber) "
                                           "VALUES ('second', 1, '2031-05-06 07:30:00', 'G-0001')")};
    if (database)
        writes << gages << QStringLiteral("INSERT INTO gagemaster (gagesn) VALUES ('G-0100')");
    const Run used = run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + writes, QString(),
                         QByteArray(), second);
    QVERIFY2(used.exitCode == 0, used.err.constData());
    // And the maker after them.
    const Run again = run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + writes, QString(),
                          QByteArray(), as);
    QVERIFY2(again.exitCode == 0, again.err.constData());
}

void MakeDatabaseTest::laidForTheGroup_data()
{
    QTest::addColumn<int>("folderMode");   // of the user data folder (group: the users' group)
    QTest::newRow("set-group-ID folder") << 02770;
    QTest::newRow("plain folder") << 0770;
}

// The ready-made set laid into the shared folder by one member with a narrow umask: a second member saves over every
// file laid (settings, templates, the default script) and adds files to the folders laid (icons).
void MakeDatabaseTest::laidForTheGroup()
{
    QFETCH(int, folderMode);
    if (!root_)
        QSKIP("another user's case needs root");
    const QString folder = dir_.filePath(QStringLiteral("laid-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray folderName = QFile::encodeName(folder);
    QVERIFY(::chown(folderName.constData(), 0, users_) == 0);
    QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);
    const Identity member{administrator_, ownGroup_, {ownGroup_, users_}, 077};
    const Run laid = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/lay-user-data"),
                         {QStringLiteral(TARNWICK_SOURCE_DIR "/data"), folder}, QString(), QByteArray(), member);
    QVERIFY2(laid.exitCode == 0, laid.err.constData());
    QStringList files, folders;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        (it.fileInfo().isDir() ? folders : files) << path;
    }
    QVERIFY(files.contains(folder + QStringLiteral("/Tarnwick.ini")));
    QVERIFY(files.contains(folder + QStringLiteral("/calscript.bas")));
    QVERIFY(folders.contains(folder + QStringLiteral("/icons")));
    for (const QString &path : files + folders) {
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QVERIFY2(st.st_gid == users_ && (st.st_mode & 060) == 060, qPrintable(path));
    }
    const QString script = QStringLiteral(
        "import os, sys\n"
        "for path in sys.argv[1:]:\n"
        "    if os.path.isdir(path):\n"
        "        open(os.path.join(path, 'added'), 'w').close()\n"
        "    else:\n"
        "        open(path, 'r+b').close()\n");
    const Identity second{second_, ownGroup_, {ownGroup_, users_}, 077};
    const Run used = run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + files + folders,
                         QString(), QByteArray(), second);
    QVERIFY2(used.exitCode == 0, used.err.constData());
}

void MakeDatabaseTest::folderOfMakeRun_data()
{
    QTest::addColumn<QString>("shared");       // what the shared user data folder holds; "none": it does not exist
    QTest::addColumn<bool>("outsider");        // run by a user outside its group (root only)
    QTest::addColumn<QByteArray>("refusal");   // empty: the folder printed is the one the program uses
    QTest::newRow("no shared folder") << QStringLiteral("none") << false << QByteArray();
    QTest::newRow("settings and database") << QStringLiteral("ini db") << false << QByteArray();
    QTest::newRow("database named by case") << QStringLiteral("ini DB") << false << QByteArray();
    QTest::newRow("server database") << QStringLiteral("ini server") << false << QByteArray();
    QTest::newRow("empty folder") << QString() << false << QByteArray("holds no Tarnwick.ini");
    QTest::newRow("no database") << QStringLiteral("ini") << false << QByteArray("Database Not Found");
    QTest::newRow("not a member") << QStringLiteral("ini db") << true << QByteArray("are you a member of its group");
}

// `make run` starts the program in the folder the program will use: the build folder, or the shared folder once it
// exists, which must then hold the settings and the database (else the window opens on "Database Not Found").
void MakeDatabaseTest::folderOfMakeRun()
{
    QFETCH(QString, shared);
    QFETCH(bool, outsider);
    QFETCH(QByteArray, refusal);
    if (outsider && !root_)
        QSKIP("another user's case needs root");
    const QString documents = dir_.filePath(QStringLiteral("run-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QString build = documents + QStringLiteral("/build");
    const QString folder = documents + QStringLiteral("/Orvane/Tarnwick");
    QVERIFY(QDir().mkpath(build));
    if (shared != QLatin1String("none")) {
        QVERIFY(QDir().mkpath(folder));
        const QStringList parts = shared.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (parts.contains(QStringLiteral("ini")))
            write(QStringLiteral("Tarnwick.ini"), parts.contains(QStringLiteral("server"))
                                                      ? "[Tarnwick]\r\nDatabaseType=1\r\nDSNFile=gages.dsn\r\n"
                                                      : "[Tarnwick]\r\nDatabase=gages.mdb\r\nDatabaseType=0\r\n");
        if (parts.contains(QStringLiteral("db")))
            write(QStringLiteral("gages.mdb"), "x");
        if (parts.contains(QStringLiteral("DB")))
            write(QStringLiteral("GAGES.MDB"), "x");
        if (root_) {
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, users_) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 02770) == 0);
            QVERIFY(::chmod(QFile::encodeName(documents).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(documents + QStringLiteral("/Orvane")).constData(), 0755) == 0);
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNWICK_COMMON_DOCUMENTS"), documents);
    std::optional<Identity> as;
    if (outsider)
        as = Identity{administrator_, ownGroup_, {ownGroup_}, 022};
    const Run r = run(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/run-folder"), {build}, QString(), QByteArray(), as,
                      environment);
    if (!refusal.isEmpty()) {
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(refusal), r.err.constData());
        return;
    }
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.out.trimmed(), QFile::encodeName(shared == QLatin1String("none") ? build : folder));
}

void MakeDatabaseTest::toolsFromTheBuildFolder_data()
{
    QTest::addColumn<QString>("build");        // $BUILD as given to make
    QTest::addColumn<QByteArray>("refusal");   // empty: the database is made
    const QString binary = QStringLiteral(TARNWICK_BINARY_DIR);
    const QString relative = QDir(QStringLiteral(TARNWICK_SOURCE_DIR)).relativeFilePath(binary);
    QTest::newRow("BUILD as a path") << binary << QByteArray();
    QTest::newRow("BUILD relative to the checkout") << relative << QByteArray();
    if (relative == QLatin1String("build"))
        QTest::newRow("BUILD not set") << QString() << QByteArray();
    QTest::newRow("BUILD without the tools") << dir_.path()
                                             << QByteArray("hashpw tool was not found in the build folder");
}

void MakeDatabaseTest::toolsFromTheBuildFolder()
{
    QFETCH(QString, build);
    QFETCH(QByteArray, refusal);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TARNWICK_HASHPW"));
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));   // none of the project's tools
    environment.remove(QStringLiteral("BUILD"));
    if (!build.isEmpty())
        environment.insert(QStringLiteral("BUILD"), build);
    const QString path = dir_.filePath(QStringLiteral("tools-%1.mdb").arg(QTest::currentDataTag()).replace(' ', '-'));
    const Run r = run(makeDatabase, {QStringLiteral("--admin"), QStringLiteral("chief"),
                                     QStringLiteral("--password-stdin"), path},
                      QString(), "a password\n", std::nullopt, environment);
    if (refusal.isEmpty()) {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(QFileInfo::exists(path));
        return;
    }
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(refusal), r.err.constData());
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_MAIN(MakeDatabaseTest)
#include "tst_make_database.moc"
