// Templates read and written back, and the outputs of a prepared report: PDF read back with pdftotext, the
// printer (to a PDF file) with and without its dialog, the preview window, barcodes, check boxes and pictures.
#include "ReportFixture.h"
#include "tests/support/TestOutput.h"

#include "platform/report/Report.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace reportfixture;

namespace {

// A template with what the engine cannot render: a chart, a dialog page, an expression it does not know, an
// attribute and child elements of a later version, markup inside an attribute.
const QByteArray UnknownParts = QByteArrayLiteral(R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.9" DotMatrixReport="False" PreviewOptions.Buttons="4095" ReportOptions.CreateDate="45000.5" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDBDataset1" DataSetName="Gages"/>
  </Datasets>
  <Variables/>
  <!-- kept as written -->
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" MirrorMode="[]">
    <TfrxReportTitle Name="ReportTitle1" FillType="ftBrush" Frame.Typ="0" Height="60" Top="18.89765" Width="718.1107">
      <TfrxMemoView Name="Title" AllowVectorExport="True" Width="400" Height="22" Font.Charset="1" Font.Color="0" Font.Height="-16" Font.Name="Arial" Font.Style="1" Frame.Typ="0" Memo.UTF8="Messger&#195;&#164;te"/>
      <TfrxChartView Name="Chart1" Left="420" Width="200" Height="50" ChartElevation="345" SeriesData="&lt;TfrxSeriesItem Source=&quot;x&quot;/&gt;"/>
      <TfrxMemoView Name="Note" Top="30" Width="400" Height="18" Memo.UTF8W="Custom [FormatFloat('0.0', 1)]" SomeFutureAttribute="kept &amp; sound">
        <Formats><item Kind="fkText"/><item/></Formats>
      </TfrxMemoView>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Top="100" Height="20" DataSetName="Gages" RowCount="0">
      <TfrxMemoView Name="Serial" Width="200" Height="18" Memo.UTF8W="[Gages.&quot;serial&quot;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
  <TfrxDialogPage Name="DialogPage1" Height="200" Width="300"><TfrxButtonControl Name="Button1" Caption="OK"/></TfrxDialogPage>
</TfrxReport>
)");

// Every element with its attributes in order, and every text, one line each.
QStringList xmlDump(const QByteArray &bytes)
{
    // Builds one line per start element (its name, then each attribute as name=[value] in document
    // order), per end element, per text run and per XML comment. Two documents then compare equal
    // when their structure, attribute order, whitespace text and comments match, even if quoting
    // or character references differ.
    QStringList out;
    QXmlStreamReader in(bytes);
    while (!in.atEnd()) {
        // Other tokens, such as the XML declaration, fall to the default case and are not
        // compared.
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString line = QLatin1String("<") + in.name().toString();
            for (const QXmlStreamAttribute &a : in.attributes())
                line += QStringLiteral(" %1=[%2]").arg(a.qualifiedName().toString(), a.value().toString());
            out.append(line);
            break;
        }
        case QXmlStreamReader::EndElement: out.append(QLatin1String("</") + in.name().toString()); break;
        case QXmlStreamReader::Characters: out.append(QLatin1String("text:") + in.text().toString()); break;
        case QXmlStreamReader::Comment: out.append(QLatin1String("comment:") + in.text().toString()); break;
        default: break;
        }
    }
    // A parse error becomes the last line, so a damaged file cannot match a sound one by its
    // readable start alone.
    if (in.hasError())
        out.append(QLatin1String("ERROR ") + in.errorString());
    return out;
}

}  // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT

