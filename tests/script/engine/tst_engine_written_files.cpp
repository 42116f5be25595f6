// Files a script writes (savetext$, and the host's saveprint, both through WriteTextFile): in a folder its group may
// write, the next user of the group can write them again whatever the writer's umask; a planted link or a pipe is
// not written through.
#include "script/dbasic3.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

class TestEngineWrittenFiles : public QObject
{
    Q_OBJECT
    mode_t umask_ = 0;

private slots:
    void init() { umask_ = ::umask(077); }   // a narrow umask of the writer's own
    void cleanup() { ::umask(umask_); }

    void sharedFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("existing");   // the file is there already, made private by an earlier writer
        QTest::addColumn<bool>("shared");     // expected: the folder's group with group read and write
        QTest::newRow("new file, set-group-ID folder") << 02770 << false << true;
        QTest::newRow("new file, group-writable folder") << 0770 << false << true;
        QTest::newRow("private file, group-writable folder") << 0770 << true << true;
        QTest::newRow("new file, folder of one user") << 0700 << false << false;
    }

    void sharedFolder()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, existing);
        QFETCH(bool, shared);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        // Root gives the folder a group no one has; anyone else one of their own groups other than the primary
        // where they have one.
        gid_t group = getegid();
        if (geteuid() == 0) {
            group = 62500;
            while (getgrgid(group))
                ++group;
        } else {
            gid_t groups[64];
            const int n = getgroups(64, groups);
            for (int i = 0; i < n; ++i)
                if (groups[i] != getegid())
                    group = groups[i];
        }
        QVERIFY(::chown(folder.constData(), uid_t(-1), group) == 0);
        QVERIFY(::chmod(folder.constData(), mode_t(folderMode)) == 0);
        const QString name = dir.filePath(QStringLiteral("lastcalibrations.txt"));
        const QByteArray path = QFile::encodeName(name);
        if (existing) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QVERIFY(::fchown(fd, uid_t(-1), getegid()) == 0);
            QVERIFY(::write(fd, "old text, longer than the new\r\n", 31) == 31);
            ::close(fd);
        }
        QVERIFY(WriteTextFile(name, QStringLiteral("G-0001\r\n")));
        struct stat st{};
        QVERIFY(::stat(path.constData(), &st) == 0);
        QCOMPARE(st.st_size, off_t(8));
        if (shared) {
            QCOMPARE(st.st_gid, group);
            QCOMPARE(st.st_mode & 0777, mode_t(0660));
        } else {
            QCOMPARE(st.st_mode & 0777, mode_t(0600));   // a folder of one user: the umask decides
        }
    }

    void notWrittenThrough_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << QStringLiteral("link");
        QTest::newRow("named pipe with a reader") << QStringLiteral("pipe");
    }

    // A name planted in the shared folder never takes the write elsewhere, and a pipe never holds the script.
    void notWrittenThrough()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(QStringLiteral("lastcalibrations.txt"));
        const QByteArray path = QFile::encodeName(name);
        const QString target = dir.filePath(QStringLiteral("victim.txt"));
        int reader = -1;
        if (kind == QLatin1String("link")) {
            QFile victim(target);
            QVERIFY(victim.open(QIODevice::WriteOnly));
            victim.write("kept");
            victim.close();
            QVERIFY(QFile::link(target, name));
        } else {
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);   // a reader, so that a write would not wait
            QVERIFY(reader >= 0);
        }
        QVERIFY(!WriteTextFile(name, QStringLiteral("G-0001\r\n")));
        if (reader >= 0) {
            char byte;
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0));   // nothing reached the pipe
            ::close(reader);
        }
        if (kind == QLatin1String("link")) {
            QFile victim(target);
            QVERIFY(victim.open(QIODevice::ReadOnly));
            QCOMPARE(victim.readAll(), QByteArray("kept"));
        }
    }
};

QTEST_GUILESS_MAIN(TestEngineWrittenFiles)
#include "tst_engine_written_files.moc"
