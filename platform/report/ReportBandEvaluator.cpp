/*
 * Turns one band of a template into placed items for one data line. evaluate walks the band's
 * visible objects and builds an item for each kind. It grows text boxes to fit their text, moves
 * the objects below a grown box down, then stretches MaxHeight objects to the band's final height.
 * Data values come through fieldValue, which looks the source up by lowercased name and records
 * each missing dataset or field once in problems_. Page numbers and the page total stay
 * placeholders (runs, markup), filled in by textOn and markupOn at paint time. Pictures read from
 * files are cached by path for the evaluator's life.
 */
#include "platform/report/ReportBandEvaluator.h"

#include "platform/ini/ReadImage.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportComparison.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportRichText.h"

#include <QDir>
#include <QFontMetricsF>

#include <algorithm>
#include <numeric>

namespace {

// Padding around text: it is laid out in the width less 2*GapX, and 2*GapY is added to its height.
// A 100 px box leaves 96 px for the text, and 14 px of text needs 16 px.
constexpr double GapX = 2, GapY = 1;

}  // namespace

ReportBandEvaluator::ReportBandEvaluator(const QHash<QString, ReportDataSource *> &sources, const QDateTime &now,
                                         const QString &folder)
    : sources_(sources), now_(now), folder_(folder)
{
}

ReportDataSource *ReportBandEvaluator::source(const QString &userName) const
{
    // Only the lookup is lowercased, so the hash given to the constructor must have lowercased
    // keys, as Report::layout builds it.
    return sources_.value(userName.toLower());
}

void ReportBandEvaluator::problem(const QString &text)
{
    // Each text is listed once, so a field missing on every line of a dataset yields a single
    // problem.
    if (!problems_.contains(text))
        problems_.append(text);
}

QVariant ReportBandEvaluator::fieldValue(const QString &dataSet, const QString &field)
{
    ReportDataSource *ds = source(dataSet);
    if (!ds) {
        problem(QStringLiteral("Dataset \"%1\" not found").arg(dataSet));
        return {};
    }
    // The field name is checked without regard to case, but the source is asked for it as it was
    // written.
    if (!ds->fieldNames().contains(field, Qt::CaseInsensitive)) {
        problem(QStringLiteral("Field \"%1\".\"%2\" not found").arg(dataSet, field));
        return {};
    }
    return ds->value(field);
}

QVariant ReportBandEvaluator::boundValue(const ReportObject &object)
{
    // A direct dataset and field binding wins over the expression.
    if (!object.dataSet.isEmpty() && !object.dataField.isEmpty())
        return fieldValue(object.dataSet, object.dataField);
    if (object.expression.isEmpty())
        return {};
    QString expression = object.expression.trimmed();
    // Strips the object's delimiters: with "[" and "]", "[Orders.Total]" becomes "Orders.Total".
    if (expression.startsWith(object.openDelimiter) && expression.endsWith(object.closeDelimiter))
        expression = expression.mid(object.openDelimiter.size(), expression.size() - object.openDelimiter.size() - object.closeDelimiter.size());
    const ReportExpression e = ReportExpression::parse(expression);
    if (e.kind == ReportExpression::DataField)
        return fieldValue(e.dataSet, e.field);
    // Anything but a plain field reference is reported and yields an invalid value.
    problem(QStringLiteral("%1: expression %2 not supported").arg(object.name, object.expression));
    return {};
}

bool ReportBandEvaluator::conditionField(const QString &condition, QString *dataSet, QString *field)
{
    QString text = condition.trimmed();
    // Square brackets are stripped here whatever delimiters the object uses.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    const ReportExpression e = ReportExpression::parse(text);
    if (e.kind != ReportExpression::DataField)
        return false;
    *dataSet = e.dataSet;
    *field = e.field;
    return true;
}

QString ReportBandEvaluator::conditionValue(const QString &condition)
{
    QString dataSet, field;
    if (!conditionField(condition, &dataSet, &field))
        return {};
    // Formatted with the default format. A condition that is not a field reference gives an empty
    // string.
    return format_report_value(fieldValue(dataSet, field), {});
}