private:
    // Holds every file the slots write; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir dir;

    // Loads the fixture's gage list template, fills gages and prepares the report. A failed
    // QVERIFY here returns only from this helper, and the calling slot then fails at its own next
    // check.
    void prepareList(Report &report, ReportTable &gages, int rows)
    {
        QVERIFY(report.reportTemplate().loadFromData(gageList()));
        // Three rows use the fixture's fixed data. Any other count generates rows: for i = 7 the
        // serial is G-007, the name Gage 7, the date 2027-01-08 and the price 10.5.
        if (rows == 3) {
            fillThree(gages);
        } else {
            for (int i = 0; i < rows; ++i)
                gages.addRow({QStringLiteral("G-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Gage %1").arg(i),
                              QDate(2027, 1, 1).addDays(i), i * 1.5, QStringLiteral("Lab")});
        }
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
    }

private slots:
    void unknownPartsAreListedRenderedAroundAndSavedAsTheyWere()
    {
        const QString path = dir.filePath(QStringLiteral("unknown.fr3"));
        testfiles_write(path, UnknownParts);
        Report report;
        // Loading must succeed despite the chart, the dialog page, the unknown expression and the
        // later-version attribute; errorString is printed if it does not.
        QVERIFY2(report.loadFromFile(path), qPrintable(report.errorString()));
        // Unsupported parts are expected in document order, each named by object and class, or by
        // the expression that could not be evaluated.
        QCOMPARE(report.unsupported(), (QStringList{QStringLiteral("Chart1 (TfrxChartView)"),
                                                    QStringLiteral("Note: expression [FormatFloat('0.0', 1)]"),
                                                    QStringLiteral("DialogPage1 (TfrxDialogPage)")}));
        // The rest renders: the title (its text kept as UTF-8 bytes), the note as written, the rows.
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        fillThree(gages);
        report.setDataSources({&gages});
        QVERIFY(report.prepare());
        // The CSV has one line per text. The note is quoted because its text contains a comma, and
        // the chart and dialog page add no line.
        QCOMPARE(QString::fromUtf8(report_csv(report.prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("Messgeräte"), QStringLiteral("\"Custom [FormatFloat('0.0', 1)]\""),
                              QStringLiteral("G-001"), QStringLiteral("G-002"), QStringLiteral("G-003")}));

        // One change, saved: everything else as it was.
        QVERIFY(report.reportTemplate().setObjectText(QStringLiteral("Title"), QStringLiteral("Prüfmittel")));
        const QString saved = dir.filePath(QStringLiteral("saved.fr3"));
        // Only the title's text was changed, so saving must write every other element, attribute,
        // comment and text run back as loaded.
        QVERIFY(report.saveToFile(saved));
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray expected = UnknownParts;
        // The expected file is the source with just the title's Memo.UTF8 swapped, the new text
        // written as one character reference per UTF-8 byte like the original.
        expected.replace("Memo.UTF8=\"Messger&#195;&#164;te\"", "Memo.UTF8=\"Pr&#195;&#188;fmittel\"");
        // Compared through xmlDump, so quoting and the form of character references may differ,
        // but element order, attribute order, whitespace and comments may not.
        QCOMPARE(xmlDump(file.readAll()), xmlDump(expected));

        // Reloading the saved file must report the same unsupported parts, so the unknown elements
        // survived the round trip.
        Report again;
        QVERIFY(again.loadFromFile(saved));
        QCOMPARE(again.unsupported(), report.unsupported());
    }

    void brokenFilesFailWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Each row gives the bytes to load and the prefix errorString must start with; anything
        // after the prefix is not checked.
        QTest::newRow("not xml") << QByteArray("hello") << "The report file is not readable";
        QTest::newRow("cut short") << QByteArray("<TfrxReport><TfrxReportPage>") << "The report file is not readable";
        // Well-formed XML with another root is a different failure from unreadable bytes.
        QTest::newRow("another root") << QByteArray("<html/>") << "The file is not a report template";
        // The declared encoding makes the file fail although its markup is complete.
        QTest::newRow("an encoding Qt cannot read")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-7\"?>\n<TfrxReport><TfrxReportPage Name=\"P\"/></TfrxReport>")
            << "The report file is not readable";
    }
    void brokenFilesFailWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir.filePath(QStringLiteral("broken.fr3"));
        testfiles_write(path, bytes);
        Report report;
        QVERIFY(!report.loadFromFile(path));
        QVERIFY2(report.errorString().startsWith(message), qPrintable(report.errorString()));
        // A failed load must leave no half-read template and no file name behind.
        QVERIFY(report.reportTemplate().isEmpty());
        QVERIFY(report.fileName().isEmpty());
        // A path that does not exist fails as well.
        QVERIFY(!report.loadFromFile(dir.filePath(QStringLiteral("missing.fr3"))));
    }

    void csvCellsThatRunAsFormulasAreKeptAsText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        // Cells starting with =, +, -, @, a tab or a carriage return get a leading apostrophe. The
        // whole cell is then quoted, inner quotes doubled, when it holds a quote, tab, carriage
        // return, line break or comma.
        QTest::newRow("hyperlink") << "=HYPERLINK(\"http://x\",\"y\")" << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        QTest::newRow("plus") << "+1+cmd|' /C calc'!A0" << "'+1+cmd|' /C calc'!A0";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
        QTest::newRow("tab") << "\t=1" << "\"'\t=1\"";
        QTest::newRow("carriage return") << "\r=1" << "\"'\r=1\"";
        // Numbers, signed or with an exponent, are written unchanged with no apostrophe.
        QTest::newRow("negative number") << "-12.5" << "-12.5";
        QTest::newRow("signed number") << "+3" << "+3";
        // This one keeps its minus without an apostrophe and is only quoted, because of its comma.
        QTest::newRow("number with separators") << "-1.234,50" << "\"-1.234,50\"";
        QTest::newRow("exponent") << "-1.5e-3" << "-1.5e-3";
        // A sign after the first character needs no prefix.
        QTest::newRow("inner sign") << "a=b-c" << "a=b-c";
        // A lone minus is not a number, so it gets the apostrophe.
        QTest::newRow("lone minus") << "-" << "'-";
        // Read with a comma or a tab as separator, the rest of an unquoted cell would be a cell of its own.
        QTest::newRow("comma before formula") << "a,=1+2" << "\"a,=1+2\"";
        QTest::newRow("tab before formula") << "a\t=1+2" << "\"a\t=1+2\"";
        QTest::newRow("line break") << "a\n=1+2" << "\"a\n=1+2\"";
    }

    void csvCellsThatRunAsFormulasAreKeptAsText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        // A hand-built prepared report: one page, two items side by side on the same row, so the
        // expected line is the written cell, a semicolon and next.
        PreparedReport report;
        PreparedPage page;
        PreparedItem item;
        item.rect = QRectF(0, 0, 100, 18);
        item.text = cell;
        page.items.push_back(item);
        // item is reused; only its rect and text change for the second cell.
        item.rect = QRectF(100, 0, 100, 18);
        item.text = QStringLiteral("next");
        page.items.push_back(item);
        report.pages.push_back(page);
        // The separator is a semicolon and the line ends with a single line feed.
        QCOMPARE(QString::fromUtf8(report_csv(report)), written + QStringLiteral(";next\n"));
    }

    // Reading, preparing, drawing and writing back never recurse over the tree: a file nested as deep as a template
    // may loads, prints and saves as it was; one level deeper is refused.
    void deeplyNestedTemplateLoadsPrintsAndSavesAsItWas()
    {
        // One level beyond the deepest nesting allowed must be refused at load.
        QVERIFY(!Report().reportTemplate().loadFromData(deepTemplate(XmlNestingLimit - 4)));
        // The deepest template accepted; it is loaded, prepared, exported to PDF and saved in
        // turn.
        const QByteArray deep = deepTemplate(XmlNestingLimit - 5);
        Report report;
        QVERIFY2(report.reportTemplate().loadFromData(deep), qPrintable(report.reportTemplate().errorString()));
        QVERIFY(report.prepare());
        // Only the title's text reaches the output.
        QCOMPARE(QString::fromUtf8(report_csv(report.prepared())), QStringLiteral("Deep title\n"));
        const QString pdf = dir.filePath(QStringLiteral("deep.pdf"));
        QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        QCOMPARE(pdfLines(pdf), QStringList{QStringLiteral("Deep title")});
        // firstDifference gives an empty string when the saved bytes equal the input, otherwise a
        // description printed on failure.
        const QString difference = firstDifference(report.reportTemplate().saveToData(), deep);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Clearing the deep tree is exercised too, inside the test.
        report.reportTemplate().clear();
    }

    // The blank margin beside the bars, in modules (the narrowest bar), is part of the symbol.
    void barcodesKeepTheirQuietZones_data()
    {
        QTest::addColumn<QString>("barType");
        QTest::addColumn<QString>("data");
        QTest::addColumn<double>("modules");
        // The linear codes need ten modules of blank on each side, QR four.
        QTest::newRow("Code 128") << "bcCode128" << "G-0042" << 10.0;
        QTest::newRow("Code 128, long") << "bcCode128" << "CAL-2027-0042-LAB-A" << 10.0;
        QTest::newRow("Code 39") << "bcCode39" << "G0042" << 10.0;
        QTest::newRow("QR") << "bcCodeQR" << "G-0042" << 4.0;
    }

    void barcodesKeepTheirQuietZones()
    {
        QFETCH(QString, barType);
        QFETCH(QString, data);
        QFETCH(double, modules);
        const auto shape = encode_barcode(barType, data);
        QVERIFY2(shape->error.isEmpty(), qPrintable(shape->error));
        QVERIFY(!shape->bars.isEmpty());
        // Starting left at the full width and right at zero lets the first bar set both; the
        // narrowest bar's width is taken as the module.
        double left = shape->size.width(), right = 0, module = shape->size.width();
        for (const QRectF &bar : shape->bars) {
            left = std::min(left, bar.left());
            right = std::max(right, bar.right());
            module = std::min(module, bar.width());
        }
        // Example: with a module of 2 and ten modules required, the first bar must start at 20 or
        // later and the last end at least 20 before the width. 1e-6 absorbs rounding, and the
        // message gives the margin in modules.
        QVERIFY2(left >= modules * module - 1e-6, qPrintable(QStringLiteral("left %1 modules").arg(left / module)));
        QVERIFY2(shape->size.width() - right >= modules * module - 1e-6,
                 qPrintable(QStringLiteral("right %1 modules").arg((shape->size.width() - right) / module)));
    }

    void pdfHoldsTheReportText()
    {
        Report report;
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        prepareList(report, gages, 3);
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        const QStringList lines = pdfLines(pdf);
        // pdfLines gives the text lines pdftotext extracts; on failure all of them are printed,
        // joined by bars.
        QVERIFY2(lines.contains(QStringLiteral("Gage List")), qPrintable(lines.join('|')));
        QVERIFY(lines.contains(QStringLiteral("Serial Description Due Price")));
        // Field text is written as is: [Page#] in a data cell is not expanded and <b> is not read
        // as markup. Price and date show the template's formats.
        QVERIFY(lines.contains(QStringLiteral("G-001 Caliper [Page#] 01.02.2027 1,234.50")));
        QVERIFY(lines.contains(QStringLiteral("G-002 <b>Bold</b> & co 15.03.2027 7.00")));
        QVERIFY(lines.contains(QStringLiteral("Page 1 of 1")));
    }

    void printGoesThroughTheDialogWhenAsked_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("printed");
        // Without the dialog printing goes straight on; with it, the runner's answer decides, and
        // Cancel must leave no file.
        QTest::newRow("no dialog") << false << false << true;
        QTest::newRow("dialog, OK") << true << true << true;
        QTest::newRow("dialog, Cancel") << true << false << false;
    }
    void printGoesThroughTheDialogWhenAsked()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, accept);
        QFETCH(bool, printed);
        Report report;
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        prepareList(report, gages, 3);
        int asked = 0;
        // Replaces the real print dialog for the rest of the run: it counts its calls and returns
        // the row's answer, so no window opens.
        Report::setPrintDialogRunner([&](QPrinter &, QWidget *) { ++asked; return accept; });
        // Each row writes its own file, named by its data tag, so a file left by an earlier row
        // cannot pass a later check.
        const QString pdf = dir.filePath(QStringLiteral("printed-%1.pdf").arg(QTest::currentDataTag()));
        report.setPrintOutputFile(pdf);
        // With an output file set, printing is expected to reach that PDF although no printer by
        // this name exists.
        report.setPrinterName(QStringLiteral("No Such Printer"));
        report.setShowPrintDialog(dialog);
        QCOMPARE(report.print(), printed);
        // The dialog is asked exactly once when shown and never otherwise.
        QCOMPARE(asked, dialog ? 1 : 0);
        QCOMPARE(QFile::exists(pdf), printed);
        if (printed)
            QVERIFY(pdfLines(pdf).contains(QStringLiteral("G-003 Plug; gauge 31.12.2028")));
    }

    void previewNavigatesFindsAndExports()
    {
        Report report;
        ReportTable gages(QStringLiteral("Gages"), gageFields());
        // 200 generated rows fill exactly four pages.
        prepareList(report, gages, 200);
        QCOMPARE(report.prepared().pageCount(), 4);
        ReportPreview *preview = report.showPreview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("PageOfLabel"))->text(), QStringLiteral(" of 4 "));
        auto *pageBox = preview->findChild<QSpinBox *>(QStringLiteral("PageBox"));
        // setCurrentPage counts from zero while the spin box counts from one: index 2 shows 3.
        preview->setCurrentPage(2);
        QCOMPARE(pageBox->value(), 3);
        pageBox->setValue(9);   // beyond the end: the last page
        QCOMPARE(preview->currentPage(), 3);

        preview->setCurrentPage(0);
        // The search starts on the first page and ignores case: g-150 matches the serial G-150,
        // and the page it lands on must hold that exact text.
        QVERIFY(preview->findNext(QStringLiteral("g-150")));
        const int found = preview->currentPage();
        bool onPage = false;
        for (const PreparedItem &item : report.prepared().pages[size_t(found)].items)
            onPage |= item.text == QLatin1String("G-150");
        QVERIFY(onPage);
        // Text that appears nowhere returns false.
        QVERIFY(!preview->findNext(QStringLiteral("no such text")));

        preview->setCurrentPage(0);
        preview->setZoom(0.75);
        // A screenshot of the first page at 75 percent goes to the test output folder, which is
        // created first because QImage::save does not create directories.
        const QString shot = testoutput::path(QStringLiteral("report-preview.png"));
        QDir().mkpath(QFileInfo(shot).absolutePath());
        QVERIFY(preview->grab().save(shot));

        // Export from the window's menu, the file name answered.
        const QString csv = dir.filePath(QStringLiteral("from-preview.csv"));
        // Answers the save dialog: a CSV filter gets the temporary path, any other question an
        // empty name.
        ReportPreview::setSaveFileAsker([&](QWidget *, const seam::SaveFileQuestion &question) {
            return question.filter.startsWith(QLatin1String("CSV")) ? csv : QString();
        });
        QAction *exportCsv = nullptr;
        // The export action is found by its menu text, so renaming it breaks this lookup.
        for (QAction *action : preview->findChildren<QAction *>())
            if (action->text() == QLatin1String("CSV File..."))
                exportCsv = action;
        QVERIFY(exportCsv);
        exportCsv->trigger();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file written from the menu must equal report_csv of the same prepared report byte
        // for byte.
        QCOMPARE(file.readAll(), report_csv(report.prepared()));
        preview->close();
    }

    void barcodesCheckBoxesAndPictures()
    {
        const QString picture = dir.filePath(QStringLiteral("logo.png"));
        // A solid 40 by 20 image on disk, loaded by the picture object through the row's path.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(logo.save(picture));
        // The Code barcode takes the field as a plain expression, the Ean barcode the same field
        // in angle brackets; the template must load with no unsupported parts.
        const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport><TfrxReportPage Name="P" PaperWidth="100" PaperHeight="50" LeftMargin="2" TopMargin="2" RightMargin="2" BottomMargin="2">
 <TfrxMasterData Name="M" Top="10" Height="120" DataSetName="Labels">
  <TfrxBarCodeView Name="Code" Width="200" Height="60" BarType="bcCode128" Expression="Labels.&quot;serial&quot;"/>
  <TfrxBarCodeView Name="Ean" Left="210" Width="100" Height="60" BarType="bcCodeEAN13" Expression="&lt;Labels.&quot;serial&quot;&gt;"/>
  <TfrxCheckBoxView Name="Box" Top="70" Width="16" Height="16" DataSetName="Labels" DataField="active"/>
  <TfrxPictureView Name="Logo" Left="40" Top="70" Width="40" Height="20" DataSetName="Labels" DataField="picture"/>
 </TfrxMasterData>
</TfrxReportPage></TfrxReport>)").toUtf8();
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(xml));
        QVERIFY(report.unsupported().isEmpty());
        ReportTable labels(QStringLiteral("Labels"), {QStringLiteral("serial"), QStringLiteral("active"), QStringLiteral("picture")});
        // First row: letters in the serial, active -1 and a picture. Second row: thirteen digits,
        // active 0 and no picture.
        labels.addRow({QStringLiteral("CAL-0042"), -1, picture});
        labels.addRow({QStringLiteral("4006381333931"), 0, QString()});
        report.setDataSources({&labels});
        QVERIFY(report.prepare());
        // Each row's band ends up on its own page, giving two pages.
        QCOMPARE(report.prepared().pageCount(), 2);
        // Returns the nth item of a kind on a page, counting from zero. If none matches it returns
        // the first item of page 0, so the check that follows fails rather than reading past the
        // list.
        auto item = [&](int page, PreparedItem::Kind kind, int nth) -> const PreparedItem & {
            for (const PreparedItem &i : report.prepared().pages[size_t(page)].items)
                if (i.kind == kind && nth-- == 0)
                    return i;
            return report.prepared().pages[0].items.front();
        };
        QCOMPARE(item(0, PreparedItem::Barcode, 0).text, QStringLiteral("CAL-0042"));
        QVERIFY(!item(0, PreparedItem::Barcode, 0).barcode->bars.isEmpty());
        QVERIFY(!item(0, PreparedItem::Barcode, 1).barcode->error.isEmpty());   // letters are no EAN-13
        // The thirteen-digit serial encodes as EAN-13 without error.
        QVERIFY(item(1, PreparedItem::Barcode, 1).barcode->error.isEmpty());
        // -1 checks the box, 0 leaves it clear.
        QVERIFY(item(0, PreparedItem::CheckBox, 0).checked);
        QVERIFY(!item(1, PreparedItem::CheckBox, 0).checked);
        QCOMPARE(item(0, PreparedItem::Picture, 0).image.size(), QSize(40, 20));
        // An empty picture path gives a null image, not a failed prepare.
        QVERIFY(item(1, PreparedItem::Picture, 0).image.isNull());
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        QVERIFY(report.exportPdf(pdf));
        // The text extracted from the PDF must contain the first row's serial.
        QVERIFY(pdfLines(pdf).join(QLatin1Char(' ')).contains(QStringLiteral("CAL-0042")));
    }

private:
    static void testfiles_write(const QString &path, const QByteArray &bytes)
    {
        // Writes the bytes, truncating any earlier file. The file closes when f goes out of scope,
        // so the bytes are on disk before the caller loads them.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// QTEST_MAIN creates the application the preview window needs and runs each slot, every _data slot
// feeding the test of the same name.
QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
