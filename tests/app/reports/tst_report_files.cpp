// Report files of the shared user data folder that are no files to read: a named pipe, a link to an endless
// device, a folder, a file over the template limit, a template nested without end. Print, preview and design of
// such a file, and a status picture, refuse it at once and say why, never "not found". And the report windows the
// program opens save into the user data folder.
//
// Each reading case runs in a child process under a watchdog: a read that waits on the pipe or fills memory fails
// the case instead of blocking the test.
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/Reports.h"
#include "app/data/StatusPictures.h"
#include "platform/ini/ReadImage.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportTemplate.h"
#include "platform/system/DialogSeam.h"
#include "platform/system/MessageSeam.h"
#include "tests/support/WatchedChild.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestReportFiles : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;   // the user data folder, ending with "/"

    static bool makeBad(const QString &path, const QString &form, qint64 limit)
    {
        if (form == QLatin1String("fifo"))
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (form == QLatin1String("zero"))
            return QFile::link(QStringLiteral("/dev/zero"), path);
        if (form == QLatin1String("folder"))
            return QDir().mkpath(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (form == QLatin1String("large")) {   // one byte over the limit, without taking the disk
            file.write("<TfrxReport>");
            return file.resize(limit + 1);
        }
        const int levels = 200000;
        file.write("<TfrxReport>" + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) + "</TfrxReport>");
        return true;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        folder_ = dir_->path() + QStringLiteral("/userdata/");
        QVERIFY(QDir().mkpath(folder_));
        ProductCodes::UserDataPath = folder_;
    }

    void refusedAtOnceWithTheReason_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("why");   // words of the reason given
        const char *const forms[][2] = {{"fifo", "named pipe"}, {"zero", "a device"}, {"folder", "a folder"},
                                        {"large", "larger than 32 MB"}, {"deep", "nested deeper than"}};
        for (const char *place : {"print", "preview", "design", "status picture"})
            for (const auto &form : forms) {
                if (QByteArray(place) == "status picture" && QByteArray(form[0]) == "deep")
                    continue;
                QTest::addRow("%s, %s", place, form[0]) << QString::fromLatin1(place) << QString::fromLatin1(form[0])
                                                        << QString::fromLatin1(form[1]);
            }
    }

    void refusedAtOnceWithTheReason()
    {
        QFETCH(QString, place);
        QFETCH(QString, form);
        QFETCH(QString, why);
        const bool picture = place == QLatin1String("status picture");
        const QString name = picture ? QStringLiteral("status.ico") : QStringLiteral("Overdue.fr3");
        const QString path = folder_ + name;
        QVERIFY(makeBad(path, form, picture ? readfile::PictureFileLimit : TemplateFileLimit));

        const testfiles::ChildWork work = [&]() -> QStringList {
            QStringList said;
            seam::setAnswerer([&said](const seam::Question &q, QString *) {
                said << q.title + QLatin1Char('|') + q.body;
                return 1;
            });
            ReportDesigner::setRunner([&said](ReportDesigner &) { said << QStringLiteral("designer opened|"); });
            TDataModule1 module;   // never connected: the file is refused before any data is wanted
            DataModule1 = &module;
            if (place == QLatin1String("print"))
                print_report(name);
            else if (place == QLatin1String("preview"))
                preview_report(name);
            else if (place == QLatin1String("design"))
                design_report(name);
            else if (!read_icon_file(path).isNull())
                said << QStringLiteral("read|");
            DataModule1 = nullptr;
            return said;
        };
        QStringList said;
        QString failure;
        QVERIFY2(testfiles::runWatched(work, &said, &failure), qPrintable(failure));
        if (picture) {
            QCOMPARE(said, QStringList());
            return;
        }
        QCOMPARE(said.size(), 1);
        const QString title = said.first().section(QLatin1Char('|'), 0, 0);
        const QString body = said.first().section(QLatin1Char('|'), 1);
        QCOMPARE(title, QStringLiteral("Report File not readable"));
        QVERIFY2(body.contains(why), qPrintable(body));
        if (form != QLatin1String("deep"))
            QVERIFY2(body.contains(path), qPrintable(body));
    }

    // The designer the program opens saves where the custom report list looks, whatever folder it was started in.
    void theDesignersSaveAsOpensInTheUserDataFolder()
    {
        TDataModule1 module;
        DataModule1 = &module;
        QString opened;
        seam::setDialogRunner([&opened](QDialog &dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(&dialog))
                opened = files->directory().absolutePath() + QLatin1Char('/');
            return int(QDialog::Rejected);
        });
        ReportDesigner::setRunner([](ReportDesigner &designer) { designer.saveAs(); });
        design_report(QStringLiteral("New.fr3"));   // no such file: an empty report, saved where the user says
        seam::setDialogRunner({});
        ReportDesigner::setRunner({});
        DataModule1 = nullptr;
        QCOMPARE(opened, folder_);
        QCOMPARE(seam::saveFolder(), folder_);
    }
};

QTEST_MAIN(TestReportFiles)
#include "tst_report_files.moc"
