/*
 * Turns a PreparedReport into a versioned QDataStream byte array and back, and saves or loads it
 * through the shared file helpers. prepared_report_data writes a header (magic, format version,
 * title, page count), then each page's paper, size and items through writeItem.
 * read_prepared_report_data reads the same order back through readItem, readColor and readBars, so
 * the writer and the readers must change together, field by field. Every count is checked against
 * a fixed ceiling and against the bytes still left before anything is reserved. The caller's
 * report is replaced only once the whole stream has been read to its end.
 */
#include "platform/report/ReportPreparedFile.h"

#include "platform/ini/ReadFile.h"
#include "platform/ini/ReplaceFile.h"

#include <QBuffer>
#include <QDataStream>

#include <algorithm>

namespace {

constexpr quint32 Magic = 0x54505250;   // "TPRP"
constexpr quint16 Version = 2;   // 2: turned and rich text
constexpr auto StreamVersion = QDataStream::Qt_6_0;

// Bounds of what a file may claim before its contents are read: a damaged count must not allocate without end.
constexpr quint32 MaxPages = 100000, MaxItems = 1000000, MaxList = 1000000;

// The fewest bytes one entry of each counted list takes in the file: a count is believed only when the rest of
// the file can hold that many entries, so a damaged count is refused before anything is allocated for it.
constexpr qint64 PageBytes = 16 + 16 + 4;   // paper, size, item count
constexpr qint64 ItemBytes = 4 + 32 + 4 + 4;   // kind, rectangle, text, run count
constexpr qint64 RunBytes = 4 + 4;   // kind, text
constexpr qint64 BarBytes = 32;   // a rectangle

// Divides the bytes left by the entry size instead of multiplying the count, so a count near 2^32
// cannot overflow. For example, 80 bytes left with 32-byte bars admits at most 2 bars. A stream
// without a device always fails.
bool fits(const QDataStream &in, quint32 count, qint64 entryBytes)
{
    const QIODevice *device = in.device();
    return device && qint64(count) <= (device->size() - device->pos()) / entryBytes;
}

// Qt's own reading of a list reserves room for the count the file claims before it reads an entry.
bool readBars(QDataStream &in, QList<QRectF> *bars)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > MaxList || !fits(in, count, BarBytes))
        return false;
    // Reached only after the count passed both the ceiling and the bytes-left check, so the
    // reservation is bounded by both.
    bars->reserve(qsizetype(count));
    // Stops at the first failed read. The final status decides the result, so a stream cut short
    // yields false even though some bars were already appended.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QRectF bar;
        in >> bar;
        bars->append(bar);
    }
    return in.status() == QDataStream::Ok;
}

// The order of these writes is the file format: readItem reads exactly this sequence. The
// barcode's four fields follow only when its flag is true, and rotation and markup are read back
// only from version 2 files.
void writeItem(QDataStream &out, const PreparedItem &item)
{
    out << qint32(item.kind) << item.rect << item.text << quint32(item.runs.size());
    for (const PreparedItem::Run &run : item.runs)
        out << qint32(run.kind) << run.text;
    out << item.font << item.color << qint32(item.alignment) << item.wordWrap << item.fill;
    out << qint32(item.frame.sides) << item.frame.width << item.frame.color << qint32(item.frame.style);
    out << item.shape << item.diagonal << item.image << item.keepAspectRatio << item.center << item.checked
        << item.cross << bool(item.barcode);
    if (item.barcode)
        out << item.barcode->bars << item.barcode->size << item.barcode->square << item.barcode->error;
    out << item.showText << qint32(item.outlineLevel) << item.outlineText;
    out << qint32(item.rotation) << item.markup;
}

// A colour as QDataStream writes it (spec, alpha, three components, padding), its spec checked first: Qt's own
// reading takes any number as the colour's kind (QColor::Spec).
bool readColor(QDataStream &in, QColor *color)
{
    // Reads the raw fields by hand so the spec can be range-checked first. It then writes them
    // into a scratch stream of the same version and lets QColor's own operator read them, so the
    // byte layout stays what writeItem's `out << item.color` produced.
    qint8 spec = 0;
    quint16 values[5] = {};
    in >> spec;
    for (quint16 &v : values)
        in >> v;
    // The status check catches a stream cut short; the spec must lie between Invalid and
    // ExtendedRgb.
    if (in.status() != QDataStream::Ok || spec < QColor::Invalid || spec > QColor::ExtendedRgb)
        return false;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(in.version());
    out << spec;
    for (quint16 v : values)
        out << v;
    QDataStream back(bytes);
    back.setVersion(in.version());
    back >> *color;
    return back.status() == QDataStream::Ok;
}

