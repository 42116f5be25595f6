#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <vector>

// One row of a dataset, held compactly: its cells one after another in a single block, each a type byte and its
// value's bytes (whole numbers as variable-length integers, texts of Latin-1 characters one byte each, others as
// UTF-16). A cell keeps its exact type: value() hands back the QVariant that was put in, of the same type, null
// or not. A value a view shows as text is made only when the view asks (Field::displayText).
//
// Rows are shared, never changed in place: copies of a row (two datasets that read the same rows) share its block.
//
// Reading a column walks the row's cells: rows are narrow (tens of columns), and walking them costs far less than
// a QVariant and a heap string per cell, which is what this replaces.
class CompactRow
{
public:
    CompactRow() = default;
    explicit CompactRow(const QVector<QVariant> &values);
    ~CompactRow();
    CompactRow(CompactRow &&other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    CompactRow &operator=(CompactRow &&other) noexcept;
    // Copies share the block; a change gives the changed row a block of its own.
    CompactRow(const CompactRow &other);
    CompactRow &operator=(const CompactRow &other);

    int size() const;
    QVariant value(int column) const;   // an invalid QVariant for a column out of range
    QVector<QVariant> values() const;
    void setValue(int column, const QVariant &value);
    void assign(const QVector<QVariant> &values);

    // Builds rows cell by cell, reusing its buffer from row to row.
    class Writer
    {
    public:
        void addNull(int metaTypeId);
        void addInteger(qint64 value, int metaTypeId = QMetaType::LongLong);
        void addDouble(double value);
        void addUtf8(const char *text, qsizetype bytes);   // as a QString
        void addString(const QString &text);
        void addBytes(const char *bytes, qsizetype size);   // as a QByteArray
        void addVariant(const QVariant &value);
        // As addVariant(QDateTime(date, time)) (local time), without working out the time zone of each value.
        void addLocalDateTime(const QDate &date, const QTime &time);
        CompactRow take();   // the row of the cells added since the last take

    private:
        void put(uint8_t byte) { buffer_.push_back(byte); }
        void putVarint(quint64 value);
        void putRaw(const void *bytes, size_t size);
        std::vector<uint8_t> buffer_;
        int count_ = 0;
        bool owns_ = false;
    };

private:
    uint8_t *data_ = nullptr;   // [references: uint32][cell count: uint16][flags: uint16][cells...]
    const uint8_t *cell(int column) const;
    void release();
};
