#pragma once

#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QVariant>

// The expressions a text object may hold between its delimiters, and how values become text.
//
// Understood: a dataset field (Ds."field", also written <Ds."field">) and the system values Date, Time, Now,
// Page, Page#, TotalPages, TotalPages# and Line, Line#. Anything else is printed as written and listed when the
// template loads. Values are inserted as plain text after the scan: a value is never scanned for expressions.
struct ReportExpression
{
    enum Kind { Unknown, DataField, Date, Time, Now, Page, TotalPages, Line };
    Kind kind = Unknown;
    QString dataSet, field;

    static ReportExpression parse(const QString &text);
    bool dependsOnPage() const { return kind == Page || kind == TotalPages; }
};

// A text object's text cut into literal text and expressions (in file order).
struct MemoSegment
{
    bool isExpression = false;
    QString text;                 // the literal, or the expression as written without its delimiters
    ReportExpression expression;
};

QList<MemoSegment> split_memo_text(const QString &text, const QString &open, const QString &close);

// A value as text by a display format (numbers by "%2.2f"-style or "#,##0.00"-style formats, dates by
// "dd.mm.yyyy hh:nn"-style formats, booleans by "No,Yes"); with no format, by the value's own kind.
QString format_report_value(const QVariant &value, const ValueFormat &format);
// A boolean value as the database may hold it: -1/1/0, "True"/"Yes", or a boolean.
bool report_value_is_true(const QVariant &value);
// The date format of the file ("dd.mm.yyyy hh:nn") in Qt's terms ("dd.MM.yyyy hh:mm").
QString report_date_format(const QString &format);
