#pragma once

#include <QObject>

class Dataset;

// What views and detail datasets bind to. It forwards its dataset's changes, so a view can be pointed at another
// dataset without rebinding every signal.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Dataset *dataset, QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    // The dataset is in edit or insert state.
    bool isEditing() const;

signals:
    void datasetChanged(Dataset *dataset);
    void rowsReset();
    void currentChanged(int row);
    void rowChanged(int row);
    void stateChanged();

private:
    Dataset *dataset_ = nullptr;
};
