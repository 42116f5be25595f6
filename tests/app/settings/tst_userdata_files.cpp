// Files of the shared user data folder that are no files to read: a named pipe (it waits for a writer that never
// comes), a link to an endless device, a file larger than any such file can be. Every kind of file the program reads
// at start or on a command refuses them at once, with a message that names the file, and the run goes on (defaults,
// no layout, no script).
//
// Each case runs in a child process under a watchdog: a read that waits on the pipe or fills memory fails the case
// instead of hanging the test (the child's data is capped, so an endless read ends in a failed allocation).
#include "app/common/ProductCodes.h"
#include "app/common/Translations.h"
#include "app/data/DataUnit1.h"
#include "app/data/SettingsFile.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/CalibrationScript.h"
#include "app/ui/layouts/GridLayouts.h"
#include "app/ui/scan/ScanUnit.h"
#include "platform/grid/GridView.h"
#include "platform/ini/ReadFile.h"
#include "platform/system/MessageSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WatchedChild.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace TarnwickTypes;

using Work = testfiles::ChildWork;   // what the child saw: "title|body" for each message, in order

class TestUserDataFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;   // the user data folder, ending with "/"

    // Makes `path` the bad file `form` names.
    static void make_bad(const QString &path, const QString &form)
    {
        QFile::remove(path);
        if (form == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (form == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {   // one byte more than any file of the kind may hold, without taking the disk
            testfiles::writeFile(path, "[Tarnwick]\r\n");
            QVERIFY(QFile::resize(path, readfile::TextFileLimit + 1));
        }
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        folder_ = dir_->path() + QStringLiteral("/userdata/");
        QVERIFY(QDir().mkpath(folder_));
        ProductCodes::UserDataPath = folder_;
    }

    void refusedPromptlyAndNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("file");    // in the user data folder
        QTest::addColumn<QString>("title");   // of the message that names it; "Scan" for the scan window's red line
        const char *const forms[][2] = {{"named pipe", "fifo"}, {"link to /dev/zero", "zero"},
                                        {"larger than any such file", "large"}};
        const char *const kinds[][3] = {
            {"settings", "Tarnwick.ini", "Settings Not Readable"},
            {"DSN", "shop.dsn", "File DSN Not Found"},
            {"layout", "TarnwickGrid1tester.ini", "Layout Not Readable"},
            {"calibration script", "calscript.bas", "Calibration Script Not Readable"},
            {"scan script", "scanfind.bas", "Scan"},
            {"language", "Deutsch.lang", "Language File"},
        };
        for (const auto &kind : kinds)
            for (const auto &form : forms)
                QTest::addRow("%s, %s", kind[0], form[0]) << QString::fromLatin1(kind[0]) << QString::fromLatin1(form[1])
                                                          << QString::fromLatin1(kind[1]) << QString::fromLatin1(kind[2]);
    }

    void refusedPromptlyAndNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, form);
        QFETCH(QString, file);
        QFETCH(QString, title);
        const QString path = folder_ + file;
        if (kind == QLatin1String("DSN"))
            testfiles::writeFile(folder_ + QStringLiteral("Tarnwick.ini"), "[Tarnwick]\r\nDatabaseType=1\r\nDSNFile=shop.dsn\r\n");
        make_bad(path, form);
        if (QTest::currentTestFailed())
            return;

        const Work work = [&]() -> QStringList {
            QStringList said;
            seam::setAnswerer([&said](const seam::Question &q, QString *) {
                said << q.title + QLatin1Char('|') + q.body;
                return 1;
            });
            TDataModule1 module;   // never connected unless the start below connects it
            DataModule1 = &module;
            if (kind == QLatin1String("settings")) {
                module.DataModuleCreate();
                const TarnwickSettings settings = read_settings_file(path);   // the window's read: the defaults
                if (settings.DatabaseType != TarnwickSettings().DatabaseType)
                    said << QStringLiteral("not the defaults|");
            } else if (kind == QLatin1String("DSN")) {
                module.DataModuleCreate();
            } else if (kind == QLatin1String("layout")) {
                GridView view;
                view.setObjectName(QStringLiteral("cxGrid1DBTableView1"));
                GridLayouts layouts({&view, nullptr, nullptr, nullptr});
                layouts.restore(QStringLiteral("tester"));
                if (read_window_layout(QStringLiteral("tester")).WindowWidth != WindowLayout().WindowWidth)
                    said << QStringLiteral("not the default window|");
            } else if (kind == QLatin1String("calibration script")) {
                CalibrationScript::compile_default_script();
            } else if (kind == QLatin1String("scan script")) {
                TScanForm form;
                form.ScanFind->setChecked(true);
                form.Edit1->setText(QStringLiteral("AB12"));
                form.do_scan(form.scan_mode());
                said << QStringLiteral("Scan|") + form.Label2->text();
            } else if (kind == QLatin1String("language")) {
                load_language(file);
                if (interface_text("T_PRINT") != QLatin1String("Print"))
                    said << QStringLiteral("not English|");
            }
            DataModule1 = nullptr;
            return said;
        };
        QStringList said;
        QString failure;
        QVERIFY2(testfiles::runWatched(work, &said, &failure), qPrintable(failure));
        QVERIFY2(!said.isEmpty(), "nothing was said");
        // The first message names the file and why it cannot be read; later ones (no database) may follow.
        const QString first = said.first();
        QCOMPARE(first.section(QLatin1Char('|'), 0, 0), title);
        QVERIFY2(first.contains(path), qPrintable(first));
        const QString why = form == QLatin1String("fifo") ? QStringLiteral("named pipe")
                            : form == QLatin1String("zero") ? QStringLiteral("a device")
                            : kind == QLatin1String("language") ? QStringLiteral("larger than 1 MB")
                                                                 : QStringLiteral("larger than 4 MB");
        QVERIFY2(first.contains(why), qPrintable(first));
        for (const QString &line : std::as_const(said))
            QVERIFY2(!line.startsWith(QLatin1String("not ")), qPrintable(line));
    }
};

QTEST_MAIN(TestUserDataFiles)
#include "tst_userdata_files.moc"
