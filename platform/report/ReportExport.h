#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>

// The export filters of a prepared report. Each writes the whole file or, on failure, nothing, and returns false
// with `error`.
//
// CSV and HTML keep the report's text: on each page the text objects are read in rows (objects sharing a top edge
// form a row, rows from the top, objects in a row from the left), pages one after the other.
bool export_report_pdf(const PreparedReport &report, const QString &path, const QString &title, QString *error);
// Fields separated by ";"; a field holding ";", a quote or a line break is quoted, quotes doubled.
bool export_report_csv(const PreparedReport &report, const QString &path, QString *error);
// One table per page; every text is HTML-escaped, so data never becomes markup.
bool export_report_html(const PreparedReport &report, const QString &path, const QString &title, QString *error);

QList<QStringList> report_text_rows(const PreparedPage &page, int pageNumber, int pageCount);
QByteArray report_csv(const PreparedReport &report);
QByteArray report_html(const PreparedReport &report, const QString &title);
