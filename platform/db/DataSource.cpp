/*
 * Binds to one dataset at a time and re-emits its reset, position, row and state signals as its
 * own. Switching drops every connection to the old dataset before linking the new one, and a
 * destroyed dataset clears the pointer, so nothing is called on it afterwards.
 */
#include "platform/db/DataSource.h"

#include "platform/db/Dataset.h"

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent)
{
    setDataset(dataset);
}

void DataSource::setDataset(Dataset *dataset)
{
    if (dataset_ == dataset)
        return;
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    if (dataset_) {
        connect(dataset_, &Dataset::rowsReset, this, &DataSource::rowsReset);
        connect(dataset_, &Dataset::currentChanged, this, &DataSource::currentChanged);
        connect(dataset_, &Dataset::rowChanged, this, &DataSource::rowChanged);
        connect(dataset_, &Dataset::stateChanged, this, &DataSource::stateChanged);
        connect(dataset_, &QObject::destroyed, this, [this] { dataset_ = nullptr; });
    }
    emit datasetChanged(dataset_);
}

Dataset *DataSource::dataset() const { return dataset_; }

bool DataSource::isEditing() const { return dataset_ && dataset_->isEditing(); }