void ReportBandEvaluator::expand(const ReportObject &object, PreparedItem *item)
{
    QString text = object.text;
    // A bound field is shown only when the object has no text of its own, formatted with the
    // object's format.
    if (text.isEmpty() && !object.dataSet.isEmpty() && !object.dataField.isEmpty()) {
        item->text = format_report_value(fieldValue(object.dataSet, object.dataField), object.format);
        return;
    }
    // Text objects that allow tags keep a rich form beside the plain one; values go into it escaped.
    const bool html = object.html && object.kind == ObjectKind::Memo;
    QString markup;
    // Without expressions the text is used as written. Only the html form is split into plain and
    // markup.
    if (!object.allowExpressions) {
        item->text = html ? reportrich::plain(text) : text;
        if (html)
            item->markup = reportrich::literal(text);
        return;
    }
    QList<PreparedItem::Run> runs;
    // Neighbouring literal pieces merge into one run, so a text with no page placeholders ends as
    // a single Literal run.
    auto literal = [&runs](const QString &t) {
        if (!runs.isEmpty() && runs.last().kind == PreparedItem::Run::Literal)
            runs.last().text += t;
        else
            runs.append(PreparedItem::Run{PreparedItem::Run::Literal, t});
    };
    // A value joins the plain literal run, and in markup it is added in its escaped form.
    auto value = [&](const QString &t) {
        literal(t);
        if (html)
            markup += reportrich::value(t);
    };
    for (const MemoSegment &part : split_memo_text(text, object.openDelimiter, object.closeDelimiter)) {
        if (!part.isExpression) {
            literal(html ? reportrich::plain(part.text) : part.text);
            if (html)
                markup += reportrich::literal(part.text);
            continue;
        }
        const ReportExpression &e = part.expression;
        switch (e.kind) {
        case ReportExpression::DataField: value(format_report_value(fieldValue(e.dataSet, e.field), object.format)); break;
        case ReportExpression::Date: value(format_report_value(now_.date(), object.format)); break;
        case ReportExpression::Time: value(now_.time().toString(QStringLiteral("HH:mm:ss"))); break;
        case ReportExpression::Now: value(format_report_value(now_, object.format)); break;
        case ReportExpression::Line: value(QString::number(line_)); break;
        // The page number and the total get runs of their own and placeholders in the markup,
        // filled in only when the page is painted.
        case ReportExpression::Page:
            runs.append(PreparedItem::Run{PreparedItem::Run::Page, {}});
            markup += reportrich::pagePlaceholder();
            break;
        case ReportExpression::TotalPages:
            runs.append(PreparedItem::Run{PreparedItem::Run::TotalPages, {}});
            markup += reportrich::totalPagesPlaceholder();
            break;
        // An expression the engine does not know is printed back as written, delimiters included,
        // e.g. "[Foo()]".
        case ReportExpression::Unknown: value(object.openDelimiter + part.text + object.closeDelimiter); break;
        }
    }
    // One literal run is stored as plain text with runs left empty, so textOn returns it directly.
    // Text with placeholders keeps its runs. An empty text sets neither.
    if (runs.size() == 1 && runs.first().kind == PreparedItem::Run::Literal)
        item->text = runs.first().text;
    else if (!runs.isEmpty())
        item->runs = runs;
    if (html)
        item->markup = markup;
}

const QPaintDevice &ReportBandEvaluator::measureDevice()
{
    // A fixed image, built once, so measured heights do not depend on the screen. 3780 dots per
    // metre × 0.0254 ≈ 96 dots per inch.
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);   // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return image;
}

double ReportBandEvaluator::textHeight(const PreparedItem &item, double width) const
{
    if (!item.markup.isEmpty())
        return reportrich::height(item.markupOn(999, 999), item.font, width - 2 * GapX, item.wordWrap, &measureDevice())
               + 2 * GapY;
    const QFontMetricsF metrics(item.font, &measureDevice());
    const QString text = item.textOn(999, 999);
    const int flags = (item.wordWrap ? Qt::TextWordWrap : 0) | (item.alignment & Qt::AlignHorizontal_Mask);
    // The width is at least 1 px and the height is practically unbounded. An empty text is
    // measured as one space, so an empty box still needs one line.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * GapX), 1e6), flags,
                                               text.isEmpty() ? QStringLiteral(" ") : text);
    return bounds.height() + 2 * GapY;
}

namespace {

// The text look shared by text objects and the text under a barcode.
PreparedItem textItem(PreparedItem::Kind kind, const ReportObject &object)
{
    PreparedItem item;
    item.kind = kind;
    item.font = object.font;
    item.color = object.fontColor;
    item.alignment = object.alignment;
    item.wordWrap = object.wordWrap;
    return item;
}

}  // namespace

