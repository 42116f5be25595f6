#include "platform/report/ReportExport.h"

#include "platform/ini/ReplaceFile.h"
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    return replace_file(path, bytes, false, error);
}

// A spreadsheet opening the file runs a cell that begins with one of these as a formula; a leading apostrophe makes
// it text. Numbers ("-12.5", "+3", "-1.234,5") are left as they are so they stay numbers.
bool runsAsFormula(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d[\\d.,]*|[.,]\\d+)([eE][+-]?\\d+)?$"));
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first != QLatin1Char('=') && first != QLatin1Char('+') && first != QLatin1Char('-') && first != QLatin1Char('@')
        && first != QLatin1Char('\t') && first != QLatin1Char('\r'))
        return false;
    return !number.match(text).hasMatch();
}

// Quoted as RFC 4180 does when the cell holds a separator of any usual import (semicolon, comma, tab), a quote or a
// line break: read with another separator, an unquoted cell would split and its rest could begin a formula.
QString csvField(QString text)
{
    if (runsAsFormula(text))
        text.prepend(QLatin1Char('\''));
    static const QRegularExpression special(QStringLiteral("[;,\t\"\r\n]"));
    if (!text.contains(special))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

QList<QStringList> report_text_rows(const PreparedPage &page, int pageNumber, int pageCount)
{
    // Rows by top edge (to a tenth of a pixel), then by left edge.
    std::map<qint64, std::vector<const PreparedItem *>> rows;
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text)
            rows[qRound64(item.rect.top() * 10)].push_back(&item);
    QList<QStringList> result;
    for (auto &[top, items] : rows) {
        std::stable_sort(items.begin(), items.end(),
                         [](const PreparedItem *a, const PreparedItem *b) { return a->rect.left() < b->rect.left(); });
        QStringList row;
        for (const PreparedItem *item : items)
            row.append(item->textOn(pageNumber, pageCount));
        result.append(row);
    }
    return result;
}

QByteArray report_csv(const PreparedReport &report)
{
    QString out;
    for (int i = 0; i < report.pageCount(); ++i)
        for (const QStringList &row : report_text_rows(report.pages[size_t(i)], i + 1, report.pageCount())) {
            QStringList fields;
            for (const QString &text : row)
                fields.append(csvField(text));
            out += fields.join(QLatin1Char(';')) + QLatin1Char('\n');
        }
    return out.toUtf8();
}

QByteArray report_html(const PreparedReport &report, const QString &title)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                 "<style>table{border-collapse:collapse;margin-bottom:2em}"
                                 "td{padding:2px 6px;vertical-align:top}</style>\n</head>\n<body>\n")
                      .arg(title.toHtmlEscaped());
    for (int i = 0; i < report.pageCount(); ++i) {
        out += QStringLiteral("<table class=\"page\" id=\"page%1\">\n").arg(i + 1);
        for (const QStringList &row : report_text_rows(report.pages[size_t(i)], i + 1, report.pageCount())) {
            out += QLatin1String("<tr>");
            for (const QString &text : row)
                out += QLatin1String("<td>") + text.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>"))
                       + QLatin1String("</td>");
            out += QLatin1String("</tr>\n");
        }
        out += QLatin1String("</table>\n");
    }
    out += QLatin1String("</body>\n</html>\n");
    return out.toUtf8();
}

bool export_report_csv(const PreparedReport &report, const QString &path, QString *error)
{
    return writeWhole(path, report_csv(report), error);
}

bool export_report_html(const PreparedReport &report, const QString &path, const QString &title, QString *error)
{
    return writeWhole(path, report_html(report, title), error);
}

bool export_report_pdf(const PreparedReport &report, const QString &path, const QString &title, QString *error)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarnwick"));
        if (!paint_report(writer, report, error))
            return false;
    }
    return writeWhole(path, bytes, error);
}
