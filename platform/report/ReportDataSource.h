#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <vector>

// What a report reads its rows from. The program adapts its own datasets to this; the engine knows nothing else
// about them. A data band walks its source with first(), then next() until eof(); objects read the current row's
// values by field name (without regard to case). open() runs once when a report starts using the source.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    // The name templates use for it ([Name."field"]).
    virtual QString userName() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual void open() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The current row's value; an invalid QVariant for a field the source does not have or when at the end.
    virtual QVariant value(const QString &field) const = 0;
    // From the next first() on, walks its rows in this order: order[i] is the place, in the walk as it stands, of
    // the i-th row to give. An empty order walks them as they stand. False: the source keeps its own order.
    virtual bool setWalkOrder(const std::vector<int> &order)
    {
        (void)order;
        return false;
    }
};

// Rows held in memory: for tests, benchmarks and small lists the program builds itself.
class ReportTable : public ReportDataSource
{
public:
    ReportTable(const QString &userName, const QStringList &fields);

    void addRow(const QVariantList &values);
    int rowCount() const { return int(rows_.size()); }

    QString userName() const override { return name_; }
    QStringList fieldNames() const override { return fields_; }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= rows_.size(); }
    QVariant value(const QString &field) const override;

private:
    QString name_;
    QStringList fields_;
    QVector<QVariantList> rows_;
    qsizetype row_ = 0;
};
