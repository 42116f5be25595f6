// The report templates shipped in the ready-made data set: each loads with nothing it cannot render, finds every
// dataset and field it names among the program's report datasets, and prints its data. Page 1 of each is kept as a
// PNG (pdftoppm) in the test output folder (tests/support/TestOutput.h).
#include "ReportFixture.h"
#include "tests/support/TestOutput.h"

#include "platform/report/Report.h"
#include "platform/report/ReportBandEvaluator.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

namespace {

// Column names of the three gage tables and of the long-description test's master table. addGages
// and the master row there give their values in this order.
const QStringList GageFields = {QStringLiteral("gage_id"), QStringLiteral("gagesn"), QStringLiteral("GageDescription"),
                                QStringLiteral("GageType"), QStringLiteral("GageLocation"), QStringLiteral("GageUser"),
                                QStringLiteral("frequency"), QStringLiteral("duedate"), QStringLiteral("checkedoutdate"),
                                QStringLiteral("checkedout")};

// Row i gets id i+1 and serial "TW-" followed by 1001+i. The type cycles through four, the size is
// 25 times (1 plus i mod 6), and the location changes every four rows. For i = 5: "TW-1006", type
// index 1 "Micrometer", size 150, giving "Micrometer 0-150 mm", location index 1 "Inspection".
// Every row has frequency 12 and checkedout 1.
void addGages(ReportTable &table, int count)
{
    const QStringList types = {QStringLiteral("Caliper"), QStringLiteral("Micrometer"), QStringLiteral("Plug gauge"),
                               QStringLiteral("Torque wrench")};
    const QStringList places = {QStringLiteral("Assembly"), QStringLiteral("Inspection"), QStringLiteral("Tool room")};
    for (int i = 0; i < count; ++i)
        table.addRow({i + 1, QStringLiteral("TW-%1").arg(1001 + i), QStringLiteral("%1 0-%2 mm").arg(types[i % 4]).arg(25 * (1 + i % 6)),
                      types[i % 4], places[(i / 4) % 3], QStringLiteral("J. Doe"), 12, QDateTime(QDate(2027, 1 + i % 12, 1 + i), QTime()),
                      QDateTime(QDate(2026, 12, 1 + i % 10), QTime(8, 30)), 1});
}

// The data every shipped template prints: gages on every page's dataset, two calibrations with their test points,
// the colour label and a status.
struct SampleData
{
    // Three gage datasets with the same columns and 8, 12 and 5 rows. The master's twelve rows end
    // at serial "TW-1012", which the gage list row expects.
    ReportTable overdue{QStringLiteral("Overdue"), GageFields}, master{QStringLiteral("Master Table"), GageFields},
        log{QStringLiteral("Gage Log"), GageFields};
    // Headers and test points are tied by calibration_id, and every point added below belongs to
    // calibration 7.
    ReportTable headers{QStringLiteral("Calibration Header"), {QStringLiteral("calibration_id"), QStringLiteral("gage_id"),
                                                               QStringLiteral("calibrationdate"), QStringLiteral("NumUses")}};
    ReportTable points{QStringLiteral("Test Points Results"), {QStringLiteral("id"), QStringLiteral("testpoint"),
                                                               QStringLiteral("result"), QStringLiteral("calibration_id")}};
    // The colour label of the gage, as the program's "Gage Label" gives it.
    ReportTable label{QStringLiteral("Gage Label"), {QStringLiteral("SerialText"), QStringLiteral("LabelText"),
                                                     QStringLiteral("LabelColor"), QStringLiteral("LabelSwatch")}};
    // A single status row, made current in the constructor.
    ReportTable status{QStringLiteral("Status Table"), {QStringLiteral("StatusNumber"), QStringLiteral("Description")}};