PreparedItem ReportBandEvaluator::memo(const ReportObject &object)
{
    PreparedItem item = textItem(PreparedItem::Text, object);
    item.rotation = object.rotation;
    expand(object, &item);
    return item;
}

PreparedItem ReportBandEvaluator::picture(const ReportObject &object)
{
    PreparedItem item;
    item.kind = PreparedItem::Picture;
    item.keepAspectRatio = object.keepAspectRatio;
    item.center = object.center;
    const QVariant bound = boundValue(object);
    QString path;
    // A byte-array value is decoded as image data. If decoding fails, the image stays null.
    if (bound.typeId() == QMetaType::QByteArray) {
        item.image.loadFromData(bound.toByteArray());
        return item;
    }
    // The order is bound value, then file link, then stored image. The link is expanded like a
    // text, so it may hold fields and the date.
    if (bound.isValid()) {
        path = bound.toString();
    } else if (!object.fileLink.isEmpty()) {
        ReportObject link = object;
        link.text = object.fileLink;
        PreparedItem linkText;
        expand(link, &linkText);
        path = linkText.text;
    } else if (!object.storedImage.isNull()) {
        item.image = object.storedImage;
        return item;
    }
    path = path.trimmed();
    if (path.isEmpty())
        return item;
    // Relative paths are taken against folder_ when one was given.
    if (QDir::isRelativePath(path) && !folder_.isEmpty())
        path = QDir(folder_).filePath(path);
    // Keyed by the resolved path, and whatever read_image returns is kept, so each path is read at
    // most once per evaluator.
    auto cached = pictures_.constFind(path);
    if (cached == pictures_.constEnd())
        cached = pictures_.insert(path, readfile::read_image(path));
    item.image = *cached;
    return item;
}

PreparedItem ReportBandEvaluator::checkBox(const ReportObject &object)
{
    PreparedItem item;
    item.kind = PreparedItem::CheckBox;
    item.cross = object.checkCross;
    item.color = object.frame.color;
    item.checked = object.checked;
    if (!object.dataSet.isEmpty() && !object.dataField.isEmpty()) {
        const QVariant bound = fieldValue(object.dataSet, object.dataField);
        // A missing field (invalid value) falls back to the object's own checked state.
        item.checked = bound.isValid() ? report_value_is_true(bound) : object.checked;
    } else if (!object.expression.trimmed().isEmpty()) {
        // A field or a comparison decides; an expression the engine cannot evaluate (listed at load) leaves it empty.
        const auto comparison = ReportComparison::parse(object.expression);
        if (comparison)
            item.checked = comparison->evaluate([this](const QString &ds, const QString &f) { return fieldValue(ds, f); });
        else if (check_box_expression_known(object.expression)) {
            const QVariant bound = boundValue(object);
            item.checked = bound.isValid() ? report_value_is_true(bound) : object.checked;
        }
        else
            item.checked = false;
    }
    return item;
}

PreparedItem ReportBandEvaluator::barcode(const ReportObject &object)
{
    PreparedItem item = textItem(PreparedItem::Barcode, object);
    item.showText = object.showText;
    // The text under a barcode is always centred at the bottom, whatever alignment the object has.
    item.alignment = Qt::AlignHCenter | Qt::AlignBottom;
    const QVariant bound = boundValue(object);
    // A bound value is formatted with the default format. Otherwise the object's text is expanded
    // with its expressions.
    if (bound.isValid())
        item.text = format_report_value(bound, {});
    else
        expand(object, &item);
    item.barcode = encode_barcode(object.barType, item.text);
    return item;
}

