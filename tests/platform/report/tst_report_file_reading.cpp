// Every place the report engine reads a file, and the one check it goes through: a template (read alone or into a
// report), a saved prepared report (read alone or opened in the preview), a picture a template links to. A named
// pipe, a link to an endless device, a folder, a file over the place's limit, a template nested without end and a
// prepared report whose count was damaged are each refused at once, with words that say why.
//
// Each case runs in a child process under a watchdog: a read that waits on the pipe or fills memory fails the case
// instead of blocking the test.
#include "platform/ini/ReadImage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/XmlTree.h"
#include "platform/system/MessageSeam.h"
#include "tests/support/WatchedChild.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray pictureTemplate(const QString &link)
{
    return QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"50\">"
                          "<TfrxPictureView Name=\"P\" Width=\"80\" Height=\"40\" FileLink=\"%1\"/>"
                          "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
        .arg(link.toHtmlEscaped())
        .toUtf8();
}

// One page with a text and a barcode of two bars; the bars' first rectangle is unlike anything else in the file.
const QRectF FirstBar(1234.5, 2.25, 3.5, 40.75);
const QSizeF PageSize(794.25, 1123.5);   // the page's item count follows it

QByteArray preparedBytes()
{
    PreparedReport report;
    PreparedPage page;
    page.paper = QSizeF(210, 297);
    page.size = PageSize;
    PreparedItem text;
    text.text = QStringLiteral("Gage List");
    text.rect = QRectF(10, 10, 200, 20);
    PreparedItem barcode;
    barcode.kind = PreparedItem::Barcode;
    barcode.rect = QRectF(10, 40, 200, 50);
    auto shape = std::make_shared<BarcodeShape>();
    shape->bars = {FirstBar, QRectF(10, 2.25, 3.5, 40.75)};
    shape->size = QSizeF(20, 45);
    barcode.barcode = shape;
    page.items.push_back(text);
    page.items.push_back(barcode);
    report.pages.push_back(std::move(page));
    report.title = QStringLiteral("Gage List");
    return prepared_report_data(report);
}

// The prepared report with the count `offset` bytes from the start of `anchor` made `count`.
QByteArray damagedCount(const QByteArray &anchor, qsizetype offset, quint32 count)
{
    QByteArray bytes = preparedBytes();
    const qsizetype at = bytes.indexOf(anchor) + offset;
    if (bytes.indexOf(anchor) < 0 || at < 0 || at + 4 > bytes.size())
        return {};
    QByteArray field;
    QDataStream(&field, QIODevice::WriteOnly) << count;
    bytes.replace(at, 4, field);
    return bytes;
}

QByteArray streamed(const auto &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << value;
    return bytes;
}

// The most address space the process has held, in kB: a reservation for a count the file claims shows here even
// when none of it is touched.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

class TestReportFileReading : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;

    // Makes `path` the bad file `form` names for a place whose limit is `limit`; false when the form does not apply.
    static bool makeBad(const QString &path, const QString &form, const QString &place, qint64 limit)
    {
        const bool prepared = place.startsWith(QLatin1String("prepared")) || place.startsWith(QLatin1String("preview"));
        const bool picture = place.startsWith(QLatin1String("picture"));
        if (form == QLatin1String("fifo"))
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (form == QLatin1String("zero"))
            return QFile::link(QStringLiteral("/dev/zero"), path);
        if (form == QLatin1String("folder"))
            return QDir().mkpath(path);
        if (form == QLatin1String("large")) {   // one byte over the limit, without taking the disk
            writeFile(path, prepared ? preparedBytes() : QByteArray("<TfrxReport>"));
            return QFile::resize(path, limit + 1);
        }
        if (form == QLatin1String("deep")) {   // nested far beyond any template
            if (prepared || picture)
                return false;
            const int levels = 200000;
            writeFile(path, "<TfrxReport>" + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels)
                                + "</TfrxReport>");
            return true;
        }
        if (form == QLatin1String("bar count") || form == QLatin1String("item count")) {   // one count changed
            if (!prepared)
                return false;
            const QByteArray bytes = form == QLatin1String("bar count")
                                         ? damagedCount(streamed(FirstBar), -4, 25000000)
                                         : damagedCount(streamed(PageSize), 16, 900000);
            writeFile(path, bytes);
            return !bytes.isEmpty();
        }
        return false;
    }

