// Forms templates drawn in the Windows designer hold and the engine draws: pictures stored in the template, data
// headers and footers, check boxes over a comparison, subreports, text with tags, turned text. Each template is
// small and made here; pages are checked as the PDF's text layer and as pixels of the page rendered by pdftoppm.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/ReportBandEvaluator.h"
#include "platform/report/ReportDesignCanvas.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportStoredPicture.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

namespace {

constexpr int Dpi = 192;                  // pages are rendered at twice the template's 96 dpi
// Turns template pixels into pixels of the rendered PNG: 192 / 96 = 2.0, so a template point at
// (100, 50) becomes pixel (200, 100).
constexpr double Scale = Dpi / 96.0;
// 960 / 25.4 ≈ 37.8 template pixels; object Left and Top count from inside this margin, so a
// position on the page is Margin plus the object's offset.
constexpr double Margin = 10 * 96 / 25.4;   // the pages' 10 mm margins in template pixels

// Prepares an expression for a double-quoted XML attribute. For example, <Gages."status"> = 'S'
// goes into the template as &lt;Gages.&quot;status&quot;&gt; = 'S', and the loader reads it back
// unchanged.
QString attrText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1String("\""), QLatin1String("&quot;"));
}

// A template of report pages: each entry is a page's bands (its attributes after a '|' when given).
QByteArray report(const QStringList &pages)
{
    // Each template starts with the XML declaration and a TfrxReport root that has a version
    // attribute; pages are appended in order and the root is closed at the end.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9\">\n");
    // Pages are numbered from 1 as Page1, Page2, …, which are the names a subreport's Page
    // attribute refers to.
    int n = 0;
    for (const QString &page : pages) {
        // Only the first '|' splits an entry. For example, "TitleBeforeHeader=\"False\"|<bands>"
        // puts the attribute on the page element and the rest inside it; an entry with no bar is
        // all bands.
        const qsizetype bar = page.indexOf(QLatin1Char('|'));
        const QString attributes = bar < 0 ? QString() : page.left(bar);
        // Every page is A4 (210 × 297 mm) with 10 mm margins on all sides, which is what Margin
        // and the pixel probes in the tests assume.
        xml += QStringLiteral("<TfrxReportPage Name=\"Page%1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
                              "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" %2>\n%3\n</TfrxReportPage>\n")
                   .arg(++n).arg(attributes, bar < 0 ? page : page.mid(bar + 1));
    }
    // The finished document is returned as UTF-8 bytes, ready for loadFromData.
    return (xml + QStringLiteral("</TfrxReport>\n")).toUtf8();
}

// Builds one band element; `objects` becomes its content and `extra` is pasted into the opening
// tag as raw attribute text. The width is fixed at 718, the printable width: 190 mm at 96 dpi ≈
// 718.1 pixels.
QString band(const QString &element, const QString &name, double top, double height, const QString &objects,
             const QString &extra = {})
{
    // The element name fills both %1 tags (opening and closing). The name, top and height fill %2
    // to %4, then the extra attributes and the objects fill %5 and %6.
    return QStringLiteral("<%1 Name=\"%2\" Top=\"%3\" Height=\"%4\" Width=\"718\" %5>%6</%1>\n")
        .arg(element, name).arg(top).arg(height).arg(extra, objects);
}

// Produces a data reference such as [Gages."serial"], which a memo expands to the current row's
// value when the report is prepared.
QString field(const QString &dataSet, const QString &name)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, name);
}

// Encodes the image in the given format into memory and returns the bytes; stored_picture_hex then
// wraps them as a template's stored picture.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1x1 GIF of one red pixel (Qt writes no GIF).
QByteArray redGif()
{
    // initTestCase checks that these bytes load with Qt's GIF reader, so a failure in the GIF row
    // points at the engine rather than at a missing plugin.
    return QByteArray::fromHex("474946383961010001008000" "00ff0000000000" "2c00000000010001000002024401003b");
}

// A 40 × 20 picture in one colour. It is stretched into an 80 × 40 object with KeepAspectRatio
// off, so the object's centre pixel has the picture's colour.
QImage solid(const QColor &color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Compares each channel separately. For example, (10, 0, 245) is near (0, 0, 255) because the
// differences 10, 0 and 10 are all at most 40. The default tolerance absorbs JPEG and
// anti-aliasing noise; a tolerance of 0 demands an exact match.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The dark pixels of a region given in template pixels on the page: their bounding box (template pixels, relative
// to the region) and count.
struct Ink
{
    // In template pixels, relative to the region's top-left corner; it stays empty when no ink is
    // found.
    QRectF box;
    // Counts rendered pixels, not template pixels, so one template pixel square holds Scale² = 4
    // of them.
    int count = 0;
};

// By default a pixel is ink when its lightness is at most 128; a predicate can be passed instead,
// for example to count only red pixels.
Ink inkIn(const QImage &page, const QRectF &region, const std::function<bool(QColor)> &isInk = {})
{
    // Converts the region to rendered pixels, rounds it outward to whole pixels and clips it to
    // the page, so a region reaching past the page edge reads no pixel outside the image.
    const QRect pixels = QRectF(region.topLeft() * Scale, region.size() * Scale).toAlignedRect().intersected(page.rect());
    Ink ink;
    // These are sentinel values. They are read only when at least one ink pixel was found, because
    // the box is set only when count is non-zero.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Pixels that are not ink are skipped; with the default test, a pixel of lightness 129
            // or more is background.
            if (isInk ? !isInk(c) : c.lightness() > 128)
                continue;
            ++ink.count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Maps back to template pixels with right + 1 and bottom + 1, so a box covers whole pixels.
    // For example, ink in columns 80 to 89 spans x 40 to 45 before the region's left is
    // subtracted.
    if (ink.count)
        ink.box = QRectF(QPointF(left, top) / Scale - region.topLeft(), QPointF(right + 1, bottom + 1) / Scale - region.topLeft());
    return ink;
}

}  // namespace

