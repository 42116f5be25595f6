// The engine's layout and its text exports: bands in order, groups, formats, page breaks, keep-together, and data
// that is printed as written.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExpression.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot and deleted with the test object; only the HTML export writes into it.
    QTemporaryDir dir;

    // Prepares the list over `table` and returns its CSV lines.
    QStringList csvLines(Report &report)
    {
        // Reads what is already prepared and does not call prepare(), so callers prepare first.
        // Empty parts are skipped so a trailing newline adds no empty line.
        return QString::fromUtf8(report_csv(report.prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool load(Report &report, const QByteArray &xml)
    {
        // Returns loadFromData's result, so each caller can QVERIFY that the template parsed.
        return report.reportTemplate().loadFromData(xml);
    }

private slots:
    void csvHasEveryBandInOrderAndDataAsWritten()
    {
        Report report;
        QVERIFY(load(report, gageList()));
        // The fixture template is expected to use nothing that the engine reports as unsupported,
        // so any later mismatch comes from layout and not from skipped elements.
        QVERIFY(report.unsupported().isEmpty());
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        QVERIFY2(report.problems().isEmpty(), qPrintable(report.problems().join(", ")));
        QCOMPARE(report.prepared().pageCount(), 1);
        // These lines show data printed as written. "[Page#]" inside a value is not evaluated and
        // markup passes through raw. A field holding the ";" separator or a "," is quoted. G-003's
        // price is an empty last field. Each location gets a header line and an "End of" line.
        const QStringList expected = {
            QStringLiteral("Gage List"),
            QStringLiteral("Serial;Description;Due;Price"),
            QStringLiteral("Location: Lab A"),
            QStringLiteral("G-001;Caliper [Page#];01.02.2027;\"1,234.50\""),
            QStringLiteral("G-002;<b>Bold</b> & co;15.03.2027;7.00"),
            QStringLiteral("End of Lab A"),
            QStringLiteral("Location: Shop"),
            QStringLiteral("G-003;\"Plug; gauge\";31.12.2028;"),
            QStringLiteral("End of Shop"),
            QStringLiteral("End of list"),
            QStringLiteral("Page 1 of 1"),
        };
        // A whole-list compare also checks band order: title, captions, each group with its rows,
        // summary, then page footer.
        QCOMPARE(csvLines(report), expected);
    }

    void htmlEscapesEveryText()
    {
        Report report;
        QVERIFY(load(report, gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        // Split without skipping empty parts; contains() matches whole lines, so each table row
        // must sit on its own line of the HTML.
        const QStringList lines = QString::fromUtf8(report_html(report.prepared(), QStringLiteral("List <1>"))).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("<title>List &lt;1&gt;</title>")));
        QVERIFY(lines.contains(QStringLiteral("<tr><td>G-002</td><td>&lt;b&gt;Bold&lt;/b&gt; &amp; co</td><td>15.03.2027</td><td>7.00</td></tr>")));
        QVERIFY(lines.contains(QStringLiteral("<tr><td>G-001</td><td>Caliper [Page#]</td><td>01.02.2027</td><td>1,234.50</td></tr>")));
        QVERIFY(lines.contains(QStringLiteral("<tr><td>Page 1 of 1</td></tr>")));
        // Written through the export filter, the file holds the same.
        const QString path = dir.filePath(QStringLiteral("list.html"));
        // exportHtml uses report.title() as the title, so its file must equal report_html over the
        // same prepared pages with that title.
        QVERIFY(report.exportHtml(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), report_html(report.prepared(), report.title()));
    }

    void emptySourceGivesNoRowsNoGroups()
    {
        Report report;
        QVERIFY(load(report, gageList()));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        // With no rows there are no group header or footer lines, but the title, captions, summary
        // and page footer still print.
        QCOMPARE(csvLines(report), (QStringList{QStringLiteral("Gage List"), QStringLiteral("Serial;Description;Due;Price"),
                                                QStringLiteral("End of list"), QStringLiteral("Page 1 of 1")}));
    }

    void missingSourceIsAProblemNotACrash()
    {
        Report report;
        QVERIFY(load(report, gageList()));
        // prepare() still returns true when a named dataset is absent; the miss shows up only in
        // problems().
        QVERIFY(report.prepare());
        QCOMPARE(report.problems(), QStringList{QStringLiteral("Dataset \"Gages\" not found")});
    }

    void pagesBreakAndCountTheTotal_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<int>("pages");
        // A4 at 96 dpi: 1122.5 px high; 75.6 px of margins, 20 of page footer, 30 title, 20 header, 20 + 20 group.
        QTest::newRow("fits one page") << 10 << 18.0 << 1;
        // At 50 px a row, 36 rows overflow page 1 but leave room on page 2 for the group footer,
        // summary and page footer.
        QTest::newRow("thirty-six tall rows") << 36 << 50.0 << 2;
        // Four more rows of 50 px push the footer and summary onto a third page.
        QTest::newRow("forty tall rows: footer and summary move on") << 40 << 50.0 << 3;
        QTest::newRow("two hundred rows") << 200 << 18.0 << 4;
    }
    void pagesBreakAndCountTheTotal()
    {
        QFETCH(int, rows);
        QFETCH(double, rowHeight);
        QFETCH(int, pages);
        ListOptions options;
        options.rowHeight = rowHeight;
        Report report;
        QVERIFY(load(report, gageList(options)));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        for (int i = 0; i < rows; ++i)
            gages.addRow({QStringLiteral("G-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("x"), QDate(2027, 1, 1), 1, QStringLiteral("A")});
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        QCOMPARE(report.prepared().pageCount(), pages);
        // Every page ends with its footer; every page after the first repeats the column captions.
        for (int p = 0; p < pages; ++p) {
            const QList<QStringList> text = report_text_rows(report.prepared().pages[size_t(p)], p + 1, pages);
            QCOMPARE(text.last(), QStringList{QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)});
            // The captions are expected on every page, the first included.
            QVERIFY(text.contains(QStringList({QStringLiteral("Serial"), QStringLiteral("Description"), QStringLiteral("Due"), QStringLiteral("Price")})));
            for (const PreparedItem &item : report.prepared().pages[size_t(p)].items)
                QVERIFY2(item.rect.bottom() <= report.prepared().pages[size_t(p)].size.height() - 37.7, "an item runs into the bottom margin");
        }
        // No row is lost or doubled.
        int dataRows = 0;
        // Only data rows start with "G-"; the captions start with "Serial" and group lines with
        // "Location" or "End of".
        for (const QString &line : csvLines(report))
            dataRows += line.startsWith(QLatin1String("G-")) ? 1 : 0;
        QCOMPARE(dataRows, rows);
    }

    void startNewPageBreaksBeforeEachGroupButTheFirst()
    {
        ListOptions options;
        // The attribute is added to the group band so that each new location starts a page.
        options.groupExtra = QStringLiteral("StartNewPage=\"True\"");
        Report report;
        QVERIFY(load(report, gageList(options)));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        QCOMPARE(report.prepared().pageCount(), 2);
        // The row at index 1 is expected to be the group header, after the repeated column
        // captions at index 0.
        QCOMPARE(report_text_rows(report.prepared().pages[1], 2, 2).at(1), QStringList{QStringLiteral("Location: Shop")});
    }

    void keepTogetherMovesASplitGroupWhole_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("firstRowOfSecondGroupPage");
        QTest::newRow("not kept: the group starts on page 1") << false << 1;
        // Kept, group B no longer fits below group A, so its header moves to page 2 with its rows.
        QTest::newRow("kept: the whole group on page 2") << true << 2;
    }
    void keepTogetherMovesASplitGroupWhole()
    {
        QFETCH(bool, keep);
        QFETCH(int, firstRowOfSecondGroupPage);
        ListOptions options;
        options.keepTogether = keep;
        options.rowHeight = 40;
        Report report;
        QVERIFY(load(report, gageList(options)));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        // 20 rows of 40 px in group A (about 840 px), then 5 in group B that no longer fit below it.
        for (int i = 0; i < 25; ++i)
            gages.addRow({QStringLiteral("G-%1").arg(i), QStringLiteral("x"), QDate(2027, 1, 1), 1, i < 20 ? QStringLiteral("A") : QStringLiteral("B")});
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        int headerPage = 0, lastRowPage = 0;
        for (int p = 0; p < report.prepared().pageCount(); ++p)
            for (const QStringList &row : report_text_rows(report.prepared().pages[size_t(p)], p + 1, 9)) {
                if (row.first() == QLatin1String("Location: B"))
                    headerPage = p + 1;
                if (row.first() == QLatin1String("G-24"))
                    lastRowPage = p + 1;
            }
        QCOMPARE(headerPage, firstRowOfSecondGroupPage);
        // In both cases the last row ends on page 2, so keep-together changes only where group B
        // begins.
        QCOMPARE(lastRowPage, 2);
    }

    void stretchedTextGrowsItsBand()
    {
        ListOptions options;
        options.masterExtra = QStringLiteral("Stretched=\"True\"");
        Report report;
        QVERIFY(load(report, gageList(options)));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        // 60 repeats give 300 characters, far wider than one line of the memo, so the text must
        // wrap.
        gages.addRow({QStringLiteral("G-1"), QStringLiteral("word ").repeated(60), QDate(2027, 1, 1), 1, QStringLiteral("A")});
        gages.addRow({QStringLiteral("G-2"), QStringLiteral("short"), QDate(2027, 1, 1), 1, QStringLiteral("A")});
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        const auto &items = report.prepared().pages[0].items;
        auto top = [&items](const QString &text) {
            for (const PreparedItem &item : items)
                if (item.text == text)
                    return item.rect.top();
            return -1.0;
        };
        // G-2 must start more than 60 px below G-1, which an unstretched band of one text line
        // would not give.
        QVERIFY(top(QStringLiteral("G-2")) - top(QStringLiteral("G-1")) > 60);
    }

    void formatsTurnValuesIntoText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed") << int(ValueFormat::Numeric) << "%2.2f" << QVariant(3.14159) << "3.14";
        QTest::newRow("thousands") << int(ValueFormat::Numeric) << "%2.2n" << QVariant(-1234567.891) << "-1,234,567.89";
        // "%d" rounds 41.6 to 42 and keeps the text after it.
        QTest::newRow("integer") << int(ValueFormat::Numeric) << "%d pcs" << QVariant(41.6) << "42 pcs";
        QTest::newRow("picture") << int(ValueFormat::Numeric) << "#,##0.000" << QVariant(1234.5) << "1,234.500";
        // "#" after the point is a digit left out when it is a trailing zero.
        QTest::newRow("optional decimals") << int(ValueFormat::Numeric) << ",0.00##" << QVariant(1234.5) << "1,234.50";
        QTest::newRow("optional decimals used") << int(ValueFormat::Numeric) << ",0.00##" << QVariant(1234.56789) << "1,234.5679";
        QTest::newRow("only optional decimals") << int(ValueFormat::Numeric) << "#,##0.##" << QVariant(1234.0) << "1,234";
        // The text "2.25" is read as a number and rounded to one decimal as "2.3".
        QTest::newRow("number as text") << int(ValueFormat::Numeric) << "%2.1f" << QVariant(QStringLiteral("2.25")) << "2.3";
        // Text that is not a number is printed unchanged.
        QTest::newRow("not a number") << int(ValueFormat::Numeric) << "%2.1f" << QVariant(QStringLiteral("n/a")) << "n/a";
        QTest::newRow("date") << int(ValueFormat::DateTime) << "dd.mm.yyyy" << QVariant(QDate(2027, 3, 4)) << "04.03.2027";
        // In date formats "mm" is the month and "nn" the minutes. The stored text "2027-03-04
        // 09:05:00" gives "03/04/27 09:05".
        QTest::newRow("stored date text") << int(ValueFormat::DateTime) << "mm/dd/yy hh:nn" << QVariant(QStringLiteral("2027-03-04 09:05:00")) << "03/04/27 09:05";
        QTest::newRow("month name") << int(ValueFormat::DateTime) << "d mmm yyyy" << QVariant(QDate(2027, 1, 9)) << "9 Jan 2027";
        // The user's short date, as the grids show dates.
        QTest::newRow("short date") << int(ValueFormat::DateTime) << "ddddd" << QVariant(QDate(2027, 11, 13))
                                    << QDate(2027, 11, 13).toString(QLocale().dateFormat(QLocale::ShortFormat));
        QTest::newRow("short date and time") << int(ValueFormat::DateTime) << "ddddd hh:nn"
                                             << QVariant(QStringLiteral("2027-11-13 08:30:00"))
                                             << QDate(2027, 11, 13).toString(QLocale().dateFormat(QLocale::ShortFormat)) + " 08:30";
        // With "No,Yes" the first word is printed for 0 and the second for -1.
        QTest::newRow("boolean -1") << int(ValueFormat::Boolean) << "No,Yes" << QVariant(-1) << "Yes";
        QTest::newRow("boolean 0") << int(ValueFormat::Boolean) << "No,Yes" << QVariant(0) << "No";
        // A date-time at midnight with no format prints as the date alone.
        QTest::newRow("no format, midnight") << int(ValueFormat::Text) << "" << QVariant(QDateTime(QDate(2027, 5, 6), QTime(0, 0))) << "2027-05-06";
        // A null value gives an empty string, whatever the format.
        QTest::newRow("null") << int(ValueFormat::Numeric) << "%2.2f" << QVariant() << "";
    }
    void formatsTurnValuesIntoText()
    {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        ValueFormat f;
        // The kind travels through the data table as an int and is cast back to the enum here.
        f.kind = ValueFormat::Kind(kind);
        f.format = format;
        QCOMPARE(format_report_value(value, f), text);
    }

    void systemValuesAndLineNumbers()
    {
        ListOptions options;
        // This adds a fifth text object to each data row. Its date format applies to "[Date]".
        options.masterObjects = memo(QStringLiteral("M5"), 500, 100, QStringLiteral("#[Line#] [Date]"),
                                     QStringLiteral("DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"yyyy-mm-dd\""));
        Report report;
        QVERIFY(load(report, gageList(options)));
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        // Fixing "now" makes "[Date]" predictable.
        report.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        QVERIFY(report.prepare());
        const QStringList lines = csvLines(report);
        QVERIFY(lines.contains(QStringLiteral("G-001;Caliper [Page#];01.02.2027;\"1,234.50\";#1 2026-12-13")));
        // G-003 is the first row of the second group yet prints "#3", so the line number counts
        // across the whole list, not per group.
        QVERIFY(lines.contains(QStringLiteral("G-003;\"Plug; gauge\";31.12.2028;;#3 2026-12-13")));
    }

    void detailBandWalksItsOwnSourcePerMasterRow()
    {
        // Nothing links the detail band to the master, so every Points row prints under each
        // Headers row.
        const QByteArray xml = QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="P">
 <TfrxMasterData Name="M" Top="10" Height="20" DataSetName="Headers"><TfrxMemoView Name="A" Width="200" Height="18" Memo.UTF8W="Calibration [Headers.&quot;id&quot;]"/></TfrxMasterData>
 <TfrxDetailData Name="D" Top="40" Height="20" DataSetName="Points"><TfrxMemoView Name="B" Left="20" Width="200" Height="18" Memo.UTF8W="[Points.&quot;point&quot;]"/></TfrxDetailData>
</TfrxReportPage></TfrxReport>)");
        Report report;
        QVERIFY(load(report, xml));
        ReportTable headers(QStringLiteral("Headers"), {QStringLiteral("id")});
        headers.addRow({1});
        headers.addRow({2});
        ReportTable points(QStringLiteral("Points"), {QStringLiteral("point")});
        points.addRow({QStringLiteral("0 mm")});
        points.addRow({QStringLiteral("25 mm")});
        report.setDataSources({&headers, &points});
        QVERIFY(report.prepare());
        QCOMPARE(csvLines(report), (QStringList{QStringLiteral("Calibration 1"), QStringLiteral("0 mm"), QStringLiteral("25 mm"),
                                                QStringLiteral("Calibration 2"), QStringLiteral("0 mm"), QStringLiteral("25 mm")}));
    }
};

// The moc include at the end is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