private slots:
    void refusedAtOnceWithTheReason_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("why");   // words of the reason given
        const char *const forms[][2] = {{"fifo", "named pipe"},       {"zero", "a device"},
                                        {"folder", "a folder"},       {"large", "larger than"},
                                        {"deep", "nested deeper than"}, {"bar count", "damaged"},
                                        {"item count", "damaged"}};
        for (const char *place : {"template", "report", "prepared report", "preview open", "picture", "picture link"})
            for (const auto &form : forms) {
                const bool prepared = QByteArray(place).startsWith("prepared") || QByteArray(place).startsWith("preview");
                const bool templates = QByteArray(place) == "template" || QByteArray(place) == "report";
                if ((QByteArray(form[0]) == "deep" && !templates) || (QByteArray(form[0]).endsWith("count") && !prepared))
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
        const bool prepared = place.startsWith(QLatin1String("prepared")) || place.startsWith(QLatin1String("preview"));
        const bool picture = place.startsWith(QLatin1String("picture"));
        const qint64 limit = prepared ? PreparedFileLimit : picture ? readfile::PictureFileLimit : TemplateFileLimit;
        const QString path = dir_.filePath(QStringLiteral("%1-%2").arg(place, form).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(makeBad(path, form, place, limit));

        const testfiles::ChildWork work = [&]() -> QStringList {
            QStringList said;
            seam::setAnswerer([&said](const seam::Question &q, QString *) {
                said << q.body;
                return 1;
            });
            QString error;
            const qint64 peakBefore = peakKb();
            if (place == QLatin1String("template")) {
                ReportTemplate report;
                said << (report.load(path) ? QStringLiteral("read") : report.errorString());
            } else if (place == QLatin1String("report")) {
                Report report;
                said << (report.loadFromFile(path) ? QStringLiteral("read") : report.errorString());
            } else if (place == QLatin1String("prepared report")) {
                PreparedReport report;
                said << (load_prepared_report(path, &report, &error) ? QStringLiteral("read") : error);
            } else if (place == QLatin1String("preview open")) {
                Report report;
                report.reportTemplate().loadFromData(pictureTemplate({}));
                if (report.prepare()) {
                    ReportPreview preview(&report);
                    if (preview.openPrepared(path))
                        said << QStringLiteral("read");
                }
            } else if (place == QLatin1String("picture")) {
                said << (readfile::read_image(path, &error).isNull() ? error : QStringLiteral("read"));
            } else {   // a picture object of a template that links to the file: printed without it
                Report report;
                report.reportTemplate().loadFromData(pictureTemplate(path));
                said << (report.prepare() ? QStringLiteral("prepared") : report.errorString());
                const auto &items = report.prepared().pages.front().items;
                if (items.empty() || !items.front().image.isNull())
                    said << QStringLiteral("read");
            }
            // A file of a few kilobytes never asks for hundreds of megabytes.
            if (form != QLatin1String("large") && peakKb() - peakBefore > 256 * 1024)
                said << QStringLiteral("allocated %1 MB more").arg((peakKb() - peakBefore) / 1024);
            return said;
        };
        QStringList said;
        QString failure;
        QVERIFY2(testfiles::runWatched(work, &said, &failure), qPrintable(failure));
        QVERIFY2(!said.contains(QStringLiteral("read")), qPrintable(said.join(QLatin1Char('\n'))));
        if (place == QLatin1String("picture link")) {
            QCOMPARE(said, QStringList{"prepared"});
            return;
        }
        for (const QString &line : std::as_const(said))
            QVERIFY2(!line.startsWith(QLatin1String("allocated")), qPrintable(line));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(why), qPrintable(said.first()));
        if (!picture && form != QLatin1String("deep") && !form.endsWith(QLatin1String("count")))
            QVERIFY2(said.first().contains(path), qPrintable(said.first()));
    }

    // The damaged file's twin, untouched, is read: the refusals above are the damage, not the form.
    void theUndamagedFileIsRead()
    {
        const QString path = dir_.filePath(QStringLiteral("whole.tpr"));
        writeFile(path, preparedBytes());
        PreparedReport report;
        QString error;
        QVERIFY2(load_prepared_report(path, &report, &error), qPrintable(error));
        QCOMPARE(report.pages.front().items.back().barcode->bars.size(), 2);
        QCOMPARE(report.pages.front().items.back().barcode->bars.front(), FirstBar);
        QVERIFY(load_prepared_report(path, &report, &error));
        writeFile(path, damagedCount(streamed(FirstBar), -4, 2));
        QVERIFY2(load_prepared_report(path, &report, &error), qPrintable(error));
        writeFile(path, damagedCount(streamed(PageSize), 16, 2));
        QVERIFY2(load_prepared_report(path, &report, &error), qPrintable(error));
    }
};

QTEST_MAIN(TestReportFileReading)
#include "tst_report_file_reading.moc"
