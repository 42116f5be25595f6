#pragma once

#include "platform/report/ReportBandEvaluator.h"

// Prepares a report: walks the data bands over their sources and places the evaluated bands on pages.
//
// Per template page: the report title on the first page (before or after the page header), the page header and
// column header at the top of every page, then each master data band with its group headers (outer first), one
// row at a time followed by its detail bands, group footers when a condition changes (inner first), the summary
// after the last row, and the page footer at the bottom of every page. A data band's header goes above its first
// row (and at the top of each further page when it says so), its footer after its last row. A subreport's page
// flows in the subreport's place: from its left edge and top on the band that holds it, over further pages. A band that does not fit goes to a new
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
    // A data band with the header above its first row and the footer after its last.
    struct Framed
    {
        const ReportBand *band = nullptr, *header = nullptr, *footer = nullptr;
    };
    struct Section
    {
        QList<const ReportBand *> headers;   // group headers, outer first
        Framed master;
        QList<Framed> details;
        QList<const ReportBand *> footers;   // group footers, inner first
    };
    struct Checkpoint
    {
        size_t page = 0, items = 0;
        double y = 0;
        bool body = false;
    };

    void runPage(const ReportPage &page);
    // The title (when asked), the data and the summary of a page's bands, from the running position.
    void runBands(const ReportPage &bands, bool title);
    static QList<Section> sections(const ReportPage &bands);
    void openFrame(const Framed &framed, int line);
    void closeFrame(const Framed &framed, int line);
    void runSubreport(const ReportSubreport &subreport, double hostTop, double hostHeight, double floor);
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
    const ReportBand *band(BandKind kind) const;   // of the page being printed
    static const ReportBand *bandOn(const ReportPage &page, BandKind kind);

    const ReportTemplate &report_;
    ReportBandEvaluator evaluator_;
    const ReportPage *page_ = nullptr;    // the page being printed: paper, margins, page header and footer
    const ReportPage *bands_ = nullptr;   // the page whose bands flow: page_, or a subreport's page
    double xOffset_ = 0;                  // a subreport's place on the band that holds it
    double titleTop_ = 0, titleHeight_ = 0;   // where the report title went on the first page
    // Data headers printed again on each new page while their rows run, with the left edge they print at.
    QList<QPair<const ReportBand *, double>> reprinted_;
    size_t firstPageOfTemplatePage_ = 0;
    PreparedReport result_;
    double y_ = 0, bottom_ = 0;
    bool body_ = false;   // the current page holds more than its headers
    bool keeping_ = false;
    Checkpoint keep_;
    std::vector<ReportBandEvaluator::Output> kept_;
    QStringList problems_;
};