// Each test builds a small template in memory and prepares it against ReportTable data. It then
// checks the prepared items, the CSV or text rows, the PDF's text, or pixels of the rendered first
// page.
class TestReportForms : public QObject
{
    Q_OBJECT

private:
    // Holds every PDF and PNG the tests write. File names include the test and its data tag, so
    // the rows of one test do not overwrite each other.
    QTemporaryDir dir;

    // The report's PDF, and its first page as a picture.
    QImage render(Report &report, const QString &name, QString *pdfPath = nullptr)
    {
        // The PDF goes in the temporary directory under the caller's name; render returns an empty
        // image when the export fails.
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        if (!report.exportPdf(pdf))
            return {};
        // With -singlefile, pdftoppm writes base + ".png" with no page-number suffix, which is the
        // path read below.
        const QString base = dir.filePath(name);
        // Renders only page 1 at Dpi. execute blocks until the tool exits and its exit code is not
        // checked, so a failed render shows up as a null image.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(Dpi),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
        // The PDF path is handed back only after a successful export, so callers can read the
        // PDF's text from it.
        if (pdfPath)
            *pdfPath = pdf;
        return QImage(base + QStringLiteral(".png"));
    }
    // Splits the prepared report's CSV into lines and drops empty ones; tests compare these lines
    // or count the ones with a given prefix.
    static QStringList csvLines(const Report &report)
    {
        return QString::fromUtf8(report_csv(report.prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        // Every test writes into dir, so nothing can run without it.
        QVERIFY(dir.isValid());
        // The GIF row of storedPicturesAreDrawn depends on a GIF reader being present.
        QVERIFY2(!QImage::fromData(redGif(), "GIF").isNull(), "no GIF reader");
    }

    void storedPicturesAreDrawn_data()
    {
        // The hexadecimal PropData text, produced by stored_picture_hex from a picture class name,
        // the encoded bytes and a flag; the rows tagged "size in front" pass true.
        QTest::addColumn<QString>("propData");
        QTest::addColumn<QColor>("color");        // invalid: not drawn
        // The list unsupported() gives right after loading; an empty list means the picture is
        // expected to be drawn.
        QTest::addColumn<QStringList>("listed");
        const QImage blue = solid(QColor(0, 0, 255));
        QTest::newRow("bitmap, size in front") << stored_picture_hex(QStringLiteral("TBitmap"), encoded(blue, "BMP"), true)
                                               << QColor(0, 0, 255) << QStringList();
        QTest::newRow("JPEG, size in front") << stored_picture_hex(QStringLiteral("TJPEGImage"), encoded(blue, "JPEG"), true)
                                             << QColor(0, 0, 255) << QStringList();
        QTest::newRow("PNG") << stored_picture_hex(QStringLiteral("TPngImage"), encoded(solid(Qt::green), "PNG"), false)
                             << QColor(Qt::green) << QStringList();
        QTest::newRow("PNG of another maker") << stored_picture_hex(QStringLiteral("TdxPNGGraphic"), encoded(blue, "PNG"), false)
                                              << QColor(0, 0, 255) << QStringList();
        QTest::newRow("GIF") << stored_picture_hex(QStringLiteral("TGIFImage"), redGif(), false) << QColor(Qt::red) << QStringList();
        // The class is one the engine names but does not draw, so the listing includes the class
        // name and the object's centre stays white.
        QTest::newRow("metafile") << stored_picture_hex(QStringLiteral("TMetafile"), QByteArray(" EMF\x01\x00\x00\x00", 8).repeated(20), true)
                                  << QColor() << QStringList{QStringLiteral("Logo: picture TMetafile (not shown)")};
        // Keeps only the first 30 bytes of the BMP, so the class is known but the picture cannot
        // be decoded; it is listed under TBitmap.
        QTest::newRow("bitmap cut short") << stored_picture_hex(QStringLiteral("TBitmap"), encoded(blue, "BMP").left(30), true)
                                          << QColor() << QStringList{QStringLiteral("Logo: picture TBitmap (not shown)")};
        // "zz" is not hexadecimal, so no class name can be read and the listing says only
        // "picture".
        QTest::newRow("not hexadecimal") << QStringLiteral("zz0954506E67") << QColor()
                                         << QStringList{QStringLiteral("Logo: picture (not shown)")};
        // As the tag says, the stored data claims more than it holds. As with the non-hexadecimal
        // row, no class name reaches the listing.
        QTest::newRow("length beyond the data") << QStringLiteral("0444617461") + QStringLiteral("0AFFFFFF7F0354") << QColor()
                                                << QStringList{QStringLiteral("Logo: picture (not shown)")};
    }
    void storedPicturesAreDrawn()
    {
        QFETCH(QString, propData);
        QFETCH(QColor, color);
        QFETCH(QStringList, listed);
        // Places the picture at Left 100, Top 10, 80 × 40 on the title band, so its centre is at
        // (140, 30) inside the margins.
        const QString logo = QStringLiteral("<TfrxPictureView Name=\"Logo\" Left=\"100\" Top=\"10\" Width=\"80\" Height=\"40\" "
                                            "KeepAspectRatio=\"False\" Picture.PropData=\"%1\"/>").arg(propData);
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 60, logo)})));
        // The listing is checked right after load, before prepare, because unsupported() reports
        // what the loader found.
        QCOMPARE(r.unsupported(), listed);
        QVERIFY(r.prepare());
        // The data tag, with spaces made dashes, names the output files, so each row keeps its own
        // PDF and PNG.
        const QImage page = render(r, QStringLiteral("picture-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(!page.isNull());
        // Worked example: (37.8 + 140, 37.8 + 30) × 2 ≈ (355.6, 135.6), which toPoint rounds to
        // pixel (356, 136).
        const QPointF centre = QPointF(Margin + 140, Margin + 30) * Scale;
        const QColor shown = page.pixelColor(centre.toPoint());
        // A valid colour must match within the default tolerance; an invalid one means nothing was
        // drawn, so the pixel must be exactly white.
        if (color.isValid())
            QVERIFY2(near(shown, color), qPrintable(shown.name()));
        else
            QVERIFY2(near(shown, Qt::white, 0), qPrintable(shown.name()));
    }

    void pageBackgroundPictureFillsThePage()
    {
        // A yellow PNG stored as the page's background picture.
        const QString picture = stored_picture_hex(QStringLiteral("TPngImage"), encoded(solid(QColor(255, 220, 0)), "PNG"), false);
        Report r;
        // The PropData attribute sits before the '|', so report() puts it on the page element
        // rather than inside a band.
        QVERIFY(r.reportTemplate().loadFromData(report({QStringLiteral("BackPicture.PropData=\"%1\"|").arg(picture)
                                                        + band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 30,
                                                               memo(QStringLiteral("Title"), 0, 300, QStringLiteral("Certificate")))})));
        // A background picture must load without being listed.
        QVERIFY(r.unsupported().isEmpty());
        QVERIFY(r.prepare());
        // The template page is 793.7 × 1122.5 pixels (210 × 297 mm at 96 dpi), so the probes at
        // (5, 5) and (790, 1110) fall in the margins near opposite corners.
        const QImage page = render(r, QStringLiteral("background"));
        // Inside the margins and below every object, and in the margin: the picture.
        for (const QPointF at : {QPointF(400, 600), QPointF(5, 5), QPointF(790, 1110)})
            QVERIFY2(near(page.pixelColor((at * Scale).toPoint()), QColor(255, 220, 0)), qPrintable(page.pixelColor((at * Scale).toPoint()).name()));
        // The title's text is still in the PDF's text layer, so the background was drawn under it,
        // not in its place.
        QVERIFY(pdfLines(dir.filePath(QStringLiteral("background.pdf"))).contains(QStringLiteral("Certificate")));
    }

    // A header prints above the first row of its data band and, when it says so, at the top of each page the rows
    // run on to; the footer prints once after the last row. A detail band's header and footer frame its rows.
    void dataHeadersAndFootersFrameTheirRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<int>("pages");
        // Three rows fit under the headers on a single page.
        QTest::newRow("one page") << 3 << false << 1;
        // 120 bands of 20 pixels are more than two printable heights of 1046.9 pixels each (277
        // mm) can hold, so the test expects three pages.
        QTest::newRow("three pages, header once") << 120 << false << 3;
        QTest::newRow("three pages, header on each") << 120 << true << 3;
    }
    void dataHeadersAndFootersFrameTheirRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, reprint);
        QFETCH(int, pages);
        // The bands are a page header, a column header (with ReprintOnNewPage only when reprint is
        // set), a master data band bound to Gages, and a footer whose [Line#] gives the row count.
        const QString bands = band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 0, 20, memo(QStringLiteral("PH1"), 0, 300, QStringLiteral("Register")))
                              + band(QStringLiteral("TfrxHeader"), QStringLiteral("Header1"), 30, 20,
                                     memo(QStringLiteral("C1"), 0, 100, QStringLiteral("Serial")) + memo(QStringLiteral("C2"), 100, 100, QStringLiteral("Due")),
                                     reprint ? QStringLiteral("ReprintOnNewPage=\"True\"") : QString())
                              + band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 60, 20,
                                     memo(QStringLiteral("M1"), 0, 100, field(QStringLiteral("Gages"), QStringLiteral("serial")))
                                         + memo(QStringLiteral("M2"), 100, 100, field(QStringLiteral("Gages"), QStringLiteral("due"))),
                                     QStringLiteral("DataSetName=\"Gages\""))
                              + band(QStringLiteral("TfrxFooter"), QStringLiteral("Footer1"), 90, 20,
                                     memo(QStringLiteral("F1"), 0, 300, QStringLiteral("Rows: [Line#]")));
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({bands})));
        QCOMPARE(r.unsupported(), QStringList());
        // The column names must match the field references in the master band's memos.
        ReportTable gages(QStringLiteral("Gages"), {QStringLiteral("serial"), QStringLiteral("due")});
        // Serials are zero-padded to three digits (G-001 … G-120), so every data line starts with
        // "G-" and can be counted in the CSV.
        for (int i = 0; i < rows; ++i)
            gages.addRow({QStringLiteral("G-%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("2027-01-01")});
        r.setDataSources({&gages});
        QVERIFY(r.prepare());
        // The page count comes from the data row, so a wrong page break fails here before any line
        // is compared.
        QCOMPARE(r.prepared().pageCount(), pages);
        // report_text_rows gives each row's cells; joining them with ';' turns the header row into
        // this string.
        const QString captions = QStringLiteral("Serial;Due");
        for (int p = 0; p < pages; ++p) {
            QStringList lines;
            // The page number and page count are passed so fields such as [Page#] resolve as they
            // would when printed.
            for (const QStringList &row : report_text_rows(r.prepared().pages[size_t(p)], p + 1, pages))
                lines.append(row.join(QLatin1Char(';')));
            QCOMPARE(lines.first(), QStringLiteral("Register"));
            // The caption row appears once on the first page, and on later pages only when the
            // header reprints; it never appears twice on one page.
            QCOMPARE(lines.count(captions), p == 0 || reprint ? 1 : 0);
            if (p == 0 || reprint)
                QCOMPARE(lines.at(1), captions);   // right under the page header, above the page's rows
            // [Line#] in the footer becomes the row total, for example "Rows: 120", and only the
            // last page carries it.
            QCOMPARE(lines.count(QStringLiteral("Rows: %1").arg(rows)), p == pages - 1 ? 1 : 0);
            if (p == pages - 1)
                QCOMPARE(lines.last(), QStringLiteral("Rows: %1").arg(rows));   // after the last row
        }
        // Counting "G-" lines across the whole CSV catches rows that are lost or doubled at a page
        // break.
        int printed = 0;
        for (const QString &line : csvLines(r))
            printed += line.startsWith(QLatin1String("G-")) ? 1 : 0;
        QCOMPARE(printed, rows);

        // As printed: the captions above the first row in the PDF's text.
        QString pdf;
        // Only the PDF path is used here; the rendered image is ignored.
        render(r, QStringLiteral("header-") + QString::number(rows) + (reprint ? "r" : ""), &pdf);
        const QStringList text = pdfLines(pdf);
        // The PDF's text layer joins a row's words with spaces. The caption line must exist and
        // come before the first data row.
        QVERIFY2(text.indexOf(QStringLiteral("Serial Due")) >= 0
                     && text.indexOf(QStringLiteral("Serial Due")) < text.indexOf(QStringLiteral("G-001 2027-01-01")),
                 qPrintable(text.join('|')));
    }

    void detailHeaderAndFooterFrameEachMastersRows()
    {
        // The band order is master, its header, detail, detail footer, then master footer; the
        // expected CSV shows which data band each header and footer attaches to.
        const QString bands = band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 0, 20,
                                   memo(QStringLiteral("A"), 0, 200, QStringLiteral("Calibration [Headers.\"id\"]")), QStringLiteral("DataSetName=\"Headers\""))
                              + band(QStringLiteral("TfrxHeader"), QStringLiteral("Header2"), 30, 20, memo(QStringLiteral("H"), 20, 200, QStringLiteral("Test point")))
                              + band(QStringLiteral("TfrxDetailData"), QStringLiteral("D"), 60, 20,
                                     memo(QStringLiteral("B"), 20, 200, field(QStringLiteral("Points"), QStringLiteral("point"))), QStringLiteral("DataSetName=\"Points\""))
                              + band(QStringLiteral("TfrxFooter"), QStringLiteral("Footer2"), 90, 20, memo(QStringLiteral("F"), 20, 200, QStringLiteral("[Line#] points")))
                              + band(QStringLiteral("TfrxFooter"), QStringLiteral("Footer1"), 120, 20, memo(QStringLiteral("G"), 0, 200, QStringLiteral("[Line#] calibrations")));
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({bands})));
        QCOMPARE(r.unsupported(), QStringList());
        ReportTable headers(QStringLiteral("Headers"), {QStringLiteral("id")});
        // Ids are stored as integers; the memo prints them as "Calibration 1" and "Calibration 2".
        headers.addRow({1});
        headers.addRow({2});
        ReportTable points(QStringLiteral("Points"), {QStringLiteral("point")});
        points.addRow({QStringLiteral("0 mm")});
        points.addRow({QStringLiteral("25 mm")});
        r.setDataSources({&headers, &points});
        QVERIFY(r.prepare());
        // For each master row: its line, the detail header, both points, and the detail footer
        // with [Line#] = 2. The master footer comes once at the end, counting 2 calibrations.
        QCOMPARE(csvLines(r), (QStringList{"Calibration 1", "Test point", "0 mm", "25 mm", "2 points", "Calibration 2", "Test point",
                                           "0 mm", "25 mm", "2 points", "2 calibrations"}));
    }

    // A check box over a comparison is crossed on the rows where it holds; one over an expression the engine cannot
    // evaluate is listed when the file loads and stays empty.
    void checkBoxesFollowTheirExpression_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QStringList>("listed");
        // Rows are S, X and null status, so only the first row's status equals 'S'.
        const QList<bool> sOnly = {true, false, false};
        QTest::newRow("field equals text") << "<Gages.\"status\"> = 'S'" << sOnly << QStringList();
        QTest::newRow("in delimiters, no brackets") << "[Gages.\"status\"='S']" << sOnly << QStringList();
        QTest::newRow("not equal") << "<Gages.\"status\"> <> 'S'" << QList<bool>{false, true, true} << QStringList();
        // Comparison is case-sensitive: 's' matches none of S, X or null.
        QTest::newRow("case counts") << "<Gages.\"status\"> = 's'" << QList<bool>{false, false, false} << QStringList();
        // uses is 3, 12 and null, so only 12 ≥ 10 holds, on the second row.
        QTest::newRow("number") << "<Gages.\"uses\"> >= 10" << QList<bool>{false, true, false} << QStringList();
        QTest::newRow("constant first") << "'X' = <Gages.\"status\">" << QList<bool>{false, true, false} << QStringList();
        // active is true, false and -1; -1 counts as checked, so the result is {true, false,
        // true}.
        QTest::newRow("field alone") << "<Gages.\"active\">" << QList<bool>{true, false, true} << QStringList();
        // A function call cannot be evaluated: the load listing names the box and repeats the
        // expression as written, and no row is checked.
        QTest::newRow("a function") << "Copy(<Gages.\"status\">, 1, 1) = 'S'" << QList<bool>{false, false, false}
                                    << QStringList{"Box: expression Copy(<Gages.\"status\">, 1, 1) = 'S'"};
        // Two comparisons joined by "or" are listed in the same way as a function and stay
        // unchecked.
        QTest::newRow("two comparisons") << "(<Gages.\"status\"> = 'S') or (<Gages.\"uses\"> > 1)" << QList<bool>{false, false, false}
                                         << QStringList{"Box: expression (<Gages.\"status\"> = 'S') or (<Gages.\"uses\"> > 1)"};
    }
    void checkBoxesFollowTheirExpression()
    {
        QFETCH(QString, expression);
        QFETCH(QList<bool>, checked);
        QFETCH(QStringList, listed);
        // The box sits at Left 200 and is 16 × 16 with a cross style; the expression is escaped by
        // attrText before it goes into the attribute.
        const QString box = QStringLiteral("<TfrxCheckBoxView Name=\"Box\" Left=\"200\" Width=\"16\" Height=\"16\" CheckStyle=\"csCross\" "
                                           "Expression=\"%1\"/>").arg(attrText(expression));
        Report r;
        // Each row prints the status memo and the box side by side in a 20-pixel master band.
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 0, 20,
                                                             memo(QStringLiteral("S"), 0, 100, field(QStringLiteral("Gages"), QStringLiteral("status"))) + box,
                                                             QStringLiteral("DataSetName=\"Gages\""))})));
        QCOMPARE(r.unsupported(), listed);
        ReportTable gages(QStringLiteral("Gages"), {QStringLiteral("status"), QStringLiteral("uses"), QStringLiteral("active")});
        // The three rows are shared by every data row above; the third has null status and uses,
        // and active = -1.
        gages.addRow({QStringLiteral("S"), 3, true});
        gages.addRow({QStringLiteral("X"), 12, false});
        gages.addRow({QVariant(), QVariant(), -1});
        r.setDataSources({&gages});
        QVERIFY(r.prepare());
        // Check boxes are collected in page order, which matches the row order because there is
        // one box per row.
        QList<bool> shown;
        for (const PreparedItem &item : r.prepared().pages[0].items)
            if (item.kind == PreparedItem::CheckBox)
                shown.append(item.checked);
        QCOMPARE(shown, checked);
        // As printed: a cross inside the box only where it is checked.
        const QImage page = render(r, QStringLiteral("checkbox-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        // Probes a 6 × 6 square inside each box, away from its frame. For example, row 2 reads y
        // from Margin + 45 to Margin + 51, so ink there can only come from the cross.
        for (int row = 0; row < checked.size(); ++row) {
            const QRectF inside(Margin + 200 + 5, Margin + row * 20 + 5, 6, 6);
            QCOMPARE(inkIn(page, inside).count > 0, checked[row]);
        }
    }

    // A subreport prints its page's bands in its object's place (from its left edge and top on the band that holds
    // it, on to further pages as needed), and its page is not printed again on its own.
    void subreportPrintsInItsPlace_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("pages");
        // Three points fit under the title on one page.
        QTest::newRow("a few points") << 3 << 1;
        // Sixty 20-pixel rows are more than the first page can hold below the title, so the test
        // expects two pages.
        QTest::newRow("points over two pages") << 60 << 2;
    }
    void subreportPrintsInItsPlace()
    {
        QFETCH(int, points);
        QFETCH(int, pages);
        // TitleBeforeHeader="False" prints the page header above the title, which is why every
        // page's first row must read "Certificate".
        const QString host = QStringLiteral("TitleBeforeHeader=\"False\"|")
                             + band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 0, 20, memo(QStringLiteral("PH1"), 0, 300, QStringLiteral("Certificate")))
                             + band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 30, 60,
                                    memo(QStringLiteral("T1"), 0, 200, QStringLiteral("Gage TW-1"))
                                        + QStringLiteral("<TfrxSubreport Name=\"Points\" Left=\"300\" Top=\"20\" Width=\"300\" Height=\"30\" Page=\"Page2\"/>"))
                             + band(QStringLiteral("TfrxReportSummary"), QStringLiteral("S"), 100, 20, memo(QStringLiteral("S1"), 0, 200, QStringLiteral("Signed")));
        // The subreport's page holds a caption header and a master band bound to Points; it has no
        // page header of its own.
        const QString sub = band(QStringLiteral("TfrxHeader"), QStringLiteral("Header1"), 0, 20, memo(QStringLiteral("C"), 0, 200, QStringLiteral("Point")))
                            + band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 30, 20,
                                   memo(QStringLiteral("P"), 0, 200, field(QStringLiteral("Points"), QStringLiteral("point"))),
                                   QStringLiteral("DataSetName=\"Points\""));
        Report r;
        // Page2 appears only as the subreport's content.
        QVERIFY(r.reportTemplate().loadFromData(report({host, sub})));
        QCOMPARE(r.unsupported(), QStringList());
        ReportTable table(QStringLiteral("Points"), {QStringLiteral("point")});
        for (int i = 0; i < points; ++i)
            table.addRow({QStringLiteral("%1 mm").arg(i * 5)});
        r.setDataSources({&table});
        QVERIFY(r.prepare());
        QCOMPARE(r.prepared().pageCount(), pages);
        const PreparedReport &prepared = r.prepared();
        // Searches the pages in order for the first item whose text, as on page 1 of 1, equals
        // `text`, and reports its page index. The returned pointer points into r's prepared
        // report.
        auto find = [&prepared](const QString &text, int *page) -> const PreparedItem * {
            for (size_t p = 0; p < prepared.pages.size(); ++p)
                for (const PreparedItem &item : prepared.pages[p].items)
                    if (item.textOn(1, 1) == text) {
                        *page = int(p);
                        return &item;
                    }
            return nullptr;
        };
        // Starting at -1 makes a page that was never set fail the comparisons below.
        int page = -1, titlePage = -1, lastPage = -1, summaryPage = -1;
        const PreparedItem *title = find(QStringLiteral("Gage TW-1"), &titlePage);
        const PreparedItem *caption = find(QStringLiteral("Point"), &page);
        QVERIFY(title && caption);
        QCOMPARE(page, 0);
        // The caption's Left and Top are 0 within the subreport, so it lands exactly at the
        // subreport's offset (300, 20) from the title band's memo, whose Left and Top are also 0.
        QCOMPARE(caption->rect.left(), title->rect.left() + 300);
        QCOMPARE(caption->rect.top(), title->rect.top() + 20);
        // The last point is (points − 1) × 5 mm, for example "295 mm" for 60 points.
        const PreparedItem *last = find(QStringLiteral("%1 mm").arg((points - 1) * 5), &lastPage);
        QVERIFY(last);
        QCOMPARE(lastPage, pages - 1);
        QCOMPARE(last->rect.left(), title->rect.left() + 300);
        // What follows the band goes below the subreport's end.
        const PreparedItem *summary = find(QStringLiteral("Signed"), &summaryPage);
        QVERIFY(summary);
        QCOMPARE(summaryPage, pages - 1);
        // The summary must start at or below the last subreport row.
        QVERIFY(summary->rect.top() >= last->rect.bottom());
        // Every page starts with the host page's header; no row is lost.
        for (int p = 0; p < pages; ++p)
            QCOMPARE(report_text_rows(prepared.pages[size_t(p)], p + 1, pages).first().first(), QStringLiteral("Certificate"));
        // Only point rows end in " mm"; the caption "Point" does not. So the count equals the
        // number of points exactly when each row is printed once.
        int printed = 0;
        for (const QString &line : csvLines(r))
            printed += line.endsWith(QLatin1String(" mm")) ? 1 : 0;
        QCOMPARE(printed, points);
    }

    // Where the bands do not allow it, the subreport is listed and its page is left out of the print.
    void subreportThatCannotFlowIsListedAndLeftOut_data()
    {
        QTest::addColumn<QString>("hostBand");
        QTest::addColumn<QString>("subBands");
        QTest::addColumn<QStringList>("listed");
        // RowCount="1" with no data set prints "Sub text" once, a marker for whether Page2's bands
        // were printed.
        const QString rows = band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 30, 20, memo(QStringLiteral("P"), 0, 200, QStringLiteral("Sub text")),
                                  QStringLiteral("RowCount=\"1\""));
        // The subreport sits at the top of whichever band holds it and names Page2, unless a row
        // rewrites the name.
        const QString subreport = QStringLiteral("<TfrxSubreport Name=\"Sub\" Top=\"0\" Width=\"300\" Height=\"20\" Page=\"Page2\"/>");
        // A subreport in a page header cannot flow, so it is listed and its page is dropped.
        QTest::newRow("in a page header") << band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 0, 40, subreport) << rows
                                          << QStringList{QStringLiteral("Sub: subreport of page Page2 (not drawn)")};
        // The subreport's own page has a page header, so it cannot be printed inline and is
        // listed.
        QTest::newRow("a page header of its own")
            << band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 40, subreport)
            << band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH2"), 0, 20, memo(QStringLiteral("X"), 0, 200, QStringLiteral("Sub header"))) + rows
            << QStringList{QStringLiteral("Sub: subreport of page Page2 (not drawn)")};
        // Page9 does not exist, so the subreport is listed. Page2 is named by nothing and prints
        // as a page of its own.
        QTest::newRow("a page that is not there") << band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 40,
                                                          QString(subreport).replace(QLatin1String("Page2"), QLatin1String("Page9")))
                                                  << rows << QStringList{QStringLiteral("Sub: subreport of page Page9 (not drawn)")};
        // Naming its own page: listed, and the page prints.
        QTest::newRow("its own page") << band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 40,
                                              QString(subreport).replace(QLatin1String("Page2"), QLatin1String("Page1")))
                                      << rows << QStringList{QStringLiteral("Sub: subreport of page Page1 (not drawn)")};
    }
    void subreportThatCannotFlowIsListedAndLeftOut()
    {
        QFETCH(QString, hostBand);
        QFETCH(QString, subBands);
        QFETCH(QStringList, listed);
        Report r;
        // The first page is the host band plus a summary printing "Main"; the second page holds
        // the subreport bands.
        QVERIFY(r.reportTemplate().loadFromData(report({hostBand + band(QStringLiteral("TfrxReportSummary"), QStringLiteral("S"), 100, 20,
                                                                         memo(QStringLiteral("S1"), 0, 200, QStringLiteral("Main"))),
                                                        subBands})));
        QCOMPARE(r.unsupported(), listed);
        QVERIFY(r.prepare());
        const QStringList lines = csvLines(r);
        // The host page always prints, whatever happens to the subreport.
        QVERIFY2(lines.contains(QStringLiteral("Main")), qPrintable(lines.join('|')));
        // The page a listed subreport names is left out; any other page prints.
        const bool namesPage2 = listed.first().contains(QLatin1String("Page2"));
        QCOMPARE(lines.contains(QStringLiteral("Sub text")), !namesPage2);
        QCOMPARE(r.prepared().pageCount(), namesPage2 ? 1 : 2);
    }

    // Text with tags: the tags of the template's text are drawn, not printed; a value from the data with tags in
    // it is printed as it is.
    void textWithTagsIsDrawnRich()
    {
        // Mixes bold, a coloured font, a data field, a subscript and italic with [Page#] in one
        // memo.
        const QString rich = QStringLiteral("<b>Bold</b> and <font color=\"#FF0000\">red</font> [Gages.\"description\"] "
                                            "x<sub>2</sub> <i>page [Page#]</i>");
        // Besides the rich memo, two memos at 20-pixel Arial hold the same text "WWWW", the second
        // wrapped in an escaped <b>, so their ink can be compared.
        const QString objects = memo(QStringLiteral("Rich"), 0, 700, rich, QStringLiteral("AllowHTMLTags=\"True\""))
                                + QStringLiteral("<TfrxMemoView Name=\"Plain\" Top=\"40\" Width=\"200\" Height=\"30\" Font.Name=\"Arial\" "
                                                 "Font.Height=\"-20\" AllowHTMLTags=\"True\" Memo.UTF8W=\"WWWW\"/>"
                                                 "<TfrxMemoView Name=\"Bold\" Left=\"300\" Top=\"40\" Width=\"200\" Height=\"30\" Font.Name=\"Arial\" "
                                                 "Font.Height=\"-20\" AllowHTMLTags=\"True\" Memo.UTF8W=\"&lt;b&gt;WWWW&lt;/b&gt;\"/>");
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 0, 80, objects,
                                                             QStringLiteral("DataSetName=\"Gages\""))})));
        QCOMPARE(r.unsupported(), QStringList());
        ReportTable gages(QStringLiteral("Gages"), {QStringLiteral("description")});
        // The data value carries tags and an ampersand; it must print literally even though the
        // memo allows tags.
        gages.addRow({QStringLiteral("<b>Bold</b> & co")});
        r.setDataSources({&gages});
        QVERIFY(r.prepare());
        // The template's tags are dropped, x<sub>2</sub> reads as "x2" and [Page#] becomes 1,
        // while the data value keeps its tags.
        QCOMPARE(csvLines(r).first(), QStringLiteral("Bold and red <b>Bold</b> & co x2 page 1"));
        QString pdf;
        const QImage page = render(r, QStringLiteral("rich"), &pdf);
        const QStringList text = pdfLines(pdf);
        QVERIFY2(text.join('|').contains(QStringLiteral("Bold and red <b>Bold</b> & co")), qPrintable(text.join('|')));
        // No markup from the template, such as the font tag, reaches the PDF's text layer.
        QVERIFY2(!text.join('|').contains(QStringLiteral("<font")), qPrintable(text.join('|')));
        // The coloured word is red; the rest is dark.
        const auto red = [](QColor c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; };
        // The first 20 pixels of the memo's line must contain red ink from the coloured word.
        QVERIFY(inkIn(page, QRectF(Margin, Margin, 700, 20), red).count > 0);
        // A bold word takes more ink than the same word plain.
        const int plain = inkIn(page, QRectF(Margin, Margin + 40, 200, 30)).count, bold = inkIn(page, QRectF(Margin + 300, Margin + 40, 200, 30)).count;
        QVERIFY2(plain > 0 && bold > plain, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(bold)));
    }

    // Turned text runs along its box: a quarter turn lays it along the box's height (counter-clockwise: from the
    // bottom up along the left edge; clockwise: from the top down along the right edge), a half turn upside down.
    void turnedTextRunsAlongItsBox_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("tall");   // the ink taller than wide
        QTest::addColumn<bool>("right");  // the ink in the right half of the box, else the left
        QTest::addColumn<bool>("lower");  // in the lower half, else the upper
        // Unrotated text sits at the top left of its 300 × 40 box.
        QTest::newRow("0") << 0 << QSizeF(300, 40) << false << false << false;
        // For quarter turns the box is 40 × 300, so the word's length runs along the height.
        QTest::newRow("90") << 90 << QSizeF(40, 300) << true << false << true;
        // Upside down, the text ends up at the right and in the lower half of the same 300 × 40
        // box.
        QTest::newRow("180") << 180 << QSizeF(300, 40) << false << true << true;
        // A clockwise quarter turn puts the text at the right edge, starting from the top.
        QTest::newRow("270") << 270 << QSizeF(40, 300) << true << true << false;
    }
    void turnedTextRunsAlongItsBox()
    {
        QFETCH(int, rotation);
        QFETCH(QSizeF, size);
        QFETCH(bool, tall);
        QFETCH(bool, right);
        QFETCH(bool, lower);
        const QString text = QStringLiteral("Turned");
        // WordWrap="False" keeps the word on one line, so its whole length lies along the box.
        const QString object = QStringLiteral("<TfrxMemoView Name=\"Turned\" Left=\"100\" Top=\"0\" Width=\"%1\" Height=\"%2\" Font.Name=\"Arial\" "
                                              "Font.Height=\"-16\" WordWrap=\"False\" Rotation=\"%3\" Memo.UTF8W=\"%4\"/>")
                                   .arg(size.width()).arg(size.height()).arg(rotation).arg(text);
        Report r;
        // The title band is 320 pixels tall, so the 300-pixel boxes fit inside it.
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 320, object)})));
        QCOMPARE(r.unsupported(), QStringList());
        QVERIFY(r.prepare());
        // The memo is the only object, so it is the page's first item.
        const PreparedItem &item = r.prepared().pages[0].items.front();
        // Measured on the engine's own measuring device, so the length matches the one used in
        // layout.
        const double length = QFontMetricsF(item.font, &ReportBandEvaluator::measureDevice()).horizontalAdvance(text);
        // Below 120, which is under half of 300, so the ink lies wholly on one side of the box's
        // middle and the half tests below are decisive.
        QVERIFY2(length > 20 && length < 120, "the word must fit in half the box");
        const QImage page = render(r, QStringLiteral("turned-%1").arg(rotation));
        // The memo's box on the page: Left 100 and Top 0 inside the margins.
        const QRectF box(QPointF(Margin + 100, Margin), size);
        const Ink ink = inkIn(page, box);
        QVERIFY(ink.count > 0);
        QCOMPARE(ink.box.height() > ink.box.width(), tall);
        // The whole word shows: its length runs along the box.
        QVERIFY2((tall ? ink.box.height() : ink.box.width()) > length * 0.8, qPrintable(QStringLiteral("%1 of %2").arg(tall ? ink.box.height() : ink.box.width()).arg(length)));
        // The ink's centre, relative to the box, must fall in the half the data row expects.
        QCOMPARE(ink.box.center().x() > size.width() / 2, right);
        QCOMPARE(ink.box.center().y() > size.height() / 2, lower);
    }

    // A barcode prints across its box whatever its rotation: a turned one is listed.
    void turnedBarcodeIsListed()
    {
        // One barcode is turned 90 degrees and one is not; only the turned one may appear in the
        // listing.
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 120,
                                                             QStringLiteral("<TfrxBarCodeView Name=\"Code\" Width=\"60\" Height=\"100\" "
                                                                            "BarType=\"bcCode128\" Rotation=\"90\" Text=\"G-1\"/>"
                                                                            "<TfrxBarCodeView Name=\"Flat\" Left=\"100\" Width=\"100\" "
                                                                            "Height=\"60\" BarType=\"bcCode128\" Rotation=\"0\" Text=\"G-1\"/>"))})));
        QCOMPARE(r.unsupported(), QStringList{QStringLiteral("Code: rotation 90")});
    }

    // Turned and rich text keep their form in a prepared report saved and opened again.
    void turnedAndRichTextSurviveAPreparedFile()
    {
        // [Page#] inside bold and a memo turned 90 degrees: both must survive saving and loading.
        const QString objects = memo(QStringLiteral("Rich"), 0, 300, QStringLiteral("<b>Page [Page#]</b>"), QStringLiteral("AllowHTMLTags=\"True\""))
                                + memo(QStringLiteral("Turned"), 400, 40, QStringLiteral("Up"), QStringLiteral("Rotation=\"90\""));
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(report({band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 60, objects)})));
        QVERIFY(r.prepare());
        const QString tpr = dir.filePath(QStringLiteral("forms.tpr"));
        // Writes the prepared report as a file, to be read back by a fresh Report.
        QVERIFY(r.savePrepared(tpr));
        Report again;
        // The error text is printed if the prepared file cannot be read back.
        QVERIFY2(again.loadPrepared(tpr), qPrintable(again.errorString()));
        const auto &items = again.prepared().pages[0].items;
        // Exactly two items are read back, one per object.
        QCOMPARE(items.size(), size_t(2));
        // Asked for page 3 of 4, the loaded item gives the same markup as the original one.
        QCOMPARE(items[0].markupOn(3, 4), r.prepared().pages[0].items[0].markupOn(3, 4));
        // The bold tags remain, and the page number is filled in from the argument.
        QVERIFY(items[0].markupOn(3, 4).contains(QLatin1String("<b>Page 3</b>")));
        // The rotation is read back as it was saved.
        QCOMPARE(items[1].rotation, 90);
    }

    // A template with these forms, one object moved in the designer: the saved file differs from the one read in
    // that object's position only.
    void designerMoveChangesOnlyTheMovedObject()
    {
        // Reads the forms seed template from the source tree.
        QFile seed(QStringLiteral(TARNWICK_SOURCE_DIR "/tools/fuzz/template-seeds/forms.fr3"));
        QVERIFY(seed.open(QIODevice::ReadOnly));
        const QByteArray original = seed.readAll();
        Report r;
        QVERIFY(r.reportTemplate().loadFromData(original));
        // The designer edits the report loaded above; an empty path is passed.
        ReportDesigner designer(r, QString());
        // C is the object inside the data header.
        designer.canvas()->select({QStringLiteral("C")});   // in the data header
        // The expected document sets C's Top to 2 with Left unchanged, so the test relies on C
        // starting at Top 0 and this nudge moving it down 2 pixels.
        designer.canvas()->nudge(0, 2, false);
        // The expected file is the original, parsed, with only C's position rewritten.
        XmlDocument expected;
        QString error;
        QVERIFY(expected.parse(original, &error));
        // A depth-first walk with a stack reaches every element, whatever its depth.
        QList<XmlNode *> todo{expected.root()};
        while (!todo.isEmpty()) {
            XmlNode *node = todo.takeLast();
            if (node->attribute(QStringLiteral("Name")) == QLatin1String("C")) {   // a move writes its place
                // Writes Left back with its own value, or "0" when absent, because a move writes
                // both coordinates even when the template had left Left out.
                node->setAttribute(QStringLiteral("Left"), node->attribute(QStringLiteral("Left"), QStringLiteral("0")));
                node->setAttribute(QStringLiteral("Top"), QStringLiteral("2"));
            }
            // Children are pushed so the walk also reaches the objects inside bands and pages.
            todo.append(node->elements());
        }
        // The designer's saved bytes are compared with the expected document as written; an empty
        // result means the only change is C's position.
        const QString difference = firstDifference(designer.document()->data(), expected.write());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

// QTEST_MAIN supplies the application object and runs every private slot as a test.
QTEST_MAIN(TestReportForms)
#include "tst_report_forms.moc"
