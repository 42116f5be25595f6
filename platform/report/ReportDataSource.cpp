/*
 * Keeps rows in memory as value lists in the order the fields were given; value() finds the column
 * by exact name first and then without regard to case.
 */
#include "platform/report/ReportDataSource.h"

ReportTable::ReportTable(const QString &userName, const QStringList &fields) : name_(userName), fields_(fields) {}

void ReportTable::addRow(const QVariantList &values)
{
    rows_.append(values);
}

QVariant ReportTable::value(const QString &field) const
{
    if (eof())
        return {};
    qsizetype column = fields_.indexOf(field);
    for (qsizetype i = 0; column < 0 && i < fields_.size(); ++i)
        if (fields_.at(i).compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    const QVariantList &row = rows_.at(row_);
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}
