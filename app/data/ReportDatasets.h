#pragma once

#include "platform/report/ReportDataSource.h"

#include <functional>
#include <vector>

class Connection;
class Dataset;

// The program's report datasets: the data module's datasets offered to report templates by their user names.
//
// DatasetReportSource reads a dataset as it stands (all its visible rows; the current record for fields used
// outside a band over it). GridWalkReportSource walks the rows a grid shows instead: the rows that pass the grid's
// filter, in the grid's order, once each, whatever the dataset's own current record was. Each walker keeps its own
// place, so a template with a band over one walked dataset and a detail band over another works.
class DatasetReportSource : public ReportDataSource
{
public:
    DatasetReportSource(const QString &userName, Dataset *dataset);

    QString userName() const override { return name_; }
    QStringList fieldNames() const override;
    void open() override;
    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString &field) const override;
    Dataset *dataset() const { return dataset_; }

    // Runs when a report starts using the dataset, and after every move of a walk.
    std::function<void()> onOpen;
    std::function<void()> afterMove;

private:
    QString name_;
    Dataset *dataset_;
};

class GridWalkReportSource : public DatasetReportSource
{
public:
    // The grid's filtered rows in view order, as rows of the dataset.
    using VisibleRows = std::function<std::vector<int>()>;

    GridWalkReportSource(const QString &userName, Dataset *dataset, VisibleRows rows);

    void open() override;
    void first() override;
    void next() override;
    bool eof() const override;
    // A grouped band walks the grid's rows sorted by its groups (the grid's order kept within a group).
    bool setWalkOrder(const std::vector<int> &order) override;

    int walkIndex() const { return index_; }
    int walkCount() const { return int(rows_.size()); }

private:
    void moveToWalkRow();

    VisibleRows visibleRows_;
    std::vector<int> rows_, order_;
    int index_ = 0;
};

// A detail dataset linked to a master source (the status entry of the current gage). While a report walks the
// master its views are paused, so the link is followed here: a read after the master moved applies the link again.
class LinkedReportSource : public DatasetReportSource
{
public:
    LinkedReportSource(const QString &userName, Dataset *dataset, const QString &masterFields, const QString &detailFields);

    void open() override { followed_ = {}; }
    QVariant value(const QString &field) const override;

private:
    QString masterFields_, detailFields_;
    mutable std::pair<const Dataset *, int> followed_{nullptr, -1};
};

// "Gage Label": one row about the current gage of the master dataset, as the Calibration page labels it: the
// serial label (SerialText), the colour label's text (LabelText), its colour (LabelColor, "#rrggbb", empty for none)
// and a picture of the colour label (LabelSwatch, PNG) for a template's picture object.
class GageLabelReportSource : public ReportDataSource
{
public:
    // The fields the serial label takes its two parts from (SNItem1Field, SNItem2Field).
    using SerialFields = std::function<QStringList()>;

    GageLabelReportSource(Dataset *master, SerialFields serialFields);

    QString userName() const override { return QStringLiteral("Gage Label"); }
    QStringList fieldNames() const override;
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ > 0; }
    QVariant value(const QString &field) const override;

private:
    QString masterText(const QString &field) const;

    Dataset *master_;
    SerialFields serialFields_;
    int row_ = 0;
};
