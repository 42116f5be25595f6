/*
 * Packs a row of QVariants into one malloc'd block of tagged cells behind an 8-byte header, and
 * decodes them back with their exact types. Writer appends cells to a reusable byte vector, and
 * take() copies them behind a header whose reference count starts at 1. CompactRow copies share
 * the block and bump that count; release() frees the block when the last holder goes. Reading
 * walks cells with skipCell from the header on, and readCell decodes one. setValue and assign
 * never touch a shared block: they write a new one.
 */
#include "platform/db/CompactRow.h"

#include <QDateTime>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The type byte of a cell; what follows it.
enum Tag : uint8_t {
    Null,          // varint: the QMetaType id of the null value
    Integer,       // varint: QMetaType id, zigzag varint: the value (Int, LongLong, Short, ...)
    Unsigned,      // varint: QMetaType id, varint: the value (UInt, ULongLong, ...)
    Double,        // 8 bytes
    False,         // bool
    True,          // bool
    Latin1,        // varint: characters, then one byte each
    Utf16,         // varint: code units, then two bytes each
    Bytes,         // varint: size, then the bytes (QByteArray)
    LocalDateTime, // zigzag varint: Julian day, varint: milliseconds of the day
    Date,          // zigzag varint: Julian day
    Other,         // a pointer to a QVariant of its own (types no back end hands out for our columns)
};

// Reference count at offset 0, cell count at offset 4, flags at offset 6; cells start right after.
constexpr size_t headerSize = 8;
// Set by take() when any cell is Other, so release() walks the cells to delete the owned QVariants
// only when one exists.
constexpr uint16_t hasOther = 0x1;

// Maps signed to unsigned so that small magnitudes give short varints: 0→0, -1→1, 1→2, -3→5, 3→6.
quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
// Inverse of zigzag: 5 gives 5>>1 = 2, XOR -1 (low bit set), which is -3.
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Reads seven bits per byte, low bits first, while the high bit is set, and leaves p after the
// last byte: 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
quint64 readVarint(const uint8_t *&p)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
}

// Must follow exactly the layout the Writer puts after each tag; cell(), values() and release()
// all step from cell to cell through it.
const uint8_t *skipCell(const uint8_t *p)
{
    switch (*p++) {
    case Null: case Date:
        readVarint(p);
        return p;
    case Integer: case Unsigned: case LocalDateTime:
        readVarint(p);
        readVarint(p);
        return p;
    case Double: case Other:
        return p + 8;
    case Latin1: case Bytes: {
        const quint64 n = readVarint(p);
        return p + n;
    }
    case Utf16: {
        const quint64 n = readVarint(p);
        return p + 2 * n;
    }
    default:
        return p;
    }
}

QVariant readCell(const uint8_t *p)
{
    switch (*p++) {
    case Null:
        // A QVariant built from a QMetaType alone is a null of that type, so a NULL typed as Int
        // comes back as a null Int.
        return QVariant(QMetaType(int(readVarint(p))));
    case Integer: {
        const int id = int(readVarint(p));
        const qint64 v = unzigzag(readVarint(p));
        if (id == QMetaType::LongLong)
            return QVariant(v);
        if (id == QMetaType::Int)
            return QVariant(int(v));
        // Other signed ids, such as Short or Char, are rebuilt from the 64-bit value by conversion
        // to the stored type.
        QVariant out(v);
        out.convert(QMetaType(id));
        return out;
    }
    case Unsigned: {
        const QMetaType type(int(readVarint(p)));
        QVariant out(quint64(readVarint(p)));
        if (type.id() != QMetaType::ULongLong)
            out.convert(type);
        return out;
    }
    case Double: {
        double v;
        // The value sits at any byte offset in the block, so it is copied out rather than read
        // through a double pointer.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case False:
        return false;
    case True:
        return true;
    case Latin1: {
        const qsizetype n = qsizetype(readVarint(p));
        // Also reads plain-ASCII text stored by addUtf8, whose bytes are the same in Latin-1.
        return QString::fromLatin1(reinterpret_cast<const char *>(p), n);
    }
    case Utf16: {
        const qsizetype n = qsizetype(readVarint(p));
        // The UTF-16 units were stored in the machine's own byte order by putRaw, so they are
        // copied straight into the string's buffer.
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p, size_t(n) * 2);
        return s;
    }
    case Bytes: {
        const qsizetype n = qsizetype(readVarint(p));
        return QByteArray(reinterpret_cast<const char *>(p), n);
    }
    case LocalDateTime: {
        const QDate date = QDate::fromJulianDay(unzigzag(readVarint(p)));
        // Built without a time spec, which gives local time, matching the only QDateTime values
        // addVariant encodes this way.
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(readVarint(p))));
    }
    case Date:
        return QDate::fromJulianDay(unzigzag(readVarint(p)));
    case Other: {
        const QVariant *v;
        std::memcpy(&v, p, sizeof v);
        // Hands back a copy; the pointed-to QVariant stays owned by the block until release()
        // deletes it.
        return *v;
    }
    default:
        return QVariant();
    }
}

