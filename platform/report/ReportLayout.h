#pragma once

#include "platform/report/ReportBandEvaluator.h"

// Prepares a report: walks the data bands over their sources and places the evaluated bands on pages.
//
// Per template page: the report title on the first page (before or after the page header), the page header and
// column header at the top of every page, then each master data band with its group headers (outer first), one
// row at a time followed by its detail bands, group footers when a condition changes (inner first), the summary
// after the last row, and the page footer at the bottom of every page. A band that does not fit goes to a new
// page; "StartNewPage" forces one; a grouped band whose source can change its order walks its rows sorted by the
// group conditions that are fields of its own dataset (outer first, stable), so each group comes once; a group whose header keeps together moves whole to a new page when it would be
// split and fits there. Page numbers and the total are filled in when the pages are painted.
class ReportLayout
{
public:
    ReportLayout(const ReportTemplate &report, const QHash<QString, ReportDataSource *> &sources, const QDateTime &now);
    PreparedReport run();
    QStringList problems() const;

private:
    struct Section
    {
        QList<const ReportBand *> headers;   // outer first
        const ReportBand *master = nullptr;
        QList<const ReportBand *> details;
        QList<const ReportBand *> footers;   // inner first
    };
    struct Checkpoint
    {
        size_t page = 0, items = 0;
        double y = 0;
        bool body = false;
    };

    void runPage(const ReportPage &page);
    void runSection(const Section &section);
    void orderByGroups(const Section &section, ReportDataSource *source);
    void runDetails(const Section &section);
    void place(ReportBandEvaluator::Output out);
    void put(const ReportBandEvaluator::Output &out);
    // A group header passes its nesting: its first item then carries the header's outline entry.
    void placeWithChild(const ReportBand &band, int line, int outlineLevel = -1);
    void newPage();
    void startKeep();
    void endKeep();
    void addPageFooters();
    const ReportBand *band(BandKind kind) const;

    const ReportTemplate &report_;
    ReportBandEvaluator evaluator_;
    const ReportPage *page_ = nullptr;
    size_t firstPageOfTemplatePage_ = 0;
    PreparedReport result_;
    double y_ = 0, bottom_ = 0;
    bool body_ = false;   // the current page holds more than its headers
    bool keeping_ = false;
    Checkpoint keep_;
    std::vector<ReportBandEvaluator::Output> kept_;
    QStringList problems_;
};