    SampleData()
    {
        addGages(overdue, 8);
        addGages(master, 12);
        addGages(log, 5);
        // The widest day and month numbers, so every date shows with two digits each.
        headers.addRow({7, 1, QStringLiteral("2026-12-28 00:00:00"), 31});
        // The second header gives the history its second calibration, 8.
        headers.addRow({8, 1, QStringLiteral("2026-12-10 00:00:00"), 12});
        points.addRow({1, QStringLiteral("Zero check"), QStringLiteral("0.000 mm"), 7});
        points.addRow({2, QStringLiteral("Gauge block 25 mm"), QStringLiteral("25.002 mm"), 7});
        points.addRow({3, QStringLiteral("Visual inspection of jaws"), QStringLiteral("passed"), 7});
        // Points 4 to 12 are named by ten times their id, so id 4 reads "40 mm". This gives
        // results next to two- and three-digit numbers.
        for (int i = 4; i <= 12; ++i)
            points.addRow({i, QStringLiteral("%1 mm").arg(10 * i), QStringLiteral("passed"), 7});
        // A solid image in the same colour as the LabelColor text is encoded as PNG in memory and
        // stored as the row's LabelSwatch bytes.
        QImage swatch(240, 120, QImage::Format_RGB32);
        swatch.fill(QColor(0x33, 0x99, 0x33));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        swatch.save(&buffer, "PNG");
        label.addRow({QStringLiteral("TW-1001-A"), QStringLiteral("2027"), QStringLiteral("#339933"), png});
        // In a single calibration the header is the current record; the master table's current gage is the first.
        master.first();
        headers.first();
        status.addRow({1, QStringLiteral("Out for repair")});
        status.first();
    }
    // Pointers into this object. It must stay alive for as long as the report reads from them,
    // through prepare and export.
    QList<ReportDataSource *> sources() { return {&overdue, &master, &log, &headers, &points, &label, &status}; }
};

}  // namespace

