// Every file the program and its scripts write into the user data folder, which the group of the program's users
// shares, stays readable and writable by the next user whatever the maker's umask: one user writes it, a second
// user of the group opens it for reading and writing and writes it again, and the first opens the second's.
// The writers run in child processes of this test under user and group numbers no one on the machine has (root
// only; nothing is added to the system), each with the umask 077.
#include "platform/ini/IniFile.h"
#include "platform/ini/SharedFile.h"
#include "platform/mail/SmtpLog.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/system/CrashReporter.h"
#include "script/dbasic3.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

namespace {

// ---- The writers, as the child process runs them ----------------------------------------------------------------

PreparedReport one_page()
{
    PreparedReport report;
    PreparedPage page;
    page.paper = QSizeF(210, 297);
    page.size = QSizeF(794, 1123);
    PreparedItem item;
    item.rect = QRectF(40, 40, 300, 30);
    item.text = QStringLiteral("G-0001");
    page.items.push_back(item);
    report.pages.push_back(std::move(page));
    return report;
}

// Writes the files of one writer into `folder` and prints their paths, one a line. 0 when all were written.
int write_files(const QString &writer, const QString &folder)
{
    QDir dir(folder);
    QStringList written;
    QString error;
    bool ok = false;
    if (writer == QLatin1String("settings") || writer == QLatin1String("settings with a password")) {
        IniFile ini(dir.filePath(QStringLiteral("Tarnwick.ini")));
        ini.writeString(QStringLiteral("Tarnwick"), QStringLiteral("Theme"), QString::number(::getuid()));
        ok = ini.save(&error, writer != QLatin1String("settings"));
        written << dir.filePath(QStringLiteral("Tarnwick.ini"));
    } else if (writer == QLatin1String("report template")) {
        ReportTemplate report;
        ok = report.load(QStringLiteral(TARNWICK_SOURCE_DIR "/data/Overdue.fr3"))
             && report.save(dir.filePath(QStringLiteral("Overdue.fr3")));
        error = report.errorString();
        written << dir.filePath(QStringLiteral("Overdue.fr3"));
    } else if (writer == QLatin1String("prepared report")) {
        written << dir.filePath(QStringLiteral("Overdue.tpr"));
        ok = save_prepared_report(one_page(), written.last(), &error);
    } else if (writer == QLatin1String("export")) {
        written << dir.filePath(QStringLiteral("Overdue.csv")) << dir.filePath(QStringLiteral("Overdue.html"))
                << dir.filePath(QStringLiteral("Overdue.pdf"));
        ok = export_report_csv(one_page(), written.at(0), &error)
             && export_report_html(one_page(), written.at(1), QStringLiteral("Overdue"), &error)
             && export_report_pdf(one_page(), written.at(2), QStringLiteral("Overdue"), &error);
    } else if (writer == QLatin1String("print to a file")) {
        written << dir.filePath(QStringLiteral("Printed.pdf"));
        QTemporaryDir own;
        const QString pages = own.filePath(QStringLiteral("pages.tpr"));
        Report report;
        report.setPrintOutputFile(written.last());
        ok = own.isValid() && save_prepared_report(one_page(), pages, &error) && report.loadPrepared(pages)
             && report.print();
        if (!ok && error.isEmpty())
            error = report.errorString();
    } else if (writer == QLatin1String("mail log")) {
        written << dir.filePath(QStringLiteral("mail.txt"));
        const int fd = open_log_file(written.last(), true, &error);
        ok = fd >= 0 && ::write(fd, "S: 220\r\n", 8) == 8;
        if (fd >= 0)
            ::close(fd);
    } else if (writer == QLatin1String("crash report")) {
        crashreport::setFolder(dir.filePath(QStringLiteral("CrashReports")));
        try {
            throw std::runtime_error("test");
        } catch (...) {
            written << crashreport::reportCaughtException("a test");
        }
        ok = !written.last().isEmpty();
    } else if (writer == QLatin1String("script")) {
        // savetext$ and saveprint both write through the engine's WriteTextFile.
        written << dir.filePath(QStringLiteral("lastcalibrations.txt"));
        ok = WriteTextFile(written.last(), QStringLiteral("G-0001"));
    } else if (writer == QLatin1String("copy of the database")) {
        written << dir.filePath(QStringLiteral("tmp_gages.mdb"));
        QFile::remove(written.last());   // the copy before compacting replaces an old one
        ok = sharedfile::copy_shared_file(QStringLiteral(TARNWICK_SOURCE_DIR "/data/schema.sql"), written.last(),
                                          &error);
    } else {
        error = QStringLiteral("no writer ") + writer;
    }
    QTextStream(stdout) << written.join(u'\n') << Qt::endl;
    if (!ok)
        QTextStream(stderr) << error << Qt::endl;
    return ok ? 0 : 1;
}

int open_files(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            QTextStream(stderr) << path << ": " << file.errorString() << Qt::endl;
            return 1;
        }
    }
    return 0;
}

