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

    void first() override;
    void next() override;
    bool eof() const override;

    int walkIndex() const { return index_; }
    int walkCount() const { return int(rows_.size()); }

private:
    void moveToWalkRow();

    VisibleRows visibleRows_;
    std::vector<int> rows_;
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

// Fills the in-memory dataset `compiled` (testpoint, result, calibration_id) with every test point of the
// calibration's gage, each with its result in that calibration (empty when none); test points in name order.
// Raises DbError.
void fill_report_test_points(Connection &connection, Dataset &compiled, qint64 calibrationId);
