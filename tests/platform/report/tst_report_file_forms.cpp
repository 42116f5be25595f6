// Templates in the forms the Windows designer writes them in: numbers with a decimal comma, bytes of a Windows code
// page in a file that declares UTF-8, a bare "&", fonts taken from the band or the page, and the older attributes
// of a text object's text. Each prints as the same template in the plain form, and a save keeps the file's form.
#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignProperties.h"
#include "platform/report/ReportExport.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>

using namespace reportfixture;

namespace {

using Attributes = std::map<QString, QString>;

QString attributeText(const Attributes &attributes)
{
    QString text;
    for (const auto &[name, value] : attributes)
        text += QStringLiteral(" %1=\"%2\"").arg(name, value);
    return text;
}

// One page with a title band holding the text object "Title"; each element's attributes as given.
QByteArray formTemplate(const Attributes &page, const Attributes &band, const Attributes &object,
                        const QString &declaration = QStringLiteral("utf-8"), const QString &rootExtra = {})
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" standalone=\"no\"?>\n"
                          "<TfrxReport Version=\"6.9\"%2>\n"
                          "  <TfrxReportPage Name=\"Page1\"%3>\n"
                          "    <TfrxReportTitle Name=\"ReportTitle1\"%4>\n"
                          "      <TfrxMemoView Name=\"Title\"%5/>\n"
                          "    </TfrxReportTitle>\n"
                          "  </TfrxReportPage>\n"
                          "</TfrxReport>\n")
        .arg(declaration, rootExtra, attributeText(page), attributeText(band), attributeText(object))
        .toUtf8();
}

// The numbers of a template as the designer writes them with a decimal point or a decimal comma.
struct Numbers
{
    Attributes page, band, object;
    explicit Numbers(QChar separator)
    {
        auto n = [separator](QString text) { return text.replace(QLatin1Char('.'), separator); };
        page = {{"PaperWidth", n("215.9")}, {"PaperHeight", n("279.4")}, {"LeftMargin", n("12.7")}, {"TopMargin", n("12.7")},
                {"RightMargin", n("12.7")}, {"BottomMargin", n("12.7")}};
        band = {{"Top", n("18.89765")}, {"Height", n("45.35433")}, {"Left", "0"}, {"Width", n("740.78788")}};
        object = {{"Left", n("18.89765")}, {"Top", n("3.77953")}, {"Width", n("302.3624")}, {"Height", n("18.89765")},
                  {"Frame.Typ", "15"}, {"Frame.Width", n("1.5")}, {"Font.Name", "Arial"}, {"Font.Height", "-13"},
                  {"Text", "Gage List"}};
    }
};

// The value of one number of the model, named "element/attribute".
double modelNumber(const ReportTemplate &t, const QString &which)
{
    const ReportPage &page = t.pages().first();
    const ReportBand &band = page.bands.first();
    const ReportObject &object = band.objects.first();
    const std::map<QString, double> values = {
        {"page/PaperWidth", page.paper.width()}, {"page/PaperHeight", page.paper.height()},
        {"page/LeftMargin", page.leftMargin},    {"page/TopMargin", page.topMargin},
        {"page/RightMargin", page.rightMargin},  {"page/BottomMargin", page.bottomMargin},
        {"band/Top", band.top},                  {"band/Height", band.height},
        {"object/Left", object.rect.left()},     {"object/Top", object.rect.top()},
        {"object/Width", object.rect.width()},   {"object/Height", object.rect.height()},
        {"object/Frame.Width", object.frame.width}};
    const auto found = values.find(which);
    return found == values.end() ? qQNaN() : found->second;
}

// "Name/attribute" for every attribute that differs between two files of the same elements.
QStringList attributeDifferences(const QByteArray &before, const QByteArray &after)
{
    XmlDocument a, b;
    QString error;
    if (!a.parse(before, &error) || !b.parse(after, &error))
        return {QStringLiteral("not XML: ") + error};
    QStringList out;
    std::vector<std::pair<const XmlNode *, const XmlNode *>> pending{{a.root(), b.root()}};
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        const QString name = x->attribute(QStringLiteral("Name"), x->name);
        for (const auto &attribute : x->attributes + y->attributes)
            if (x->attribute(attribute.first, QStringLiteral("\x01")) != y->attribute(attribute.first, QStringLiteral("\x01"))
                && !out.contains(name + QLatin1Char('/') + attribute.first))
                out.append(name + QLatin1Char('/') + attribute.first);
        const QList<XmlNode *> ex = x->elements(), ey = y->elements();
        if (ex.size() != ey.size())
            out.append(name + QStringLiteral(": children"));
        for (qsizetype i = 0; i < std::min(ex.size(), ey.size()); ++i)
            pending.emplace_back(ex[i], ey[i]);
    }
    out.sort();
    return out;
}

