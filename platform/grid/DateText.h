#pragma once

#include <QDate>
#include <QString>

// Dates as editors show and read them: the locale's short format to show; to read, that format, then the ISO form
// (with or without a time), then month/day/year and day.month.year with four-digit years. Invalid when the text
// is none of these (an empty text included).
namespace DateText {

QString show(const QDate &date);
QDate read(const QString &text);

}  // namespace DateText
