/*
 * Turns a template into prepared pages. run() takes each template page that is not a subreport:
 * newPage() opens a page with its title and headers, sections() groups the visible bands around
 * each master data band, runSection() walks the band's source row by row, and placeWithChild()
 * evaluates a band and hands it to place(). place() breaks the page when the band does not fit,
 * and put() copies its items at the running position y_. Page footers go on last, once all pages
 * of a template page exist. The keep checkpoint can undo pages and replay a group that was split
 * over pages.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportDataSource.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <optional>

// The evaluator gets the template file's directory, or an empty path when the template has no file
// name.
ReportLayout::ReportLayout(const ReportTemplate &report, const QHash<QString, ReportDataSource *> &sources,
                           const QDateTime &now)
    : report_(report),
      evaluator_(sources, now, report.fileName().isEmpty() ? QString() : QFileInfo(report.fileName()).absolutePath())
{
}

QStringList ReportLayout::problems() const
{
    // The layout's own problems come first, duplicates included; an evaluator problem is added
    // only when that text is not already in the list.
    QStringList all = problems_;
    for (const QString &p : evaluator_.problems())
        if (!all.contains(p))
            all.append(p);
    return all;
}

const ReportBand *ReportLayout::bandOn(const ReportPage &page, BandKind kind)
{
    // Only the first visible band of the kind counts; later ones of the same kind are ignored.
    for (const ReportBand &b : page.bands)
        if (b.kind == kind && b.visible)
            return &b;
    return nullptr;
}

const ReportBand *ReportLayout::band(BandKind kind) const
{
    // Looks on page_, the page being printed, not on bands_, so a subreport page's page header,
    // footer and column header never print.
    return bandOn(*page_, kind);
}

PreparedReport ReportLayout::run()
{
    for (const ReportPage &page : report_.pages()) {
        if (page.subreport)   // printed in its subreport's place
            continue;
        // page_ and bands_ must be set before newPage(), which reads paper, margins and bands
        // through page_.
        page_ = &page;
        bands_ = &page;
        // Index of the first prepared page of this template page: newPage() puts the title only
        // there, and addPageFooters() starts there.
        firstPageOfTemplatePage_ = result_.pages.size();
        runPage(page);
        addPageFooters();
    }
    return std::move(result_);
}

// Data bands with the group headers above them and the detail bands and group footers below; a data header goes
// with the data band below it, a data footer with the data band above it (a detail's until a group footer closes).
QList<ReportLayout::Section> ReportLayout::sections(const ReportPage &page)
{
    QList<Section> sections;
    QList<const ReportBand *> headers;
    const ReportBand *header = nullptr;
    bool inDetail = false;
    // Example: Header H1, MasterData A, Header H2, DetailData B, Footer F1, GroupFooter G, Footer
    // F2 gives section A with header H1, detail B framed by H2 and F1, group footer G, and master
    // footer F2 (G ended the detail). Detail bands, group footers and footers before any master
    // data band are dropped.
    for (const ReportBand &b : page.bands) {
        if (!b.visible)
            continue;
        switch (b.kind) {
        case BandKind::Header: header = &b; break;
        case BandKind::GroupHeader: headers.append(&b); break;
        case BandKind::MasterData:
            sections.append({headers, {&b, header, nullptr}, {}, {}});
            headers.clear();
            header = nullptr;
            inDetail = false;
            break;
        case BandKind::DetailData:
            if (!sections.isEmpty())
                sections.last().details.append({&b, header, nullptr});
            header = nullptr;
            inDetail = true;
            break;
        case BandKind::GroupFooter:
            if (!sections.isEmpty())
                sections.last().footers.append(&b);
            inDetail = false;
            break;
        case BandKind::Footer:
            if (sections.isEmpty())
                break;
            // A footer that finds both slots filled is dropped.
            if (inDetail && !sections.last().details.last().footer)
                sections.last().details.last().footer = &b;
            else if (!sections.last().master.footer)
                sections.last().master.footer = &b;
            inDetail = false;
            break;
        default: break;
        }
    }
    return sections;
}

void ReportLayout::runPage(const ReportPage &page)
{
    newPage();
    // The title's subreports flow from their place, below the page header when that came after the title.
    const double floor = y_ > titleTop_ + titleHeight_ + 0.01 ? y_ : 0;
    if (const ReportBand *title = band(BandKind::ReportTitle))
        for (const ReportSubreport &subreport : title->subreports)
            runSubreport(subreport, titleTop_, titleHeight_, floor);
    // The title is already on the page from newPage(), so runBands() does not place it again.
    runBands(page, false);
}

void ReportLayout::runBands(const ReportPage &page, bool title)
{
    // bands_ is saved and restored so that a nested subreport hands child lookup back to the page
    // that held it.
    const ReportPage *outer = bands_;
    bands_ = &page;
    if (const ReportBand *t = title ? bandOn(page, BandKind::ReportTitle) : nullptr)
        placeWithChild(*t, 0);
    for (const Section &section : sections(page))
        runSection(section);
    if (const ReportBand *summary = bandOn(page, BandKind::Summary))
        placeWithChild(*summary, 0);
    bands_ = outer;
}

// The data header before the first row; from then on, when it says so, at the top of each new page too.
void ReportLayout::openFrame(const Framed &framed, int line)
{
    if (!framed.header)
        return;
    placeWithChild(*framed.header, line);
    // The left edge is stored now so a header opened inside a subreport reprints at that
    // subreport's offset.
    if (framed.header->reprintOnNewPage)
        reprinted_.append({framed.header, xOffset_});
}

void ReportLayout::closeFrame(const Framed &framed, int line)
{
    // The header stops reprinting before the footer is placed, so a page break caused by the
    // footer does not repeat the header.
    if (framed.header)
        reprinted_.removeIf([&framed](const auto &r) { return r.first == framed.header; });
    if (framed.footer)
        placeWithChild(*framed.footer, line);
}

void ReportLayout::runSection(const Section &section)
{
    const ReportBand &master = *section.master.band;
    ReportDataSource *source = evaluator_.source(master.dataSet);
    if (!source) {
        if (!master.dataSet.isEmpty())
            problems_.append(QStringLiteral("Dataset \"%1\" not found").arg(master.dataSet));
        if (master.rowCount > 0)
            openFrame(section.master, 1);
        for (int line = 1; line <= master.rowCount; ++line)
            placeWithChild(master, line);
        if (master.rowCount > 0)
            closeFrame(section.master, master.rowCount);
        return;
    }
    const int levels = int(section.headers.size());
    orderByGroups(section, source);
    QStringList previous;
    std::vector<std::optional<ReportBandEvaluator::Output>> footers(levels);
    // Closes the groups from level `from` inward, innermost first. Footer index levels-1-level
    // means that with two headers, level 1 takes footers[0]. Levels without a footer are skipped,
    // and closing level 0 ends the keep.
    auto closeGroups = [&](int from) {
        for (int level = levels - 1; level >= from; --level) {
            const int footer = levels - 1 - level;   // footers are listed inner first
            if (footer < section.footers.size() && footers[level])
                place(std::move(*footers[level]));
            if (level == 0)
                endKeep();
        }
    };
    int line = 0;
    bool any = false;
    std::optional<ReportBandEvaluator::Output> footer;
    for (source->first(); !source->eof(); source->next()) {
        if (!any)
            openFrame({&master, section.master.header, nullptr}, 1);
        QStringList keys;
        for (const ReportBand *header : section.headers)
            keys.append(evaluator_.conditionValue(header->condition));
        int changed = 0;
        // changed is the outermost level whose key differs. Example: keys ["A","x"] after
        // ["A","y"] gives changed 1, so only level 1 closes and only its header prints again.
        while (any && changed < levels && keys[changed] == previous[changed])
            ++changed;
        if (any && changed < levels)
            closeGroups(changed);
        for (int level = any ? changed : 0; level < levels; ++level) {
            if (level == 0 && section.headers[0]->keepTogether)
                startKeep();
            // The header gets the number of the row about to print, and its level as the outline
            // nesting.
            placeWithChild(*section.headers[level], line + 1, level);
        }
        previous = keys;
        placeWithChild(master, ++line);
        runDetails(section);
        // Footers show the values of their group's last row: evaluate them before the source moves on.
        for (int level = 0; level < levels; ++level) {
            const int footer = levels - 1 - level;
            if (footer < section.footers.size())
                footers[level] = evaluator_.evaluate(*section.footers[footer], line);
        }
        if (section.master.footer)
            footer = evaluator_.evaluate(*section.master.footer, line);
        any = true;
    }
    if (any) {
        closeGroups(0);
        // The Framed built here has no footer; the master footer evaluated at the last row is
        // placed just after instead.
        closeFrame({&master, section.master.header, nullptr}, line);
        if (footer)
            place(std::move(*footer));
    }
    if (levels > 0)
        source->setWalkOrder({});   // other bands over the source walk it as it stands
}

namespace {

// Group values in order: empty first, numbers and dates by value, texts without regard to case.
int compare_group_values(const QVariant &a, const QVariant &b)
{
    // Invalid or null values sort first, and two of them are equal.
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    const QMetaType::Type at = QMetaType::Type(a.typeId()), bt = QMetaType::Type(b.typeId());
    auto numeric = [](QMetaType::Type t) {
        // Bool counts as a number. Pairs of different kinds, such as a number and a text, fall
        // through to a case-insensitive text comparison.
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong
            || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Bool;
    };
    auto dated = [](QMetaType::Type t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; };
    if (numeric(at) && numeric(bt)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (dated(at) && dated(bt)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

}  // namespace

void ReportLayout::orderByGroups(const Section &section, ReportDataSource *source)
{
    QStringList fields;
    for (const ReportBand *header : section.headers) {
        QString dataSet, field;
        // Only conditions that are a plain field of the master band's own dataset (compared
        // without case) become sort keys; other conditions are ignored.
        if (ReportBandEvaluator::conditionField(header->condition, &dataSet, &field)
            && dataSet.compare(section.master.band->dataSet, Qt::CaseInsensitive) == 0)
            fields.append(field);
    }
    // setWalkOrder({}) also clears any earlier order, so the row indices collected below refer to
    // the source's natural order. A false return means the source cannot reorder, and its rows are
    // walked as they stand.
    if (fields.isEmpty() || !source->setWalkOrder({}))
        return;
    std::vector<QVariantList> keys;
    for (source->first(); !source->eof(); source->next()) {
        QVariantList key;
        for (const QString &field : fields)
            key.append(source->value(field));
        keys.push_back(std::move(key));
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Keys are compared field by field, outer group first. stable_sort keeps rows with equal keys
    // in their natural order.
    std::stable_sort(order.begin(), order.end(), [&keys](int x, int y) {
        for (qsizetype i = 0; i < keys[size_t(x)].size(); ++i)
            if (const int c = compare_group_values(keys[size_t(x)][i], keys[size_t(y)][i]))
                return c < 0;
        return false;
    });
    source->setWalkOrder(order);
}

void ReportLayout::runDetails(const Section &section)
{
    for (const Framed &detail : section.details) {
        // Each detail source is walked from its first row every time this runs, which is once per
        // master row. A missing dataset is reported each time.
        ReportDataSource *source = evaluator_.source(detail.band->dataSet);
        if (!source) {
            problems_.append(QStringLiteral("Dataset \"%1\" not found").arg(detail.band->dataSet));
            continue;
        }
        int line = 0;
        std::optional<ReportBandEvaluator::Output> footer;
        for (source->first(); !source->eof(); source->next()) {
            if (line == 0)
                openFrame({detail.band, detail.header, nullptr}, 1);
            placeWithChild(*detail.band, ++line);
            if (detail.footer)
                footer = evaluator_.evaluate(*detail.footer, line);
        }
        if (line > 0)
            closeFrame({detail.band, detail.header, nullptr}, line);
        if (footer)
            place(std::move(*footer));
    }
}

void ReportLayout::placeWithChild(const ReportBand &b, int line, int outlineLevel)
{
    ReportBandEvaluator::Output out = evaluator_.evaluate(b, line);
    // Only group headers pass a level of 0 or more. The outline text joins the band's non-blank
    // texts, taken as on page 0 of 0 and simplified; with no such text it is the band's name.
    if (outlineLevel >= 0 && !out.items.empty()) {
        QStringList texts;
        for (const PreparedItem &item : out.items)
            if (item.kind == PreparedItem::Text && !item.textOn(0, 0).trimmed().isEmpty())
                texts.append(item.textOn(0, 0).simplified());
        out.items.front().outlineLevel = outlineLevel;
        out.items.front().outlineText = texts.isEmpty() ? b.name : texts.join(QLatin1Char(' '));
    }
    const double height = out.height;
    place(std::move(out));
    for (const ReportSubreport &subreport : b.subreports)
        runSubreport(subreport, y_ - height, height, 0);
    if (b.child.isEmpty())
        return;
    // The child is looked up among the flowing page's bands by name, without case, and skipping
    // the band itself. The chain continues through the child's own child.
    for (const ReportBand &child : bands_->bands)
        if (child.kind == BandKind::Child && child.visible && child.name.compare(b.child, Qt::CaseInsensitive) == 0
            && &child != &b) {
            placeWithChild(child, line);
            return;
        }
}

// The subreport's page flows from the object's place: its left edge and top on the band that holds it. What
// follows goes below the subreport's end, and below the band when the subreport ended on the band's page.
void ReportLayout::runSubreport(const ReportSubreport &subreport, double hostTop, double hostHeight, double floor)
{
    const ReportPage *page = report_.page(subreport.page);
    if (!page)
        return;
    // hostPage and end are recorded so that y_ can be brought back below the host band when the
    // subreport stays on its page.
    const size_t hostPage = result_.pages.size() - 1;
    const double left = xOffset_;
    const double end = y_;
    y_ = std::max(floor, hostTop + subreport.rect.top());
    xOffset_ += subreport.rect.left();
    runBands(*page, true);
    xOffset_ = left;
    if (result_.pages.size() - 1 == hostPage)
        y_ = std::max({y_, hostTop + hostHeight, end});
}

void ReportLayout::newPage()
{
    PreparedPage page;
    page.paper = page_->paper;
    page.size = QSizeF(mm_to_px(page_->paper.width()), mm_to_px(page_->paper.height()));
    if (!page_->background.isNull()) {
        PreparedItem background;
        background.kind = PreparedItem::Picture;
        // The background fills the whole paper and is stretched, without keeping its aspect ratio.
        background.rect = QRectF(QPointF(0, 0), page.size);
        background.image = page_->background;
        background.keepAspectRatio = false;
        page.items.push_back(std::move(background));
    }
    result_.pages.push_back(std::move(page));
    y_ = mm_to_px(page_->topMargin);
    bottom_ = mm_to_px(page_->paper.height() - page_->bottomMargin);
    // The page footer's height is reserved on every page, including pages where addPageFooters()
    // skips the footer.
    if (const ReportBand *footer = band(BandKind::PageFooter))
        bottom_ -= footer->height;
    // With body_ false, the first band placed next never triggers a break, so a band taller than
    // the page prints once instead of breaking again and again.
    body_ = false;
    const double left = xOffset_;
    // Title, page header and column header print at the margin, not at a subreport's offset; the
    // offset is restored at the end.
    xOffset_ = 0;

    const bool first = result_.pages.size() - 1 == firstPageOfTemplatePage_;
    const ReportBand *title = first ? band(BandKind::ReportTitle) : nullptr;
    const ReportBand *header = band(BandKind::PageHeader);
    auto putTitle = [&] {
        const ReportBandEvaluator::Output out = evaluator_.evaluate(*title, 0);
        titleTop_ = y_;
        titleHeight_ = out.height;
        put(out);
    };
    if (title && page_->titleBeforeHeader)
        putTitle();
    // On a template page's first page the page header needs printOnFirstPage; a title placed after
    // it goes below it.
    if (header && (!first || header->printOnFirstPage))
        put(evaluator_.evaluate(*header, 0));
    if (title && !page_->titleBeforeHeader)
        putTitle();
    if (const ReportBand *columns = band(BandKind::ColumnHeader))
        put(evaluator_.evaluate(*columns, 0));
    // A subreport's data header goes at its subreport's left edge.
    for (const auto &[header, left] : reprinted_) {
        xOffset_ = left;
        put(evaluator_.evaluate(*header, 0));
    }
    xOffset_ = left;
}

// Places a band on the current page at the running position.
void ReportLayout::put(const ReportBandEvaluator::Output &out)
{
    PreparedPage &page = result_.pages.back();
    // Band items are relative to the band, so they are shifted by the left margin plus xOffset_
    // and by the running y_.
    const QPointF origin(mm_to_px(page_->leftMargin) + xOffset_, y_);
    for (const PreparedItem &item : out.items) {
        page.items.push_back(item);
        page.items.back().rect.translate(origin);
    }
    y_ += out.height;
}

void ReportLayout::place(ReportBandEvaluator::Output out)
{
    // While a group is kept, every output is copied before placing, so endKeep() can replay it.
    if (keeping_)
        kept_.push_back(out);
    // newPage() places headers through put(), so headers never cause a break themselves.
    if (body_ && (out.band->startNewPage || y_ + out.height > bottom_ + 0.01))
        newPage();
    put(out);
    body_ = true;
}

void ReportLayout::startKeep()
{
    keeping_ = true;
    kept_.clear();
    // Records the page index, its item count, y_ and body_ at the group's start, for endKeep() to
    // roll back to.
    keep_ = {result_.pages.size() - 1, result_.pages.back().items.size(), y_, body_};
}

// The group is complete: when it was split over pages but started below other bands, it moves whole to a new page.
void ReportLayout::endKeep()
{
    if (!keeping_)
        return;
    keeping_ = false;
    // Nothing moves when the group stayed on its starting page, or when it started at the top of a
    // page, where a new page would not help.
    if (result_.pages.size() - 1 == keep_.page || !keep_.body) {
        kept_.clear();
        return;
    }
    // Drops the pages and items added since the checkpoint, then replays the group on a fresh
    // page. keeping_ is already false, so replay records nothing, and the group still breaks
    // normally if it does not fit.
    result_.pages.resize(keep_.page + 1);
    result_.pages.back().items.resize(keep_.items);
    y_ = keep_.y;
    newPage();
    std::vector<ReportBandEvaluator::Output> group = std::move(kept_);
    kept_.clear();
    for (ReportBandEvaluator::Output &out : group)
        place(std::move(out));
}

void ReportLayout::addPageFooters()
{
    const ReportBand *footer = band(BandKind::PageFooter);
    if (!footer)
        return;
    const ReportBandEvaluator::Output out = evaluator_.evaluate(*footer, 0);
    for (size_t i = firstPageOfTemplatePage_; i < result_.pages.size(); ++i) {
        // The first page is skipped without printOnFirstPage, and the last without
        // printOnLastPage. A single page is decided by printOnFirstPage alone.
        if ((i == firstPageOfTemplatePage_ && !footer->printOnFirstPage)
            || (i + 1 == result_.pages.size() && !footer->printOnLastPage && i != firstPageOfTemplatePage_))
            continue;
        PreparedPage &page = result_.pages[i];
        // The footer sits just above the bottom margin at the left margin, in the space newPage()
        // reserved, and never at a subreport's offset.
        const QPointF origin(mm_to_px(page_->leftMargin), mm_to_px(page_->paper.height() - page_->bottomMargin) - footer->height);
        for (const PreparedItem &item : out.items) {
            page.items.push_back(item);
            page.items.back().rect.translate(origin);
        }
    }
}