// "{fc}" in a file the test writes stands for the byte 0xfc.
QByteArray withBytes(const QByteArray &xml)
{
    QByteArray out;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        bool ok = false;
        const int byte = xml.at(i) == '{' && i + 3 < xml.size() && xml.at(i + 3) == '}' ? xml.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out.append(char(byte));
            i += 3;
        } else {
            out.append(xml.at(i));
        }
    }
    return out;
}

QStringList csvOf(Report &report)
{
    report.setDataSources({});
    if (!report.prepare())
        return {QStringLiteral("not prepared")};
    return QString::fromUtf8(report_csv(report.prepared())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestReportFileForms : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void numbersWithADecimalCommaAreRead_data()
    {
        QTest::addColumn<QString>("number");   // element/attribute
        QTest::addColumn<QString>("written");
        QTest::addColumn<double>("value");
        QTest::newRow("paper width") << "page/PaperWidth" << "215,9" << 215.9;
        QTest::newRow("paper height") << "page/PaperHeight" << "279,4" << 279.4;
        QTest::newRow("left margin") << "page/LeftMargin" << "12,7" << 12.7;
        QTest::newRow("bottom margin") << "page/BottomMargin" << "6,35" << 6.35;
        QTest::newRow("band top") << "band/Top" << "18,89765" << 18.89765;
        QTest::newRow("band height") << "band/Height" << "45,35433" << 45.35433;
        QTest::newRow("object left") << "object/Left" << "18,89765" << 18.89765;
        QTest::newRow("object top") << "object/Top" << "-3,77953" << -3.77953;
        QTest::newRow("object width") << "object/Width" << "302,3624" << 302.3624;
        QTest::newRow("object height") << "object/Height" << "18,89765" << 18.89765;
        QTest::newRow("frame width") << "object/Frame.Width" << "1,5" << 1.5;
        QTest::newRow("point as ever") << "object/Width" << "302.3624" << 302.3624;
    }
    // Wherever the file holds a number, the comma of the designer's Windows locale reads as a decimal point.
    void numbersWithADecimalCommaAreRead()
    {
        QFETCH(QString, number);
        QFETCH(QString, written);
        QFETCH(double, value);
        Numbers numbers(QLatin1Char('.'));
        const QString element = number.section(QLatin1Char('/'), 0, 0), attribute = number.section(QLatin1Char('/'), 1);
        Attributes &attributes = element == QLatin1String("page") ? numbers.page : element == QLatin1String("band") ? numbers.band : numbers.object;
        attributes[attribute] = written;
        ReportTemplate t;
        QVERIFY2(t.loadFromData(formTemplate(numbers.page, numbers.band, numbers.object)), qPrintable(t.errorString()));
        QCOMPARE(modelNumber(t, number), value);
    }

    // A template written with decimal commas prints as the same template written with points: the same texts in
    // the same places, in the PDF as in the CSV.
    void decimalCommaTemplatePrintsAsWithPoints()
    {
        const Numbers comma(QLatin1Char(',')), point(QLatin1Char('.'));
        Report withComma, withPoint;
        QVERIFY(withComma.reportTemplate().loadFromData(formTemplate(comma.page, comma.band, comma.object)));
        QVERIFY(withPoint.reportTemplate().loadFromData(formTemplate(point.page, point.band, point.object)));
        QCOMPARE(csvOf(withComma), QStringList{QStringLiteral("Gage List")});
        QCOMPARE(csvOf(withPoint), QStringList{QStringLiteral("Gage List")});
        const PreparedPage &a = withComma.prepared().pages.front(), &b = withPoint.prepared().pages.front();
        QCOMPARE(a.size, b.size);
        QCOMPARE(a.items.size(), b.items.size());
        for (size_t i = 0; i < a.items.size(); ++i) {
            QCOMPARE(a.items[i].rect, b.items[i].rect);
            QCOMPARE(a.items[i].frame.width, b.items[i].frame.width);
        }
        QVERIFY(a.items.front().rect.width() > 300);
        const QString pdf = dir.filePath(QStringLiteral("comma.pdf"));
        QVERIFY2(withComma.exportPdf(pdf), qPrintable(withComma.errorString()));
        QCOMPARE(pdfLines(pdf), QStringList{QStringLiteral("Gage List")});
    }

    void designerWritesChangedNumbersInTheFilesForm_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::newRow("decimal comma") << QChar(QLatin1Char(','));
        QTest::newRow("decimal point") << QChar(QLatin1Char('.'));
    }
    // A move changes the moved object's position alone, written as the file writes its numbers; so does a page
    // setup with the margins.
    void designerWritesChangedNumbersInTheFilesForm()
    {
        QFETCH(QChar, separator);
        const Numbers numbers(separator);
        const QByteArray original = formTemplate(numbers.page, numbers.band, numbers.object);
        ReportTemplate t;
        QVERIFY(t.loadFromData(original));
        QCOMPARE(t.decimalComma(), separator == QLatin1Char(','));
        ReportDesignDocument document(t);
        const QRectF rect = document.object(QStringLiteral("Title"))->rect;
        document.placeObjects({{QStringLiteral("Title"), {QStringLiteral("ReportTitle1"), rect.translated(10, 0)}}},
                              QStringLiteral("Move"));
        QCOMPARE(attributeDifferences(original, document.data()), QStringList{QStringLiteral("Title/Left")});
        QVERIFY2(document.data().contains((QStringLiteral("Left=\"28") + separator + QStringLiteral("9\"")).toUtf8()),
                 document.data().constData());
        QCOMPARE(document.object(QStringLiteral("Title"))->rect, QRectF(28.9, rect.top(), rect.width(), rect.height()));

        // The property table shows the numbers as read and writes a new one in the same form.
        const QList<DesignProperty> rows = design_properties(document, QStringLiteral("Title"));
        const auto row = [&rows](const char *attribute) {
            return *std::find_if(rows.begin(), rows.end(), [attribute](const DesignProperty &p) { return p.attribute == QLatin1String(attribute); });
        };
        QCOMPARE(design_property_value(document, QStringLiteral("Title"), row("Width")).toDouble(), 302.3624);
        QCOMPARE(design_property_value(document, QStringLiteral("Title"), row("Frame.Width")).toDouble(), 1.5);
        QVERIFY(set_design_property(document, {QStringLiteral("Title")}, row("Height"), 20.25));
        QVERIFY(document.data().contains((QStringLiteral("Height=\"20") + separator + QStringLiteral("25\"")).toUtf8()));

        ReportPageSetup setup = t.pageSetup();
        setup.leftMargin = 15.5;
        t.setPageSetup(setup);
        QVERIFY(t.saveToData().contains((QStringLiteral("LeftMargin=\"15") + separator + QStringLiteral("5\"")).toUtf8()));
        QVERIFY(t.saveToData().contains((QStringLiteral("TopMargin=\"12") + separator + QStringLiteral("7\"")).toUtf8()));
    }

    void windowsCodePageFilesAreRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");     // the file as written
        QTest::addColumn<QString>("meant");        // the same file as UTF-8 text
        QTest::addColumn<QString>("text");         // what the text object prints
        const Attributes page = {{"PaperWidth", "210"}, {"PaperHeight", "297"}};
        const Attributes band = {{"Top", "0"}, {"Height", "30"}};
        auto object = [](const QString &text, const QString &charset = QStringLiteral("1")) {
            return Attributes{{"Width", "400"}, {"Height", "20"}, {"Font.Charset", charset}, {"Text", text}};
        };
        auto row = [&](const char *tag, const QByteArray &bytes, const QByteArray &meant, const QString &text) {
            QTest::newRow(tag) << bytes << QString::fromUtf8(meant) << text;
        };
        const QString printer = QStringLiteral(" PrintOptions.Printer=\"%1\"");
        // Windows-1252 bytes where UTF-8 is declared: a printer name and the text.
        row("printer and text",
            withBytes(formTemplate(page, band, object(QStringLiteral("Pr{fc}fung")), QStringLiteral("utf-8"), printer.arg(QStringLiteral("Padr{e3}o")))),
            formTemplate(page, band, object(QStringLiteral("Prüfung")), QStringLiteral("utf-8"), printer.arg(QStringLiteral("Padrão"))),
            QStringLiteral("Prüfung"));
        // UTF-8 and Windows-1252 side by side: each read as it is.
        row("mixed", withBytes(formTemplate(page, band, object(QStringLiteral("Messgeräte {80}")))),
            formTemplate(page, band, object(QStringLiteral("Messgeräte €"))), QStringLiteral("Messgeräte €"));
        // No declaration at all.
        const QByteArray declared = withBytes(formTemplate(page, band, object(QStringLiteral("Pr{fc}fung"))));
        row("no declaration", declared.mid(declared.indexOf('\n') + 1),
            formTemplate(page, band, object(QStringLiteral("Prüfung"))), QStringLiteral("Prüfung"));
        // The fonts' character set names the code page: 204 is Cyrillic (Windows-1251).
        row("Cyrillic by charset",
            withBytes(formTemplate(page, band, object(QStringLiteral("{cf}{f0}{e8}{e1}{ee}{f0}"), QStringLiteral("204")))),
            formTemplate(page, band, object(QStringLiteral("Прибор"), QStringLiteral("204"))), QStringLiteral("Прибор"));
        // A declaration that names the code page.
        row("declared Windows-1252", withBytes(formTemplate(page, band, object(QStringLiteral("Gr{f6}{df}e")), QStringLiteral("windows-1252"))),
            formTemplate(page, band, object(QStringLiteral("Größe")), QStringLiteral("UTF-8")), QStringLiteral("Größe"));
        // "&" written bare.
        row("bare ampersand", formTemplate(page, band, object(QStringLiteral("Gages & tools"))),
            formTemplate(page, band, object(QStringLiteral("Gages &amp; tools"))), QStringLiteral("Gages & tools"));
        row("ampersand like an entity", formTemplate(page, band, object(QStringLiteral("R&D; &nbsp; &#65;"))),
            formTemplate(page, band, object(QStringLiteral("R&amp;D; &amp;nbsp; &#65;"))), QStringLiteral("\"R&D; &nbsp; A\""));   // quoted for its semicolon
    }
    // Bytes of the Windows code page and a bare "&" read as their author meant them; the file saves as proper UTF-8
    // and differs in nothing else from the same template written so.
    void windowsCodePageFilesAreRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, meant);
        QFETCH(QString, text);
        Report report;
        QVERIFY2(report.reportTemplate().loadFromData(bytes), qPrintable(report.reportTemplate().errorString()));
        QCOMPARE(csvOf(report), QStringList{text});
        const QByteArray saved = report.reportTemplate().saveToData();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(saved);
        QVERIFY(!utf8.hasError());
        ReportTemplate expected;
        QVERIFY(expected.loadFromData(meant.toUtf8()));
        QCOMPARE(QString::fromUtf8(saved), QString::fromUtf8(expected.saveToData()));
        ReportTemplate again;
        QVERIFY(again.loadFromData(saved));
        QCOMPARE(again.saveToData(), saved);
    }

    // What is no XML for other reasons is still refused with the reason.
    void brokenFilesAreStillRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unclosed") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><a & b></TfrxReport>");
        QTest::newRow("code page bytes, unclosed") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Name=\"Gr\xf6\xdf" "e\">");
        QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-unknown\"?><TfrxReport/>");
    }
    void brokenFilesAreStillRefused()
    {
        QFETCH(QByteArray, bytes);
        ReportTemplate t;
        QVERIFY(!t.loadFromData(bytes));
        QVERIFY2(t.errorString().startsWith(QLatin1String("The report file is not readable (line ")), qPrintable(t.errorString()));
        QVERIFY(t.isEmpty());
    }

    void fontsComeFromTheBandOrPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        const QString courier = QStringLiteral(" Font.Name=\"Courier New\" Font.Height=\"-20\" Font.Style=\"1\"");
        const QString times = QStringLiteral(" Font.Name=\"Times New Roman\" Font.Height=\"-24\" Font.Style=\"0\"");
        const QString own = QStringLiteral(" Font.Name=\"Arial\" Font.Height=\"-13\" Font.Style=\"0\"");
        QTest::newRow("parent font of the band") << "" << courier << " ParentFont=\"True\"" + own << "Courier New" << 15.0 << true;
        QTest::newRow("no font of its own") << "" << courier << "" << "Courier New" << 15.0 << true;
        QTest::newRow("band takes the page's") << times << " ParentFont=\"True\"" + courier << " ParentFont=\"True\"" << "Times New Roman" << 18.0 << false;
        QTest::newRow("neither has one") << times << "" << "" << "Times New Roman" << 18.0 << false;
        QTest::newRow("own font") << times << courier << " ParentFont=\"False\"" + own << "Arial" << 9.75 << false;
        QTest::newRow("own font, no flag") << times << courier << own << "Arial" << 9.75 << false;
    }
    // A text object with ParentFont="True", or with no font of its own, prints in its band's font, and a band so in
    // its page's.
    void fontsComeFromTheBandOrPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, band);
        QFETCH(QString, object);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        const QByteArray xml = QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"%1>"
                                              "<TfrxReportTitle Name=\"T\" Height=\"40\"%2>"
                                              "<TfrxMemoView Name=\"Title\" Width=\"300\" Height=\"30\" Text=\"Gage List\"%3/>"
                                              "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
                                   .arg(page, band, object)
                                   .toUtf8();
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(xml));
        QCOMPARE(csvOf(report), QStringList{QStringLiteral("Gage List")});
        const PreparedItem &item = report.prepared().pages.front().items.front();
        QCOMPARE(item.font.family(), family);
        QCOMPARE(item.font.pointSizeF(), points);
        QCOMPARE(item.font.bold(), bold);
    }

    void everyFormOfTheTextPrints_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("text");
        QTest::newRow("Text") << "Text" << "Größe [Page#]" << "Größe 1";
        QTest::newRow("Memo.Text") << "Memo.Text" << "Größe [Page#]" << "Größe 1";
        QTest::newRow("Memo.UTF8W") << "Memo.UTF8W" << "Größe [Page#]" << "Größe 1";
        QTest::newRow("Memo.UTF8 bytes") << "Memo.UTF8" << "Gr&#195;&#182;&#195;&#159;e [Page#]" << "Größe 1";
        // Written again by a tool that took the attribute for text.
        QTest::newRow("Memo.UTF8 text") << "Memo.UTF8" << "Größe [Page#]" << "Größe 1";
        QTest::newRow("Memo.Text lines") << "Memo.Text" << "Line 1&#13;&#10;Line 2" << "\"Line 1\r\nLine 2\"";
    }
    // Each attribute a version of the designer kept a text object's text in prints it, and a changed text goes back
    // to the attribute it came from.
    void everyFormOfTheTextPrints()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, written);
        QFETCH(QString, text);
        const QByteArray xml = QStringLiteral("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"40\">"
                                              "<TfrxMemoView Name=\"Title\" Width=\"300\" Height=\"40\" %1=\"%2\"/>"
                                              "</TfrxReportTitle></TfrxReportPage></TfrxReport>")
                                   .arg(attribute, written)
                                   .toUtf8();
        Report report;
        QVERIFY(report.reportTemplate().loadFromData(xml));
        QCOMPARE(csvOf(report).join(QLatin1Char('\n')), text);
        QVERIFY(report.reportTemplate().setObjectText(QStringLiteral("Title"), QStringLiteral("Prüfmittel")));
        const QByteArray saved = report.reportTemplate().saveToData();
        QCOMPARE(attributeDifferences(xml, saved), QStringList{QStringLiteral("Title/") + attribute});
        ReportTemplate again;
        QVERIFY(again.loadFromData(saved));
        QCOMPARE(again.pages().first().bands.first().objects.first().text, QStringLiteral("Prüfmittel"));
    }
};

QTEST_MAIN(TestReportFileForms)
#include "tst_report_file_forms.moc"