class TestShippedReports : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a template file in the data folder and texts its exported PDF must contain.
    void templatePrintsItsData_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");   // texts the PDF must hold
        QTest::newRow("overdue") << "Overdue.fr3" << QStringList{"Overdue Gages", "TW-1001", "Page 1 of 1"};
        QTest::newRow("gage list") << "GageList.fr3" << QStringList{"Gage Register", "Location: Assembly", "TW-1012"};
        // Dates in the user's short date format, as the grids show them.
        const auto shortDate = [](const QDate &date) { return QLocale().toString(date, QLocale::ShortFormat); };
        // The first gage's check-out time: the user's short date followed by 08:30.
        QTest::newRow("check-out") << "CheckOut.fr3" << QStringList{"Gages Checked Out", "J. Doe", "Out for repair",
                                                                    shortDate(QDate(2026, 12, 1)) + " 08:30"};
        QTest::newRow("calibration") << "Calibration.fr3" << QStringList{"Calibration Certificate", "CAL-7", "0.000 mm", "passed"};
        QTest::newRow("history") << "CalibrationHistory.fr3" << QStringList{"Calibration History", "Calibration CAL-7", "Calibration CAL-8"};
        QTest::newRow("label") << "GageLabel.fr3" << QStringList{"CALIBRATED", "TW-1001-A", shortDate(QDate(2027, 1, 1))};
    }
    // Loads the template and prepares it with the sample data and a fixed time. It then exports a
    // PDF, checks its text and renders its first page as PNG; only the PNG's existence is checked.
    void templatePrintsItsData()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        Report report;
        QVERIFY2(report.loadFromFile(QStringLiteral(TARNWICK_SOURCE_DIR "/data/") + file), qPrintable(report.errorString()));
        // An empty list means nothing in the template was reported as unsupported.
        QCOMPARE(report.unsupported(), QStringList());

        SampleData data;
        report.setDataSources(data.sources());
        // A fixed "now" makes any printed time the same on every run.
        report.setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 15)));
        QVERIFY(report.prepare());
        // Any problem found while preparing fails the row, with the problems joined into the
        // message.
        QVERIFY2(report.problems().isEmpty(), qPrintable(report.problems().join(", ")));

        // Base path without extension; the PDF and PNG names are built from it.
        const QString base = testoutput::path(QLatin1String("report-") + QFileInfo(file).completeBaseName());
        QVERIFY(report.exportPdf(base + QLatin1String(".pdf")));
        // The PDF's lines are joined, so each expected text is searched for as a substring of the
        // whole document.
        const QString text = pdfLines(base + QLatin1String(".pdf")).join(QLatin1Char('\n'));
        for (const QString &t : expected)
            QVERIFY2(text.contains(t), qPrintable(t + QLatin1String(" missing in:\n") + text));
        // pdftoppm writes page 1 only, at 80 dpi, as PNG. -singlefile names the output base plus
        // ".png" with no page number added, which the next check relies on. The exit code must be
        // 0.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                 QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                                 base + QLatin1String(".pdf"), base}),
                 0);
        QVERIFY(QFile::exists(base + QLatin1String(".png")));
    }

    // Six templates times four locales gives 24 rows.
    void printedTextsFitAndStandApart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");   // whose short date format the dates print in
        for (const char *file : {"Overdue.fr3", "GageList.fr3", "CheckOut.fr3", "Calibration.fr3",
                                 "CalibrationHistory.fr3", "GageLabel.fr3"})
            for (const char *locale : {"C", "en_US", "en_GB", "de_DE"})   // C: English without a country ("28 Dec 2026")
                QTest::addRow("%s, %s", file, locale) << QString::fromLatin1(file) << QString::fromLatin1(locale);
    }
    // Every ready-made template, printed with the fonts this machine has and in English and German date formats:
    // a text that is not wrapped fits its box, and texts side by side on a line (table columns, a caption and its
    // value) keep at least a digit's width apart, so "3" and "10 mm" never read "310 mm".
    void printedTextsFitAndStandApart()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        // The scope guard restores the default locale on every exit, including the early return of
        // a failed check.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        Report report;
        QVERIFY2(report.loadFromFile(QStringLiteral(TARNWICK_SOURCE_DIR "/data/") + file), qPrintable(report.errorString()));
        SampleData data;
        report.setDataSources(data.sources());
        // A fixed "now" whose day, month, hour and minute all have two digits, so any printed time
        // takes its widest form.
        report.setNow(QDateTime(QDate(2026, 12, 28), QTime(19, 45)));
        QVERIFY(report.prepare());

        // One drawn text: the box it may use and the horizontal extent it actually takes.
        struct Shown
        {
            QString text;
            QRectF box;     // where the text may go: the item less its gaps
            double left = 0, right = 0;   // where it is drawn
            double digit = 0;
        };
        // The page count is passed to textOn so page-number texts resolve as they print.
        const int total = report.prepared().pageCount();
        for (int page = 0; page < total; ++page) {
            QList<Shown> shown;
            for (const PreparedItem &item : report.prepared().pages[page].items) {
                // Only text items count, and blank ones are skipped.
                const QString text = item.kind == PreparedItem::Text ? item.textOn(page + 1, total) : QString();
                if (text.trimmed().isEmpty())
                    continue;
                // Measured on the device the band evaluator gives for measuring, in the item's own
                // font.
                const QFontMetricsF metrics(item.font, &ReportBandEvaluator::measureDevice());
                // The box is the item rect less 2 units on each side and 1 at top and bottom, so
                // an item 100 wide gives a box 96 wide.
                const QRectF box = item.rect.adjusted(2, 1, -2, -1);
                double width = metrics.horizontalAdvance(text);
                // Wrapped text is only measured, at the box width, for its widest line. Unwrapped
                // text must fit the box, with 0.01 allowed for rounding.
                if (item.wordWrap)
                    width = metrics.boundingRect(QRectF(0, 0, box.width(), 1e6), Qt::TextWordWrap, text).width();
                else
                    QVERIFY2(width <= box.width() + 0.01, qPrintable(QStringLiteral("\"%1\" needs %2, has %3")
                                                                          .arg(text).arg(width).arg(box.width())));
                // Taken as left-aligned by default; digit is the width of "0" in the item's font.
                Shown s{text, box, box.left(), box.left() + width, metrics.horizontalAdvance(QLatin1Char('0'))};
                // Right-aligned text ends at the box's right edge: box right 200 and width 50 give
                // 150 to 200. Centred text spreads half its width on each side of the centre.
                if (item.alignment & Qt::AlignRight)
                    s.left = box.right() - width, s.right = box.right();
                else if (item.alignment & Qt::AlignHCenter)
                    s.left = box.center().x() - width / 2, s.right = box.center().x() + width / 2;
                shown << s;
            }
            // Every ordered pair is tried. A pair shares a line when the boxes overlap by more
            // than 1 vertically. Only a at or left of b is checked, so each pair is checked once,
            // except when both start at the same x: then both orders are checked and any overlap
            // fails.
            for (qsizetype i = 0; i < shown.size(); ++i)
                for (qsizetype j = 0; j < shown.size(); ++j) {
                    const Shown &a = shown[i], &b = shown[j];
                    const bool sameLine = qMin(a.box.bottom(), b.box.bottom()) - qMax(a.box.top(), b.box.top()) > 1;
                    if (i == j || !sameLine || a.left > b.left)
                        continue;
                    // The gap must be at least the narrower digit width. If a ends at 120 and b
                    // starts at 124, with digits 5 and 6 wide, the gap is 4 < 5 and the check
                    // fails.
                    QVERIFY2(b.left - a.right >= qMin(a.digit, b.digit),
                             qPrintable(QStringLiteral("\"%1\" and \"%2\" are %3 apart on page %4")
                                            .arg(a.text, b.text).arg(b.left - a.right).arg(page + 1)));
                }
        }
    }

    // The certificate shows a long gage description whole: it wraps over the full width, and what follows it moves
    // down instead of being written over it.
    void certificateKeepsALongDescription()
    {
        Report report;
        QVERIFY2(report.loadFromFile(QStringLiteral(TARNWICK_SOURCE_DIR "/data/Calibration.fr3")), qPrintable(report.errorString()));
        QString description;
        // Parts are appended until the text reaches 240 characters. The trailing space is then
        // trimmed so the text equals the item's text exactly when searched for below.
        for (int i = 1; description.size() < 240; ++i)
            description += QStringLiteral("Outside micrometer part%1 ").arg(i);
        description = description.trimmed();
        ReportTable master(QStringLiteral("Master Table"), GageFields);
        // A single gage that is not checked out: an invalid check-out time and 0.
        master.addRow({1, QStringLiteral("TW-1001"), description, QStringLiteral("Micrometer"), QStringLiteral("Tool room"),
                       QStringLiteral("J. Doe"), 12, QDateTime(QDate(2027, 1, 1), QTime()), QDateTime(), 0});
        master.first();
        ReportTable headers(QStringLiteral("Calibration Header"),
                            {QStringLiteral("calibration_id"), QStringLiteral("gage_id"), QStringLiteral("calibrationdate"), QStringLiteral("NumUses")});
        headers.addRow({7, 1, QStringLiteral("2026-01-15 00:00:00"), 31});
        headers.first();
        ReportTable points(QStringLiteral("Test Points Results"),
                           {QStringLiteral("id"), QStringLiteral("testpoint"), QStringLiteral("result"), QStringLiteral("calibration_id")});
        points.addRow({1, QStringLiteral("Zero check"), QStringLiteral("0.000 mm"), 7});
        report.setDataSources({&master, &headers, &points});
        QVERIFY(report.prepare());
        const auto &items = report.prepared().pages.front().items;
        // Found by its raw text, so the template must print the description field unchanged.
        const auto found = std::find_if(items.begin(), items.end(), [&](const PreparedItem &item) { return item.text == description; });
        QVERIFY(found != items.end());
        const QRectF shown = found->rect;
        QVERIFY(found->wordWrap);
        const QFontMetricsF metrics(found->font, &ReportBandEvaluator::measureDevice());
        // The needed height is measured at the item width less 4, the same 2-unit gap on each side
        // that the fit test uses.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, shown.width() - 4, 10000), Qt::TextWordWrap, description);
        QVERIFY2(shown.height() >= needed.height(), qPrintable(QStringLiteral("%1 < %2").arg(shown.height()).arg(needed.height())));
        // No other non-empty text may overlap it. The intersection is shrunk by half a unit on
        // each side, so an overlap under 1 unit wide or high, such as touching edges, does not
        // count.
        for (const PreparedItem &item : items)
            if (&item != &*found && item.kind == PreparedItem::Text && !item.textOn(1, 1).isEmpty())
                QVERIFY2(!item.rect.intersected(shown).adjusted(0.5, 0.5, -0.5, -0.5).isValid(), qPrintable(item.textOn(1, 1)));

        const QString base = testoutput::path(QStringLiteral("report-Calibration-long-description"));
        // The output folder is made before exporting. pdftoppm then writes one PNG, named from
        // base.
        QDir().mkpath(QFileInfo(base).absolutePath());
        QVERIFY(report.exportPdf(base + QLatin1String(".pdf")));
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                                 QStringLiteral("-singlefile"), base + QLatin1String(".pdf"), base}),
                 0);
    }
};

QTEST_MAIN(TestShippedReports)
#include "tst_shipped_reports.moc"
