#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTreeWidget>

class ReportDesignDocument;

// The report's parts as a tree (report, page, bands, their objects); choosing an entry selects it on the page.
class ReportStructureTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ReportStructureTree(QWidget *parent = nullptr);

    void fill(const ReportDesignDocument &document);
    void select(const QStringList &names);

signals:
    void itemsSelected(const QStringList &names);

private:
    bool filling_ = false;
};

// The datasets the report can use and their fields. A field dragged onto a band becomes a text object showing it.
class ReportDataTree : public QTreeWidget
{
    Q_OBJECT
public:
    // A dataset's user name and its fields.
    using DataSet = QPair<QString, QStringList>;

    explicit ReportDataTree(QWidget *parent = nullptr);

    // The datasets offered, then those the template names that are not offered (without fields).
    void fill(const QList<DataSet> &dataSets, const QStringList &templateDataSets);
    QStringList dataSetNames() const;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};
