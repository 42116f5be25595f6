/*
 * Adapts the data module's datasets to the report engine's row interface. The plain source moves
 * the dataset's own cursor and reads its current record. The grid walker instead takes a list of
 * dataset row numbers from a callback at each first(), optionally permuted by an order the engine
 * supplies, and moves the dataset to each row in turn. The linked source re-applies its
 * master-detail link lazily, when a read finds that the master has moved. The label source yields
 * one computed row (text, colour, PNG swatch) from the master's current record.
 */
#include "app/data/ReportDatasets.h"

#include "app/data/LabelColours.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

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
    // afterMove runs only when the move landed on a record, so a hook never sees a step past the
    // end or an empty dataset.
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
    // An inactive or empty dataset counts as finished, so a band over it prints no rows.
    return !dataset_->isActive() || dataset_->isEmpty() || dataset_->eof();
}

QVariant DatasetReportSource::value(const QString &field) const
{
    if (!dataset_->isActive() || dataset_->isEmpty())
        return {};
    const int column = dataset_->fieldIndex(field);
    // An unknown field name gives a null QVariant rather than an error.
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
    // rows_ holds dataset row numbers; moveTo makes that row the dataset's current record.
    dataset()->moveTo(rows_[size_t(index_)]);
    if (afterMove)
        afterMove();
}

void GridWalkReportSource::open()
{
    // The previous run's walk order is dropped, so a grouped order applies only when the engine
    // sets it again for this run.
    order_.clear();
    DatasetReportSource::open();
}

bool GridWalkReportSource::setWalkOrder(const std::vector<int> &order)
{
    order_ = order;
    return true;
}

void GridWalkReportSource::first()
{
    // The rows are read afresh on every first(), so a second walk picks up grid changes made since
    // the last one.
    rows_ = dataset()->isActive() && visibleRows_ ? visibleRows_() : std::vector<int>();
    // order_ holds positions into rows_: rows {7,2,5} with order {2,0,1} walk as {5,7,2}. An order
    // whose length differs from the row count is ignored, and the grid's order is kept.
    if (!order_.empty() && order_.size() == rows_.size()) {
        std::vector<int> ordered;
        ordered.reserve(rows_.size());
        for (int place : order_)
            ordered.push_back(rows_[size_t(place)]);
        rows_ = std::move(ordered);
    }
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
    // The end depends only on the walk index, not on the dataset's cursor.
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
    // The link is re-applied only when the master dataset or its record number changed, so many
    // reads on one master record link once. open() resets the pair to {nullptr, -1}, so the first
    // read always links.
    if (masterData && std::pair{masterData, masterData->recNo()} != followed_) {
        dataset()->setMasterSource(master, masterFields_, detailFields_);
        followed_ = {masterData, masterData->recNo()};
    }
    return DatasetReportSource::value(field);
}

GageLabelReportSource::GageLabelReportSource(Dataset *master, SerialFields serialFields)
    : master_(master), serialFields_(std::move(serialFields))
{
}

QStringList GageLabelReportSource::fieldNames() const
{
    return {QStringLiteral("SerialText"), QStringLiteral("LabelText"), QStringLiteral("LabelColor"),
            QStringLiteral("LabelSwatch")};
}

QString GageLabelReportSource::masterText(const QString &field) const
{
    if (field.isEmpty() || !master_->isActive() || master_->isEmpty())
        return {};
    const Field f = master_->findField(field);
    return f.isValid() ? f.asString() : QString();
}

QVariant GageLabelReportSource::value(const QString &field) const
{
    if (eof() || !master_->isActive() || master_->isEmpty())
        return {};
    if (field.compare(QLatin1String("SerialText"), Qt::CaseInsensitive) == 0) {
        const QStringList chosen = serialFields_ ? serialFields_() : QStringList();
        // A missing chosen field name becomes an empty string, and masterText returns empty for
        // it.
        return LabelColours::serial_label_text(masterText(QStringLiteral("gagesn")), masterText(chosen.value(0)),
                                               masterText(chosen.value(1)));
    }
    // Every read computes the due date, style and text, since all three label fields depend on
    // them.
    const QDate due = LabelColours::due_date_of(master_->findField(QStringLiteral("duedate")).value());
    const QVariant frequency = master_->findField(QStringLiteral("frequency")).value();
    const QDate today = QDate::currentDate();
    const LabelColours::Style style =
        LabelColours::label_style(due, frequency, today, TarnwickTypes::start_year, TarnwickTypes::color_cycle_length);
    // A due year before the cycle has no colour: the label shows its year without one.
    const QString text = style == LabelColours::NoStyle ? QString::number(due.year())
                                                        : LabelColours::page_label_text(due, frequency, today);
    const QColor colour = LabelColours::style_colour(style, TarnwickTypes::year_colors);
    if (field.compare(QLatin1String("LabelText"), Qt::CaseInsensitive) == 0)
        return text;
    if (field.compare(QLatin1String("LabelColor"), Qt::CaseInsensitive) == 0)
        return colour.isValid() ? colour.name() : QString();
    if (field.compare(QLatin1String("LabelSwatch"), Qt::CaseInsensitive) != 0)
        return {};
    // The colour label as the Calibration page draws it: the colour with its text centred, in a dark frame.
    QImage swatch(240, 120, QImage::Format_RGB32);
    swatch.fill(colour.isValid() ? colour : QColor(Qt::white));
    QPainter painter(&swatch);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(swatch.rect().adjusted(2, 2, -2, -2));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    // Luma from the 0.299/0.587/0.114 weights below 140 counts as dark and gets white text. Pure
    // blue gives about 29, so white text; yellow gives about 226, so black text.
    const bool dark = colour.isValid() && 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue() < 140;
    painter.setPen(dark ? Qt::white : Qt::black);
    painter.drawText(swatch.rect(), Qt::AlignCenter, text);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    swatch.save(&buffer, "PNG");
    return png;
}
