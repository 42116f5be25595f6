#include "app/data/ReportDatasets.h"

#include "app/data/TarnwickTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

DatasetReportSource::DatasetReportSource(const QString &userName, Dataset *dataset) : name_(userName), dataset_(dataset) {}

QStringList DatasetReportSource::fieldNames() const
{
    return dataset_->fieldNames();
}

void DatasetReportSource::open()
{
    if (onOpen)
        onOpen();
}

void DatasetReportSource::first()
{
    dataset_->first();
    if (afterMove && !eof())
        afterMove();
}

void DatasetReportSource::next()
{
    dataset_->next();
    if (afterMove && !eof())
        afterMove();
}

bool DatasetReportSource::eof() const
{
    return !dataset_->isActive() || dataset_->isEmpty() || dataset_->eof();
}

QVariant DatasetReportSource::value(const QString &field) const
{
    if (!dataset_->isActive() || dataset_->isEmpty())
        return {};
    const int column = dataset_->fieldIndex(field);
    return column < 0 ? QVariant() : dataset_->currentValue(column);
}

GridWalkReportSource::GridWalkReportSource(const QString &userName, Dataset *dataset, VisibleRows rows)
    : DatasetReportSource(userName, dataset), visibleRows_(std::move(rows))
{
}

void GridWalkReportSource::moveToWalkRow()
{
    // The shared report state mirrors the latest walk for code that reads it.
    TarnwickTypes::report_row_index = index_;
    TarnwickTypes::report_row_count = int(rows_.size());
    if (index_ >= int(rows_.size()))
        return;
    dataset()->moveTo(rows_[size_t(index_)]);
    if (afterMove)
        afterMove();
}

void GridWalkReportSource::first()
{
    rows_ = dataset()->isActive() && visibleRows_ ? visibleRows_() : std::vector<int>();
    index_ = 0;
    moveToWalkRow();
}

void GridWalkReportSource::next()
{
    ++index_;
    moveToWalkRow();
}

bool GridWalkReportSource::eof() const
{
    return index_ >= int(rows_.size());
}

LinkedReportSource::LinkedReportSource(const QString &userName, Dataset *dataset, const QString &masterFields,
                                       const QString &detailFields)
    : DatasetReportSource(userName, dataset), masterFields_(masterFields), detailFields_(detailFields)
{
}

QVariant LinkedReportSource::value(const QString &field) const
{
    DataSource *master = dataset()->masterSource();
    const Dataset *masterData = master ? master->dataset() : nullptr;
    if (masterData && std::pair{masterData, masterData->recNo()} != followed_) {
        dataset()->setMasterSource(master, masterFields_, detailFields_);
        followed_ = {masterData, masterData->recNo()};
    }
    return DatasetReportSource::value(field);
}

void fill_report_test_points(Connection &connection, Dataset &compiled, qint64 calibrationId)
{
    const QString sql = QStringLiteral(
        "SELECT t.test_point, r.result FROM testpoints t "
        "LEFT JOIN testpointresults r ON r.testpoint_id = t.testpoint_id AND r.calibration_id = ? "
        "WHERE t.gage_id = (SELECT gage_id FROM calibrationheader WHERE calibration_id = ?) "
        "ORDER BY t.test_point, t.testpoint_id");
    Dataset points;
    points.setConnection(&connection);
    points.setSql(sql, {calibrationId, calibrationId});
    points.open();
    // An in-memory dataset opens empty.
    compiled.close();
    compiled.open();
    Dataset::UpdateGuard pause(&compiled);
    for (points.first(); !points.eof(); points.next()) {
        compiled.append();
        compiled.fieldByName(QStringLiteral("testpoint")).setValue(points.currentValue(0));
        compiled.fieldByName(QStringLiteral("result")).setValue(points.currentValue(1).isNull() ? QString() : points.currentValue(1));
        compiled.fieldByName(QStringLiteral("calibration_id")).setValue(calibrationId);
        compiled.post();
    }
    compiled.first();
}
