#pragma once

// Templates and data for the report engine's tests: a gage list grouped by location, built from a few bands.
#include "platform/report/ReportDataSource.h"
#include "tests/support/PdfText.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reportfixture {

inline QString memo(const QString &name, double left, double width, const QString &text, const QString &extra = {})
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"18\" Font.Name=\"Arial\" "
                          "Font.Height=\"-13\" Memo.UTF8W=\"%4\" %5/>")
        .arg(name).arg(left).arg(width).arg(text.toHtmlEscaped().replace(QLatin1String("\""), QLatin1String("&quot;")), extra);
}

struct ListOptions
{
    double rowHeight = 18;
    bool keepTogether = false;
    QString groupExtra;    // more attributes of the group header
    QString masterExtra;   // more attributes of the master band
    QString masterObjects;   // more objects in the master band
};

// Title, page header with column captions, a group per location, rows, group footer, summary, page footer.
inline QByteArray gageList(const ListOptions &o = {})
{
    const QString q = QStringLiteral("&quot;");
    QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.9" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <Datasets><item DataSetName="Gages"/></Datasets>
  <TfrxDataPage Name="Data" Height="1000" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Top="10" Height="30">)");
    xml += memo(QStringLiteral("Title"), 0, 400, QStringLiteral("Gage List"), QStringLiteral("Font.Style=\"1\""));
    xml += QStringLiteral("</TfrxReportTitle>\n<TfrxPageHeader Name=\"PageHeader1\" Top=\"50\" Height=\"20\">");
    xml += memo(QStringLiteral("H1"), 0, 100, QStringLiteral("Serial")) + memo(QStringLiteral("H2"), 100, 200, QStringLiteral("Description"))
           + memo(QStringLiteral("H3"), 300, 100, QStringLiteral("Due")) + memo(QStringLiteral("H4"), 400, 100, QStringLiteral("Price"));
    xml += QStringLiteral("</TfrxPageHeader>\n<TfrxGroupHeader Name=\"GroupHeader1\" Top=\"80\" Height=\"20\" Condition=\"Gages.%1location%1\" KeepTogether=\"%2\" %3>")
               .arg(q, o.keepTogether ? QStringLiteral("True") : QStringLiteral("False"), o.groupExtra);
    xml += memo(QStringLiteral("G1"), 0, 400, QStringLiteral("Location: [Gages.\"location\"]"));
    xml += QStringLiteral("</TfrxGroupHeader>\n<TfrxMasterData Name=\"MasterData1\" Top=\"110\" Height=\"%1\" DataSetName=\"Gages\" %2>")
               .arg(o.rowHeight).arg(o.masterExtra);
    xml += memo(QStringLiteral("M1"), 0, 100, QStringLiteral("[Gages.\"serial\"]"))
           + memo(QStringLiteral("M2"), 100, 200, QStringLiteral("[Gages.\"description\"]"))
           + memo(QStringLiteral("M3"), 300, 100, QStringLiteral("[Gages.\"due\"]"),
                  QStringLiteral("DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy\""))
           + memo(QStringLiteral("M4"), 400, 100, QStringLiteral("[Gages.\"price\"]"),
                  QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" HAlign=\"haRight\""))
           + o.masterObjects;
    xml += QStringLiteral("</TfrxMasterData>\n<TfrxGroupFooter Name=\"GroupFooter1\" Top=\"140\" Height=\"20\">");
    xml += memo(QStringLiteral("F1"), 0, 400, QStringLiteral("End of [Gages.\"location\"]"));
    xml += QStringLiteral("</TfrxGroupFooter>\n<TfrxReportSummary Name=\"ReportSummary1\" Top=\"180\" Height=\"20\">");
    xml += memo(QStringLiteral("S1"), 0, 400, QStringLiteral("End of list"));
    xml += QStringLiteral("</TfrxReportSummary>\n<TfrxPageFooter Name=\"PageFooter1\" Top=\"220\" Height=\"20\">");
    xml += memo(QStringLiteral("P1"), 0, 400, QStringLiteral("Page [Page#] of [TotalPages#]"));
    xml += QStringLiteral("</TfrxPageFooter>\n  </TfrxReportPage>\n</TfrxReport>\n");
    return xml.toUtf8();
}

// A title band whose text object holds elements nested `depth` deep, the innermost named "Deepest"; written as the
// template writer writes a file, so a faithful round trip gives these bytes back. The report, its page, the band
// and the text object nest four levels more, the innermost element one: deepTemplate(XmlNestingLimit - 5) nests
// as deep as a template may.
inline QByteArray deepTemplate(int depth)
{
    QByteArray xml = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TfrxReport Version=\"6.9\">"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxReportTitle Name=\"ReportTitle1\" Top=\"10\" Height=\"30\">"
        "<TfrxMemoView Name=\"Title\" Width=\"400\" Height=\"18\" Memo.UTF8W=\"Deep title\">");
    xml.reserve(xml.size() + qsizetype(depth) * 8 + 200);
    for (int i = 0; i < depth; ++i)
        xml += "<n>";
    xml += "<n Name=\"Deepest\" Keep=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        xml += "</n>";
    xml += "</TfrxMemoView></TfrxReportTitle></TfrxReportPage></TfrxReport>\n";
    return xml;
}

// Empty when equal, else where two byte strings first differ and what each holds there.
inline QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return {};
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QStringLiteral("at byte %1 of %2/%3: [%4] against [%5]")
        .arg(i).arg(a.size()).arg(b.size())
        .arg(QString::fromUtf8(a.mid(std::max<qsizetype>(0, i - 20), 60)), QString::fromUtf8(b.mid(std::max<qsizetype>(0, i - 20), 60)));
}

inline QStringList gageFields()
{
    return {QStringLiteral("serial"), QStringLiteral("description"), QStringLiteral("due"), QStringLiteral("price"),
            QStringLiteral("location")};
}

// Three gages in two locations; their texts hold what must never be read as an expression or as markup.
inline void fillThree(ReportTable &table)
{
    table.addRow({QStringLiteral("G-001"), QStringLiteral("Caliper [Page#]"), QDate(2027, 2, 1), 1234.5, QStringLiteral("Lab A")});
    table.addRow({QStringLiteral("G-002"), QStringLiteral("<b>Bold</b> & co"), QDate(2027, 3, 15), 7, QStringLiteral("Lab A")});
    table.addRow({QStringLiteral("G-003"), QStringLiteral("Plug; gauge"), QDate(2028, 12, 31), QVariant(), QStringLiteral("Shop")});
}

using testfiles::pdfLines;

}  // namespace reportfixture
