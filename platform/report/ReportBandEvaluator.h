#pragma once

#include "platform/report/PreparedReport.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

class QPaintDevice;
class ReportDataSource;

// Turns one band of the template into placed items for the sources' current rows: expressions replaced by values,
// formats applied, text objects stretched to their text, pictures, check boxes and barcodes resolved. Items are
// relative to the band's top; `height` is the band's height after stretching.
class ReportBandEvaluator
{
public:
    struct Output
    {
        const ReportBand *band = nullptr;
        double height = 0;
        std::vector<PreparedItem> items;
    };

    ReportBandEvaluator(const QHash<QString, ReportDataSource *> &sources, const QDateTime &now, const QString &folder);

    Output evaluate(const ReportBand &band, int line);
    // The value of a group condition (Ds."field", with or without delimiters) for the current rows.
    QString conditionValue(const QString &condition);
    // The dataset and field a group condition names; false when it names none.
    static bool conditionField(const QString &condition, QString *dataSet, QString *field);
    // Problems met while evaluating (a missing dataset or field), once each.
    QStringList problems() const { return problems_; }
    ReportDataSource *source(const QString &userName) const;
    // What text is measured on: 96 dpi, the template's unit, as it is painted.
    static const QPaintDevice &measureDevice();

private:
    PreparedItem memo(const ReportObject &object);
    PreparedItem picture(const ReportObject &object);
    PreparedItem checkBox(const ReportObject &object);
    PreparedItem barcode(const ReportObject &object);
    QVariant fieldValue(const QString &dataSet, const QString &field);
    QVariant boundValue(const ReportObject &object);   // DataSetName/DataField, else Expression; invalid when none
    // Expands a text; page-dependent values become runs.
    void expand(const ReportObject &object, PreparedItem *item);
    double textHeight(const PreparedItem &item, double width) const;
    static void shiftBelowGrown(const std::vector<const ReportObject *> &placed, Output *out);
    void problem(const QString &text);

    QHash<QString, ReportDataSource *> sources_;   // by lower-case user name
    QDateTime now_;
    QString folder_;
    int line_ = 0;
    QHash<QString, QImage> pictures_;
    QStringList problems_;
};
