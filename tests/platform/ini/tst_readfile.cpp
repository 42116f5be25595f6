// The one check before a file is read whole (ReadFile.h), and IniFile::load through it: a named pipe, a device, a
// folder or a file over the limit is refused at once with words that say why; a file up to the limit is read.
// An alarm is the watchdog: a read that waits on the pipe or never ends kills the test instead of hanging it.
#include "platform/ini/IniFile.h"
#include "platform/ini/ReadFile.h"

#include "tests/support/UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class TestReadFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        // An endless read fills memory: capped, it ends in a failed allocation rather than in a stopped machine.
        const rlim_t cap = rlim_t(1) << 30;
        const struct rlimit limit{cap, cap};
        QCOMPARE(::setrlimit(RLIMIT_DATA, &limit), 0);
    }

    void refusedAtOnce_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("why");   // the reason given; {SIZE} the bytes of the file
        QTest::newRow("small file") << "small" << true << "";
        QTest::newRow("exactly the limit") << "limit" << true << "";
        QTest::newRow("one byte over the limit") << "over" << false << "it is larger than 1000 bytes (1001 bytes)";
        QTest::newRow("named pipe") << "fifo" << false << "it is a named pipe (FIFO), not a regular file";
        QTest::newRow("link to /dev/zero") << "zero" << false << "it is a device, not a regular file";
        QTest::newRow("folder") << "folder" << false << "it is a folder, not a file";
        QTest::newRow("not readable by this user") << "unreadable" << false << "Permission denied";
    }

    void refusedAtOnce()
    {
        QFETCH(QString, form);
        QFETCH(bool, read);
        QFETCH(QString, why);
        const qint64 limit = 1000;
        const QString path = dir_.filePath(form + QStringLiteral(".ini"));
        if (form == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (form == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Section]\nKey=Value\n");
            file.close();
            if (form != QLatin1String("small") && form != QLatin1String("unreadable"))
                QVERIFY(QFile::resize(path, form == QLatin1String("over") ? limit + 1 : limit));
        }
        std::unique_ptr<testfiles::UnreadableFile> unreadable;
        if (form == QLatin1String("unreadable"))
            unreadable = std::make_unique<testfiles::UnreadableFile>(path);

        ::alarm(20);   // the watchdog
        QByteArray bytes;
        QString error;
        const bool gotBytes = readfile::read(path, &bytes, &error, limit);
        const QString problem = readfile::problem(path, limit);
        IniFile ini;
        QString iniError;
        const bool loaded = ini.load(path, &iniError, limit);
        ::alarm(0);

        QCOMPARE(gotBytes, read);
        QCOMPARE(error, why);
        QCOMPARE(problem, why);
        QCOMPARE(loaded, read);
        QCOMPARE(iniError, why);
        if (read) {
            QVERIFY(bytes.startsWith("[Section]\nKey=Value\n"));
            QCOMPARE(bytes.size(), form == QLatin1String("limit") ? limit : 20);
            QCOMPARE(ini.readString(QStringLiteral("section"), QStringLiteral("key")), QStringLiteral("Value"));
        } else {
            QVERIFY(ini.sections().isEmpty());
            QVERIFY(!ini.save(&iniError));   // what could not be read is not written over
        }
    }

    void missingFile()
    {
        const QString path = dir_.filePath(QStringLiteral("none.ini"));
        QString error;
        QVERIFY(!readfile::read(path, nullptr, &error));
        QCOMPARE(error, QStringLiteral("it does not exist"));
        IniFile ini;
        QVERIFY(ini.load(path, &error));   // an INI file that is not there reads as empty
    }
};

QTEST_GUILESS_MAIN(TestReadFile)
#include "tst_readfile.moc"