ReportBandEvaluator::Output ReportBandEvaluator::evaluate(const ReportBand &band, int line)
{
    // The line number that a Line expression in this band prints.
    line_ = line;
    Output out;
    out.band = &band;
    // The band starts at its template height and only grows from here.
    out.height = band.height;
    out.items.reserve(band.objects.size());
    std::vector<size_t> maxHeight;
    std::vector<const ReportObject *> placed;   // the object of each item
    for (const ReportObject &object : band.objects) {
        // An invisible object gets no item and takes no part in the shifting below.
        if (!object.visible)
            continue;
        PreparedItem item;
        switch (object.kind) {
        case ObjectKind::Memo: item = memo(object); break;
        case ObjectKind::Line: item.kind = PreparedItem::Line; item.diagonal = object.diagonal; break;
        case ObjectKind::Shape: item.kind = PreparedItem::Shape; item.shape = object.shape; break;
        case ObjectKind::Picture: item = picture(object); break;
        case ObjectKind::CheckBox: item = checkBox(object); break;
        case ObjectKind::Barcode: item = barcode(object); break;
        }
        item.rect = object.rect;
        item.fill = object.fill;
        item.frame = object.frame;
        // Turned text keeps its box: its lines run across the box's height.
        if (object.kind == ObjectKind::Memo && object.rotation == 0
            && (object.stretch != ReportObject::DontStretch || band.stretched)) {
            const double needed = textHeight(item, object.rect.width());
            if (needed > item.rect.height() && object.stretch != ReportObject::MaxHeight)
                item.rect.setHeight(needed);
            out.height = std::max(out.height, object.rect.top() + std::max(needed, object.rect.height()));
        }
        if (object.stretch == ReportObject::MaxHeight)
            maxHeight.push_back(out.items.size());
        out.items.push_back(std::move(item));
        // placed runs parallel to out.items, index for index, as shiftBelowGrown needs.
        placed.push_back(&object);
    }
    shiftBelowGrown(placed, &out);
    // Objects that fill the band grow with it.
    for (size_t index : maxHeight)
        out.items[index].rect.setHeight(out.height - out.items[index].rect.top());
    return out;
}

// Objects below a text object that grew (and beside it, overlapping its width) move down by its growth, and the
// band grows with them: a long text pushes what follows it instead of running over it.
void ReportBandEvaluator::shiftBelowGrown(const std::vector<const ReportObject *> &placed, Output *out)
{
    const size_t n = placed.size();
    std::vector<double> growth(n), shift(n, 0);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        // Growth is the prepared height less the template height. Only grown text boxes have any.
        growth[i] = out->items[i].rect.height() - placed[i]->rect.height();
        any = any || growth[i] > 0.01;
    }
    // Growth of 0.01 px or less is ignored, so nothing moves.
    if (!any)
        return;
    std::vector<size_t> byTop(n);
    std::iota(byTop.begin(), byTop.end(), 0);
    // Sorted by top, so each object only looks at objects that start at or above it. The stable
    // sort keeps band order for equal tops.
    std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) { return placed[a]->rect.top() < placed[b]->rect.top(); });
    double moved = 0;   // the most any object moved down
    for (size_t k = 0; k < n; ++k) {
        const size_t i = byTop[k];
        const QRectF &own = placed[i]->rect;
        // An object that does not shift stays where it is, but its own growth still pushes the
        // objects below it.
        if (!placed[i]->shift)
            continue;
        for (size_t m = 0; m < k; ++m) {
            const size_t j = byTop[m];
            const QRectF &above = placed[j]->rect;
            // Below means its top is at or under the other's bottom (0.01 px tolerance). Beside
            // means their horizontal ranges overlap.
            const bool below = own.top() >= above.bottom() - 0.01;
            const bool beside = own.left() < above.right() - 0.01 && above.left() < own.right() - 0.01;
            // Takes the largest push from above, chained through moves: A grows 10, B under A
            // moves 10, C under B moves 0 + 10 = 10.
            if (below && beside && growth[j] + shift[j] > shift[i])
                shift[i] = growth[j] + shift[j];
        }
        moved = std::max(moved, shift[i]);
    }
    if (moved <= 0)
        return;
    for (size_t i = 0; i < n; ++i) {
        // Objects that did not move are translated by 0. The band grows to cover every moved
        // bottom.
        out->items[i].rect.translate(0, shift[i]);
        out->height = std::max(out->height, out->items[i].rect.bottom());
    }
    // The space below the objects stays as the band had it.
    out->height = std::max(out->height, out->band->height + moved);
}

QString PreparedItem::markupOn(int page, int total) const
{
    // The placeholders in the markup are filled by reportrich::fill.
    return reportrich::fill(markup, page, total);
}

QString PreparedItem::textOn(int page, int total) const
{
    // Without runs the expanded text has no placeholders. Runs [Literal "Page ", Page, Literal "
    // of ", TotalPages] on page 3 of 12 give "Page 3 of 12".
    if (runs.isEmpty())
        return text;
    QString result;
    for (const Run &run : runs)
        result += run.kind == Run::Page ? QString::number(page) : run.kind == Run::TotalPages ? QString::number(total) : run.text;
    return result;
}