// ---- The test ---------------------------------------------------------------------------------------------------

struct Identity
{
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs this program as `who`, with a home and a runtime folder of its own inside `scratch`, so that nothing the
// platform makes for a user lands outside the test's folder.
Run run_as(const Identity &who, const QStringList &args, const QString &scratch)
{
    const QString home = QStringLiteral("%1/home-%2").arg(scratch).arg(who.uid);
    if (!QFileInfo::exists(home)) {
        if (!QDir().mkpath(home) || ::chown(QFile::encodeName(home).constData(), who.uid, who.gid) != 0
            || ::chmod(QFile::encodeName(home).constData(), 0700) != 0)
            qFatal("cannot make %s", qPrintable(home));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setChildProcessModifier([who] {
        ::umask(077);
        if (setgroups(who.groups.size(), who.groups.data()) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0)
            _exit(126);
    });
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000))
        qFatal("the writer did not finish: %s", qPrintable(p.errorString()));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

template<typename Taken>
unsigned free_id(unsigned from, Taken taken)
{
    while (taken(from))
        ++from;
    return from;
}

}  // namespace

class TestSharedFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    gid_t users_ = 0;
    std::optional<Identity> first_, second_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (geteuid() != 0)
            return;
        // Numbers no user and group of this machine has: the processes run under them, nothing is added.
        users_ = free_id(62000, [](unsigned id) { return getgrgid(id) != nullptr; });
        const gid_t own1 = free_id(users_ + 1, [](unsigned id) { return getgrgid(id) != nullptr; });
        const gid_t own2 = free_id(own1 + 1, [](unsigned id) { return getgrgid(id) != nullptr; });
        const uid_t uid1 = free_id(62000, [](unsigned id) { return getpwuid(id) != nullptr; });
        const uid_t uid2 = free_id(uid1 + 1, [](unsigned id) { return getpwuid(id) != nullptr; });
        first_ = Identity{uid1, own1, {own1, users_}};
        second_ = Identity{uid2, own2, {own2, users_}};
        QVERIFY(::chmod(QFile::encodeName(dir_.path()).constData(), 0711) == 0);   // the others may pass through
    }

    void secondUser_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("folderMode");   // of the user data folder, whose group is the users'
        const QStringList writers{"settings", "settings with a password", "report template", "prepared report",
                                  "export", "print to a file", "mail log", "crash report", "script",
                                  "copy of the database"};
        for (const QString &writer : writers) {
            QTest::newRow(qPrintable(writer + QStringLiteral(", set-group-ID folder"))) << writer << 02770;
            QTest::newRow(qPrintable(writer + QStringLiteral(", plain folder"))) << writer << 0770;
        }
    }

    void secondUser()
    {
        QFETCH(QString, writer);
        QFETCH(int, folderMode);
        if (!first_)
            QSKIP("a second user needs root");
        const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray folderName = QFile::encodeName(folder);
        QVERIFY(::chown(folderName.constData(), 0, users_) == 0);
        QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);

        const Run made = run_as(*first_, {QStringLiteral("--write"), writer, folder}, dir_.path());
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const QStringList paths = QString::fromLocal8Bit(made.out).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(!paths.isEmpty());
        for (const QString &path : paths) {
            struct stat st{};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
            QCOMPARE(st.st_gid, users_);
            QVERIFY2((st.st_mode & 060) == 060, qPrintable(QString::number(st.st_mode, 8)));
        }
        const Run opened = run_as(*second_, QStringList{QStringLiteral("--open")} + paths, dir_.path());
        QVERIFY2(opened.exitCode == 0, opened.err.constData());
        const Run again = run_as(*second_, {QStringLiteral("--write"), writer, folder}, dir_.path());
        QVERIFY2(again.exitCode == 0, again.err.constData());
        const Run back = run_as(*first_, QStringList{QStringLiteral("--open")}
                                             + QString::fromLocal8Bit(again.out).split(u'\n', Qt::SkipEmptyParts),
                                dir_.path());
        QVERIFY2(back.exitCode == 0, back.err.constData());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--write"))
        return write_files(args.at(2), args.at(3));
    if (args.size() >= 2 && args.at(1) == QLatin1String("--open"))
        return open_files(args.mid(2));
    TestSharedFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_files.moc"