// The metatype ids that addVariant stores as Integer cells, with their id kept for readCell.
bool isSignedInteger(int id)
{
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Short || id == QMetaType::Long
        || id == QMetaType::SChar || id == QMetaType::Char;
}

// The metatype ids that addVariant stores as Unsigned cells.
bool isUnsignedInteger(int id)
{
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::UShort || id == QMetaType::ULong
        || id == QMetaType::UChar;
}

}  // namespace

CompactRow::CompactRow(const QVector<QVariant> &values)
{
    assign(values);
}

CompactRow::~CompactRow()
{
    release();
}

CompactRow::CompactRow(const CompactRow &other) : data_(other.data_)
{
    // Another holder of the same block: only the reference count at offset 0 changes, atomically,
    // since copies may live in different threads.
    if (data_)
        std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(data_)).fetch_add(1, std::memory_order_relaxed);
}

CompactRow &CompactRow::operator=(const CompactRow &other)
{
    if (this != &other) {
        // The copy takes its reference before the move releases the old block, so assigning a row
        // that shares this block never frees it in between.
        CompactRow copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CompactRow &CompactRow::operator=(CompactRow &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

void CompactRow::release()
{
    if (!data_)
        return;
    uint8_t *data = data_;
    data_ = nullptr;
    // fetch_sub returns the count before the decrement, so more than 1 means other holders remain.
    if (std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t *>(data)).fetch_sub(1, std::memory_order_acq_rel) > 1)
        return;   // still shared
    // Put back because size() reads the cell count through data_.
    data_ = data;
    uint16_t flags;
    std::memcpy(&flags, data_ + 6, 2);
    if (flags & hasOther) {
        const uint8_t *p = data_ + headerSize;
        // Walks every cell, since an Other cell may sit in any column.
        for (int i = 0; i < size(); ++i) {
            if (*p == Other) {
                QVariant *v;
                std::memcpy(&v, p + 1, sizeof v);
                delete v;
            }
            p = skipCell(p);
        }
    }
    std::free(data_);
    data_ = nullptr;
}

int CompactRow::size() const
{
    // A default-constructed or moved-from row has no block and no cells.
    if (!data_)
        return 0;
    uint16_t count;
    std::memcpy(&count, data_ + 4, 2);
    return count;
}

const uint8_t *CompactRow::cell(int column) const
{
    if (column < 0 || column >= size())
        return nullptr;
    const uint8_t *p = data_ + headerSize;
    // Column n costs n skips from the first cell.
    for (int i = 0; i < column; ++i)
        p = skipCell(p);
    return p;
}

QVariant CompactRow::value(int column) const
{
    const uint8_t *p = cell(column);
    return p ? readCell(p) : QVariant();
}

QVector<QVariant> CompactRow::values() const
{
    QVector<QVariant> out;
    out.reserve(size());
    // With no block, size() is 0 and the loop never reads p.
    const uint8_t *p = data_ ? data_ + headerSize : nullptr;
    for (int i = 0; i < size(); ++i) {
        out.append(readCell(p));
        p = skipCell(p);
    }
    return out;
}

void CompactRow::setValue(int column, const QVariant &value)
{
    // Decodes all cells, changes one and writes a new block through assign(), so other rows
    // sharing the old block keep their value; an out-of-range column changes nothing.
    QVector<QVariant> all = values();
    if (column < 0 || column >= all.size())
        return;
    all[column] = value;
    assign(all);
}

void CompactRow::assign(const QVector<QVariant> &values)
{
    Writer w;
    for (const QVariant &v : values)
        w.addVariant(v);
    *this = w.take();
}

// ---------------------------------------------------------------------------------------------------- Writer

void CompactRow::Writer::putVarint(quint64 value)
{
    // Example: 300 is written as 0xAC (low seven bits 0x2C plus the continuation bit), then 0x02.
    while (value >= 0x80) {
        put(uint8_t(value) | 0x80);
        value >>= 7;
    }
    put(uint8_t(value));
}

void CompactRow::Writer::putRaw(const void *bytes, size_t size)
{
    const auto *b = static_cast<const uint8_t *>(bytes);
    buffer_.insert(buffer_.end(), b, b + size);
}

void CompactRow::Writer::addNull(int metaTypeId)
{
    put(Null);
    putVarint(quint64(metaTypeId));
    ++count_;
}

void CompactRow::Writer::addInteger(qint64 value, int metaTypeId)
{
    put(Integer);
    putVarint(quint64(metaTypeId));
    putVarint(zigzag(value));
    ++count_;
}

void CompactRow::Writer::addDouble(double value)
{
    put(Double);
    putRaw(&value, sizeof value);
    ++count_;
}

void CompactRow::Writer::addUtf8(const char *text, qsizetype bytes)
{
    // Any byte of 0x80 or more means non-ASCII UTF-8; the text is then decoded and goes through
    // addString, which may still choose Latin1 (é is U+00E9).
    for (qsizetype i = 0; i < bytes; ++i)
        if (uint8_t(text[i]) >= 0x80) {
            addString(QString::fromUtf8(text, bytes));
            return;
        }
    put(Latin1);   // plain ASCII: the same bytes
    putVarint(quint64(bytes));
    putRaw(text, size_t(bytes));
    ++count_;
}

void CompactRow::Writer::addString(const QString &text)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(text.constData());
    bool latin1 = true;
    // Stops at the first unit of 0x100 or more: "Grüße" stays Latin1, but "€" (U+20AC) makes the
    // whole text UTF-16.
    for (qsizetype i = 0; latin1 && i < text.size(); ++i)
        latin1 = u[i] < 0x100;
    if (latin1) {
        put(Latin1);
        putVarint(quint64(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            put(uint8_t(u[i]));
    } else {
        put(Utf16);
        putVarint(quint64(text.size()));
        putRaw(u, size_t(text.size()) * 2);
    }
    ++count_;
}

void CompactRow::Writer::addBytes(const char *bytes, qsizetype size)
{
    put(Bytes);
    putVarint(quint64(size));
    putRaw(bytes, size_t(size));
    ++count_;
}

void CompactRow::Writer::addLocalDateTime(const QDate &date, const QTime &time)
{
    // Read back, the cell is made QDateTime(date, time), as the value would have been made here.
    if (!date.isValid() || !time.isValid()) {
        // Neither an invalid date nor an invalid time can go into the day/millisecond form;
        // addVariant stores the invalid QDateTime as an Other cell.
        addVariant(QDateTime(date, time));
        return;
    }
    put(LocalDateTime);
    putVarint(zigzag(date.toJulianDay()));
    putVarint(quint64(time.msecsSinceStartOfDay()));
    ++count_;
}

void CompactRow::Writer::addVariant(const QVariant &value)
{
    const int id = value.typeId();
    // Checked before the type switch, so a null of any type, even one with no cell form of its
    // own, becomes a Null cell with its type id.
    if (value.isNull()) {   // a typed NULL comes back as the same typed NULL
        addNull(id);
        return;
    }
    switch (id) {
    case QMetaType::QString:
        addString(value.toString());
        return;
    case QMetaType::Double:
        addDouble(value.toDouble());
        return;
    case QMetaType::Bool:
        // The tag alone holds the value; False and True carry no payload.
        put(value.toBool() ? True : False);
        ++count_;
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        addBytes(b.constData(), b.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only valid local-time values fit the form readCell rebuilds as local time; UTC or offset
        // values, and invalid ones, fall through to Other so their spec is kept.
        if (!dt.isValid() || dt.timeSpec() != Qt::LocalTime)
            break;
        put(LocalDateTime);
        putVarint(zigzag(dt.date().toJulianDay()));
        putVarint(quint64(dt.time().msecsSinceStartOfDay()));
        ++count_;
        return;
    }
    case QMetaType::QDate:
        // An invalid date falls through to Other, since its Julian day cannot be rebuilt.
        if (!value.toDate().isValid())
            break;
        put(Date);
        putVarint(zigzag(value.toDate().toJulianDay()));
        ++count_;
        return;
    default:
        if (isSignedInteger(id)) {
            addInteger(value.toLongLong(), id);
            return;
        }
        if (isUnsignedInteger(id)) {
            put(Unsigned);
            putVarint(quint64(id));
            putVarint(value.toULongLong());
            ++count_;
            return;
        }
        break;
    }
    // Any type without a compact form: the cell holds a pointer to a heap copy, and owns_ makes
    // take() set hasOther.
    put(Other);
    owns_ = true;
    QVariant *copy = new QVariant(value);
    putRaw(&copy, sizeof copy);
    ++count_;
}

CompactRow CompactRow::Writer::take()
{
    CompactRow row;
    // The block is the header followed by a byte-for-byte copy of the buffer.
    row.data_ = static_cast<uint8_t *>(std::malloc(headerSize + buffer_.size()));
    const uint32_t references = 1;
    const uint16_t count = uint16_t(count_), flags = owns_ ? hasOther : 0;
    std::memcpy(row.data_, &references, 4);
    std::memcpy(row.data_ + 4, &count, 2);
    std::memcpy(row.data_ + 6, &flags, 2);
    // With no cells added, the block is only the header, with a cell count of 0.
    if (!buffer_.empty())
        std::memcpy(row.data_ + headerSize, buffer_.data(), buffer_.size());
    // clear() keeps the vector's capacity, so the next row reuses the allocation; the count and
    // owns_ start afresh for it.
    buffer_.clear();
    count_ = 0;
    owns_ = false;
    return row;
}
