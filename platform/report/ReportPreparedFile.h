#pragma once

#include "platform/report/PreparedReport.h"

#include <QByteArray>
#include <QString>

// A prepared report kept in a file of its own, so the preview opens it again as it was, without the data it was
// made from. The file is a Qt data stream behind a magic number and a format version; a file that is not one, is
// cut short or comes from a later version is refused with a message and nothing is read. A count in the file is
// believed only when the rest of the file can hold that many entries; the file itself passes the check of every
// file read.
QByteArray prepared_report_data(const PreparedReport &report);
bool read_prepared_report_data(const QByteArray &bytes, PreparedReport *report, QString *error);

// Larger than the prepared pages of any report: a page's pictures are kept with each page.
constexpr qint64 PreparedFileLimit = 256 * 1024 * 1024;

bool save_prepared_report(const PreparedReport &report, const QString &path, QString *error);
bool load_prepared_report(const QString &path, PreparedReport *report, QString *error);

// The extension and the file dialogs' filter.
inline QString prepared_report_filter() { return QStringLiteral("Prepared Report (*.tpr)"); }
