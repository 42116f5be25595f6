#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class DataSource;
class Dataset;

// A Qt table model over a data source: one row per visible record, one column per field, headers are field names.
// Editing a cell moves the dataset to that row and starts an edit; the pending edit is posted by the owner
// (as every edit of the program is), not by the model.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(DataSource *source, QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    Dataset *dataset() const;

    // The header's QMetaType id of what a column's field stores (whole numbers, numbers, dates, date-times, else
    // text), by which a grid gives its number and date cells their input rules.
    static constexpr int ValueTypeRole = Qt::UserRole + 2;

    // Where the field of a column is found (-1 when none).
    int columnOfField(const QString &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebind();
    QPointer<DataSource> source_;
    QMetaObject::Connection connections_[3];
};