bool readItem(QDataStream &in, quint16 version, PreparedItem *item)
{
    qint32 kind = 0, alignment = 0, sides = 0, style = 0, level = -1;
    quint32 runs = 0;
    in >> kind >> item->rect >> item->text >> runs;
    // The kind and the run count are validated before any run is read; the run count is held to
    // MaxList and to the bytes left.
    if (in.status() != QDataStream::Ok || kind < PreparedItem::Text || kind > PreparedItem::Barcode || runs > MaxList
        || !fits(in, runs, RunBytes))
        return false;
    item->kind = PreparedItem::Kind(kind);
    for (quint32 i = 0; i < runs && in.status() == QDataStream::Ok; ++i) {
        PreparedItem::Run run;
        qint32 runKind = 0;
        in >> runKind >> run.text;
        // A run kind outside Literal..TotalPages refuses the whole item; a failed read of run.text
        // shows in the final status check.
        if (runKind < PreparedItem::Run::Literal || runKind > PreparedItem::Run::TotalPages)
            return false;
        run.kind = PreparedItem::Run::Kind(runKind);
        item->runs.append(run);
    }
    in >> item->font;
    if (!readColor(in, &item->color))
        return false;
    in >> alignment >> item->wordWrap;
    if (!readColor(in, &item->fill))
        return false;
    in >> sides >> item->frame.width;
    if (!readColor(in, &item->frame.color))
        return false;
    in >> style;
    item->alignment = alignment;
    item->frame.sides = sides;
    // An out-of-range pen style is pulled to the nearest end instead of being refused: 99 becomes
    // DashDotDotLine and -3 becomes NoPen.
    item->frame.style = Qt::PenStyle(std::clamp(style, 0, int(Qt::DashDotDotLine)));
    bool barcode = false;
    in >> item->shape >> item->diagonal >> item->image >> item->keepAspectRatio >> item->center >> item->checked
        >> item->cross >> barcode;
    // The shape is allocated only when the flag was set, and it is attached to the item only after
    // its bars were read.
    if (barcode) {
        auto shape = std::make_shared<BarcodeShape>();
        if (!readBars(in, &shape->bars))
            return false;
        in >> shape->size >> shape->square >> shape->error;
        item->barcode = shape;
    }
    in >> item->showText >> level >> item->outlineText;
    // Any level below -1 becomes -1, so -7 reads as -1.
    item->outlineLevel = std::max(-1, level);
    // Version 1 files carry no rotation or markup, so those fields keep the item's defaults.
    if (version >= 2) {
        qint32 rotation = 0;
        in >> rotation >> item->markup;
        // Brings any angle into 0..359, negatives included: -90 % 360 is -90, plus 360 gives 270;
        // 450 gives 90.
        item->rotation = ((rotation % 360) + 360) % 360;
    }
    return in.status() == QDataStream::Ok;
}

}  // namespace

QByteArray prepared_report_data(const PreparedReport &report)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << Magic << Version << report.title << quint32(report.pages.size());
    for (const PreparedPage &page : report.pages) {
        out << page.paper << page.size << quint32(page.items.size());
        for (const PreparedItem &item : page.items)
            writeItem(out, item);
    }
    return bytes;
}

bool read_prepared_report_data(const QByteArray &bytes, PreparedReport *report, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    quint32 magic = 0, pages = 0;
    quint16 version = 0;
    in >> magic >> version;
    // The magic is checked before the version, so a foreign or very short byte array gets the "not
    // a prepared report" message.
    if (in.status() != QDataStream::Ok || magic != Magic)
        return fail(QStringLiteral("The file is not a prepared report"));
    // Lower versions are accepted (readItem skips the fields they lack); only a higher one is
    // refused.
    if (version > Version)
        return fail(QStringLiteral("The prepared report was saved by a later version of the program (format %1)").arg(version));
    const QString damaged = QStringLiteral("The prepared report is damaged and cannot be shown");
    // Reads into a local so the caller's report stays untouched on any failure.
    PreparedReport read;
    in >> read.title >> pages;
    if (in.status() != QDataStream::Ok || pages > MaxPages || !fits(in, pages, PageBytes))
        return fail(damaged);
    for (quint32 p = 0; p < pages; ++p) {
        PreparedPage page;
        quint32 items = 0;
        in >> page.paper >> page.size >> items;
        // Width and height must each lie in (0, 1e6). The negated form also refuses NaN, since
        // every comparison with NaN is false.
        if (in.status() != QDataStream::Ok || items > MaxItems || !fits(in, items, ItemBytes)
            || !(page.size.width() > 0 && page.size.width() < 1e6)
            || !(page.size.height() > 0 && page.size.height() < 1e6))
            return fail(damaged);
        for (quint32 i = 0; i < items; ++i) {
            PreparedItem item;
            if (!readItem(in, version, &item))
                return fail(damaged);
            page.items.push_back(std::move(item));
        }
        read.pages.push_back(std::move(page));
    }
    // Trailing bytes after the last page count as damage, just as a short stream does.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return fail(damaged);
    if (read.pages.empty())
        return fail(QStringLiteral("The prepared report has no pages"));
    *report = std::move(read);
    return true;
}

bool save_prepared_report(const PreparedReport &report, const QString &path, QString *error)
{
    // Writes the whole byte array in a single replace_file call and passes its error message
    // through.
    return replace_file(path, prepared_report_data(report), false, error);
}

bool load_prepared_report(const QString &path, PreparedReport *report, QString *error)
{
    QByteArray bytes;
    QString why;
    // The file is read only up to PreparedFileLimit, before any parsing.
    if (!readfile::read(path, &bytes, &why, PreparedFileLimit)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read (%2).").arg(path, why);
        return false;
    }
    // On a parse failure, the parser's message in *error is prefixed with the path; when error is
    // null, nothing is written.
    if (!read_prepared_report_data(bytes, report, error)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    return true;
}
