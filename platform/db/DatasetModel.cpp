/*
 * Presents a Dataset, reached through a DataSource, as a flat Qt table: counts, cell values by
 * role, header names and value types, and cell edits. setDataSource connects the source's reset,
 * row and dataset signals so that attached views reset or repaint a row when the dataset reports a
 * change. Every call asks dataset() afresh, so a source that was destroyed (the QPointer turns
 * null) or has no dataset gives zero counts and empty values. Editing a cell moves the dataset to
 * that row and leaves the edit pending for its owner.
 */
#include "platform/db/DatasetModel.h"

#include <QBrush>

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(DataSource *source, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSource(source);
}

void DatasetModel::setDataSource(DataSource *source)
{
    // The reset brackets the whole switch so that views drop every index of the old source before
    // the counts change; the old source's signals are disconnected first so none of them reaches
    // this model afterwards.
    beginResetModel();
    for (auto &c : connections_)
        disconnect(c);
    source_ = source;
    if (source) {
        // Both a rows reset and a dataset change reset the whole model, since either may change
        // the row count or the columns.
        connections_[0] = connect(source, &DataSource::rowsReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connections_[1] = connect(source, &DataSource::rowChanged, this, [this](int row) {
            // A changed row repaints every column of it: with 5 fields, cells (row, 0) to (row,
            // 4).
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        connections_[2] = connect(source, &DataSource::datasetChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    endResetModel();
}

DataSource *DatasetModel::dataSource() const { return source_; }
Dataset *DatasetModel::dataset() const { return source_ ? source_->dataset() : nullptr; }

int DatasetModel::columnOfField(const QString &name) const
{
    return dataset() ? dataset()->fieldIndex(name) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() || !dataset() ? 0 : dataset()->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !dataset() ? 0 : dataset()->fieldCount();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    Dataset *ds = dataset();
    if (!ds || !index.isValid())
        return QVariant();
    const QVariant value = ds->valueAt(index.row(), index.column());
    // A date column holding a text that is no date (a database written by other programs) shows that text, marked.
    const bool notADate = ds->fieldType(index.column()) == Field::DateTime && !value.isNull()
                          && !value.toString().trimmed().isEmpty() && !Field::toDateTime(value).isValid();
    // A DateTime cell holding "soon" shows "soon (not a date)" in red with a tooltip; a null or
    // blank value is not flagged and shows as usual.
    if (role == Qt::DisplayRole)
        return notADate ? QStringLiteral("%1 (not a date)").arg(value.toString())
                        : Field::displayText(ds->fieldType(index.column()), value);
    if (role == Qt::EditRole)
        return value;
    // A yes/no field is a check box in every grid, as in the record editors; any non-zero value is ticked.
    if (role == Qt::CheckStateRole && ds->fieldType(index.column()) == Field::Boolean)
        return int(Field::toBoolean(value) ? Qt::Checked : Qt::Unchecked);
    if (notADate && role == Qt::ForegroundRole)
        return QBrush(Qt::red);
    if (notADate && role == Qt::ToolTipRole)
        return QStringLiteral("Not a valid date: %1").arg(value.toString());
    return QVariant();
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Dataset *ds = dataset();
    if (!ds || !index.isValid() || role != Qt::EditRole || ds->isFieldReadOnly(index.column()))
        return false;
    // A failed post or a value the field refuses ends the edit of this cell; the record stays as it was.
    try {
        // The move comes before edit() so that the edit starts on the record at the cell's row,
        // and setCurrentValue then writes into that record.
        if (!ds->moveTo(index.row()))
            return false;
        ds->edit();
        ds->setCurrentValue(index.column(), value);
    } catch (const DbError &) {
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // This role is answered before the display check below would hand it to the base class; an
    // Integer field gives LongLong, and a Boolean field falls through to QString.
    if (role == ValueTypeRole && orientation == Qt::Horizontal && dataset()) {
        switch (dataset()->fieldType(section)) {
        case Field::Integer: return int(QMetaType::LongLong);
        case Field::Float: return int(QMetaType::Double);
        case Field::Date: return int(QMetaType::QDate);
        case Field::DateTime: return int(QMetaType::QDateTime);
        default: return int(QMetaType::QString);
        }
    }
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !dataset())
        return QAbstractTableModel::headerData(section, orientation, role);
    return dataset()->fieldName(section);
}

// Asked for every row a view lays out: the flags of a table model, worked out without asking for its counts.
Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemNeverHasChildren;
    // Only indexes of this model are selectable and enabled; an index of another model still gets
    // its editable flag from the column.
    if (index.model() == this)
        f |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Dataset *ds = dataset();
    if (ds && !ds->isFieldReadOnly(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}
