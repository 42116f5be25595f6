/*
 * Builds the preview main window around a Report: a scroll area holding a ReportPageView, a
 * dockable outline tree and two tool bar rows. The current page, the zoom and the last find
 * position live in members, and every navigation path ends in showCurrent, which repaints the view
 * and syncs the page box and status bar. File, open and page setup questions go through
 * replaceable function-local static askers, so tests can answer them without dialogs. When the
 * report emits pagesChanged, pagesReplaced rebuilds the page range, outline and title and clamps
 * the current page. Commands call into Report and show its errorString when they fail.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPageSetupDialog.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/system/MessageSeam.h"

#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The askers are function-local statics shared by every preview window, so a setter changes them
// for the whole process.
ReportPreview::SaveFileAsker &saveFileAsker()
{
    static ReportPreview::SaveFileAsker asker = seam::askSaveFile;
    return asker;
}

ReportPreview::OpenFileAsker &openFileAsker()
{
    static ReportPreview::OpenFileAsker asker = [](QWidget *parent, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(), filter);
    };
    return asker;
}

ReportPreview::PageSetupAsker &pageSetupAsker()
{
    static ReportPreview::PageSetupAsker asker = [](ReportPageSetup &setup, QWidget *parent) {
        ReportPageSetupDialog dialog(setup, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        setup = dialog.setup();
        return true;
    };
    return asker;
}

// Custom roles on each outline item: the 0-based page index and the entry's top in page units.
constexpr int OutlinePage = Qt::UserRole, OutlineTop = Qt::UserRole + 1;

// Offered after the "Page Width" entry, whose data is 0.0; the zoom box matches these exact
// values.
const double ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

}  // namespace

void ReportPreview::setSaveFileAsker(SaveFileAsker asker)
{
    // An empty function restores seam::askSaveFile. The open and page setup setters instead ignore
    // an empty function and keep the current asker.
    saveFileAsker() = asker ? std::move(asker) : seam::askSaveFile;
}

void ReportPreview::setOpenFileAsker(OpenFileAsker asker)
{
    if (asker)
        openFileAsker() = std::move(asker);
}

void ReportPreview::setPageSetupAsker(PageSetupAsker asker)
{
    if (asker)
        pageSetupAsker() = std::move(asker);
}

// view_ is created without a parent; setWidget below makes the scroll area its owner.
ReportPreview::ReportPreview(Report *report, QWidget *parent)
    : QMainWindow(parent), report_(report), view_(new ReportPageView), scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(report->title()));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll_);
    outline_ = new QTreeWidget;
    outline_->setObjectName(QStringLiteral("OutlineTree"));
    outline_->setHeaderHidden(true);
    outline_->header()->setStretchLastSection(true);
    connect(outline_, &QTreeWidget::itemClicked, this, &ReportPreview::outlineChosen);
    connect(outline_, &QTreeWidget::itemActivated, this, &ReportPreview::outlineChosen);
    outlineDock_ = new QDockWidget(QStringLiteral("Outline"), this);
    outlineDock_->setObjectName(QStringLiteral("OutlinePanel"));
    outlineDock_->setWidget(outline_);
    outlineDock_->setFeatures(QDockWidget::DockWidgetClosable);
    addDockWidget(Qt::LeftDockWidgetArea, outlineDock_);
    resizeDocks({outlineDock_}, {200}, Qt::Horizontal);
    // Runs after the dock exists because the tool bar takes the dock's toggle action; it must also
    // run before showCurrent, which uses pageBox_.
    buildToolBar();
    fillOutline();
    // A report with groups opens with its outline; one without shows the pages alone.
    outlineDock_->setVisible(outline_->topLevelItemCount() > 0);
    connect(report_, &Report::pagesChanged, this, &ReportPreview::pagesReplaced);
    resize(900, 1000);
    showCurrent();
}

void ReportPreview::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Preview"));   // the report's commands
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Print"), this, &ReportPreview::printReport)->setObjectName(QStringLiteral("PrintAction"));
    QAction *open = bar->addAction(QStringLiteral("Open"), this, [this] {
        const QString path = openFileAsker()(this, prepared_report_filter());
        if (!path.isEmpty())
            openPrepared(path);
    });
    open->setObjectName(QStringLiteral("OpenAction"));
    open->setToolTip(QStringLiteral("Open a saved prepared report"));
    QAction *save = bar->addAction(QStringLiteral("Save"), this, [this] {
        QString path = saveFileAsker()(this, {QStringLiteral("Save"), prepared_report_filter(), QStringLiteral("tpr"), {}});
        if (path.isEmpty())
            return;
        // Only a name with no suffix gets ".tpr": "march" becomes "march.tpr", while "march.bak"
        // is kept.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".tpr");
        savePrepared(path);
    });
    save->setObjectName(QStringLiteral("SaveAction"));
    save->setToolTip(QStringLiteral("Save the prepared pages to a file"));
    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(QStringLiteral("PDF File..."), this, [this] { exportAsked(Export::Pdf); })
        ->setObjectName(QStringLiteral("ExportPdfAction"));
    exportMenu->addAction(QStringLiteral("CSV File..."), this, [this] { exportAsked(Export::Csv); })
        ->setObjectName(QStringLiteral("ExportCsvAction"));
    exportMenu->addAction(QStringLiteral("HTML File..."), this, [this] { exportAsked(Export::Html); })
        ->setObjectName(QStringLiteral("ExportHtmlAction"));
    auto *exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(exportButton);
    pageSetupAction_ = bar->addAction(QStringLiteral("Page Setup"), this, &ReportPreview::pageSetup);
    pageSetupAction_->setObjectName(QStringLiteral("PageSetupAction"));
    QAction *outline = outlineDock_->toggleViewAction();
    outline->setText(QStringLiteral("Outline"));
    outline->setObjectName(QStringLiteral("OutlineAction"));
    bar->addAction(outline);
    bar->addSeparator();
    editAction_ = bar->addAction(QStringLiteral("Edit"), this, &ReportPreview::editRequested);
    editAction_->setObjectName(QStringLiteral("EditAction"));
    editAction_->setVisible(false);

    // Zoom, pages and find on a second row, so both rows fit a window of ordinary width.
    addToolBarBreak();
    bar = addToolBar(QStringLiteral("Pages"));
    bar->setObjectName(QStringLiteral("PagesToolBar"));
    bar->setMovable(false);
    // setZoom clamps the result to 0.1..8.0, so zooming out from 0.1 (0.08) stays at 0.1.
    bar->addAction(QStringLiteral("Zoom Out"), this, [this] { setZoom(zoom_ / 1.25); });
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox_->addItem(QStringLiteral("Page Width"), 0.0);
    for (double z : ZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    zoomBox_->setCurrentIndex(zoomBox_->findData(1.0));
    // activated fires only on the user's choice, so setZoom's own setCurrentIndex does not
    // re-enter here.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        const double z = zoomBox_->itemData(index).toDouble();
        if (z > 0)
            setZoom(z);
        else
            fitPageWidth();
    });
    bar->addWidget(zoomBox_);
    bar->addAction(QStringLiteral("Zoom In"), this, [this] { setZoom(zoom_ * 1.25); });
    bar->addSeparator();

    bar->addAction(QStringLiteral("First"), this, [this] { setCurrentPage(0); });
    bar->addAction(QStringLiteral("Prior"), this, [this] { setCurrentPage(page_ - 1); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("PageBox"));
    pageBox_->setRange(1, std::max(1, pageCount()));
    // Converts the box's 1-based value to the 0-based page. showCurrent blocks this signal while
    // it sets the box.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { setCurrentPage(value - 1); });
    bar->addWidget(pageBox_);
    pageOf_ = new QLabel(QStringLiteral(" of %1 ").arg(pageCount()), bar);
    pageOf_->setObjectName(QStringLiteral("PageOfLabel"));
    bar->addWidget(pageOf_);
    bar->addAction(QStringLiteral("Next"), this, [this] { setCurrentPage(page_ + 1); });
    bar->addAction(QStringLiteral("Last"), this, [this] { setCurrentPage(pageCount() - 1); });
    bar->addSeparator();

    findEdit_ = new QLineEdit(bar);
    findEdit_->setObjectName(QStringLiteral("FindEdit"));
    findEdit_->setPlaceholderText(QStringLiteral("Find"));
    findEdit_->setMaximumWidth(160);
    bar->addWidget(findEdit_);
    // Shared by Return in the field and the Find Next action, so both report a miss the same way.
    auto find = [this] {
        if (!findNext(findEdit_->text()))
            seam::plainMessage(QStringLiteral("Text not found: %1").arg(findEdit_->text()), windowTitle());
    };
    connect(findEdit_, &QLineEdit::returnPressed, this, find);
    bar->addAction(QStringLiteral("Find Next"), this, find);
}

void ReportPreview::setEditable(bool editable)
{
    editable_ = editable;
    // Edit stays hidden for pages loaded from a file even when editing is allowed; pagesReplaced
    // re-applies this rule.
    editAction_->setVisible(editable && !report_->pagesFromFile());
}

int ReportPreview::pageCount() const
{
    return report_->prepared().pageCount();
}

void ReportPreview::setCurrentPage(int page)
{
    // With zero pages, the clamp gives 0. Asking for the page already shown returns without
    // repainting.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == page_)
        return;
    page_ = page;
    showCurrent();
}

void ReportPreview::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    // Only an exact listed value is selected; otherwise index 0 ("Page Width") shows. Two Zoom Ins
    // from 1.0 give 1.5625, which is not listed.
    const int index = zoomBox_->findData(zoom_);
    zoomBox_->setCurrentIndex(index >= 0 ? index : 0);
    showCurrent();
}

void ReportPreview::fitPageWidth()
{
    if (pageCount() == 0)
        return;
    // Fits the current page's width, leaving 30 pixels of the viewport free: a viewport 830 wide
    // and a page 800 wide give (830 - 30) / 800 = 1.0.
    const double width = report_->prepared().pages[size_t(page_)].size.width();
    setZoom((scroll_->viewport()->width() - 30) / width);
}

void ReportPreview::showCurrent()
{
    view_->showPage(&report_->prepared(), page_, zoom_);
    // Blocked so that setting the box does not call setCurrentPage back through valueChanged.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    statusBar()->showMessage(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pageCount()));
}

bool ReportPreview::findNext(const QString &text)
{
    if (text.isEmpty() || pageCount() == 0)
        return false;
    const PreparedReport &report = report_->prepared();
    // On from the last find when it was on this page, else from the top of this page.
    int page = page_;
    // Continues after the last hit only if it is on the page shown; after moving pages, the search
    // restarts at item 0.
    int from = foundPage_ == page_ ? foundItem_ + 1 : 0;
    // Visits pageCount() + 1 pages, so the starting page is seen again from item 0 after wrapping,
    // covering the items before `from`.
    for (int visited = 0; visited <= pageCount(); ++visited) {
        const auto &items = report.pages[size_t(page)].items;
        for (int i = from; i < int(items.size()); ++i) {
            const PreparedItem &item = items[size_t(i)];
            // Only text and barcode items are searched. textOn gets the 1-based page and the page
            // count, so page-number runs match as printed.
            if ((item.kind == PreparedItem::Text || item.kind == PreparedItem::Barcode)
                && item.textOn(page + 1, pageCount()).contains(text, Qt::CaseInsensitive)) {
                foundPage_ = page;
                foundItem_ = i;
                if (page != page_) {
                    page_ = page;
                    showCurrent();
                }
                view_->setMark(item.rect);
                // Item rectangles are in unzoomed page units, so the centre is scaled by zoom_ to
                // scroll-area pixels.
                scroll_->ensureVisible(int(item.rect.center().x() * zoom_), int(item.rect.center().y() * zoom_));
                return true;
            }
        }
        // Wraps from the last page back to the first.
        page = (page + 1) % pageCount();
        from = 0;
    }
    return false;
}

bool ReportPreview::exportTo(Export kind, const QString &path)
{
    switch (kind) {
    case Export::Pdf: return report_->exportPdf(path);
    case Export::Csv: return report_->exportCsv(path);
    case Export::Html: return report_->exportHtml(path);
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

void ReportPreview::exportAsked(Export kind)
{
    // Any kind other than Pdf or Csv takes the HTML filter and suffix.
    const QString filter = kind == Export::Pdf   ? QStringLiteral("PDF File (*.pdf)")
                           : kind == Export::Csv ? QStringLiteral("CSV File (*.csv)")
                                                 : QStringLiteral("HTML File (*.html *.htm)");
    const QString suffix = kind == Export::Pdf ? QStringLiteral("pdf") : kind == Export::Csv ? QStringLiteral("csv")
                                                                                             : QStringLiteral("html");
    QString path = saveFileAsker()(this, {QStringLiteral("Export"), filter, suffix, {}});
    if (path.isEmpty())
        return;
    // A bare name gets the chosen format's extension, as a saved prepared report gets ".tpr".
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    if (exportTo(kind, path))
        statusBar()->showMessage(QStringLiteral("Exported to %1").arg(QFileInfo(path).absoluteFilePath()));
    else
        seam::plainMessage(report_->errorString(), windowTitle());
}

void ReportPreview::printReport()
{
    if (report_->print()) {
        // A non-empty printedFile means the output went to a file, which is named in the status
        // bar instead of a message.
        if (!report_->printedFile().isEmpty())
            statusBar()->showMessage(QStringLiteral("Printed to %1").arg(report_->printedFile()));
    } else if (report_->errorString() == Report::NoPrinterText) {
        seam::plainMessage(Report::NoPrinterText + QStringLiteral(" Use Export - PDF File... to keep the report as a PDF file."),
                           windowTitle());
    } else if (report_->errorString() != QLatin1String("Printing cancelled")) {
        seam::plainMessage(report_->errorString(), windowTitle());
    }
}

bool ReportPreview::savePrepared(const QString &path)
{
    if (report_->savePrepared(path))
        return true;
    seam::plainMessage(report_->errorString(), windowTitle());
    return false;
}

bool ReportPreview::openPrepared(const QString &path)
{
    if (report_->loadPrepared(path))
        return true;
    seam::plainMessage(report_->errorString(), windowTitle());
    return false;
}

void ReportPreview::pageSetup()
{
    // Starts the dialog from the template's current setup; the asker edits this copy, and it is
    // applied only on acceptance.
    ReportPageSetup setup = report_->reportTemplate().pageSetup();
    if (!pageSetupAsker()(setup, this))
        return;
    if (!report_->applyPageSetup(setup))
        seam::plainMessage(report_->errorString(), windowTitle());
}

// New pages under the window: the page count, the outline and the page shown follow them.
void ReportPreview::pagesReplaced()
{
    setWindowTitle(QStringLiteral("Preview - %1").arg(report_->title()));
    // Page setup is disabled for pages loaded from a file.
    pageSetupAction_->setEnabled(!report_->pagesFromFile());
    editAction_->setVisible(editable_ && !report_->pagesFromFile());
    // The last find's indices refer to the old pages, so the search restarts.
    foundPage_ = foundItem_ = -1;
    {
        // setRange may clamp the box's value and emit valueChanged, which would move page_ before
        // the clamp below; the blocker prevents that.
        const QSignalBlocker block(pageBox_);
        pageBox_->setRange(1, std::max(1, pageCount()));
    }
    pageOf_->setText(QStringLiteral(" of %1 ").arg(pageCount()));
    fillOutline();
    page_ = std::clamp(page_, 0, std::max(0, pageCount() - 1));
    showCurrent();
}

void ReportPreview::fillOutline()
{
    outline_->clear();
    // Depth first with a stack of (entry, item to hang it from), so any nesting is walked without recursion.
    std::vector<std::pair<const OutlineEntry *, QTreeWidgetItem *>> pending;
    const QList<OutlineEntry> entries = report_->prepared().outline();
    // Pushed in reverse so that popping yields the original order: entries A, B, C are pushed C,
    // B, A, and A is built first.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        pending.emplace_back(&*it, nullptr);
    while (!pending.empty()) {
        // The pointers refer into the local `entries` list and its children, which live until this
        // method returns.
        auto [entry, parent] = pending.back();
        pending.pop_back();
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
        item->setText(0, entry->text);
        item->setToolTip(0, QStringLiteral("Page %1").arg(entry->page + 1));
        item->setData(0, OutlinePage, entry->page);
        item->setData(0, OutlineTop, entry->top);
        for (auto child = entry->children.crbegin(); child != entry->children.crend(); ++child)
            pending.emplace_back(&*child, item);
    }
    outline_->expandAll();
}

void ReportPreview::outlineChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The scroll is applied after setCurrentPage has repainted the view, and it is applied even
    // when the page was already shown; top is in page units, so it is scaled by zoom_.
    setCurrentPage(item->data(0, OutlinePage).toInt());
    const double top = item->data(0, OutlineTop).toDouble();
    scroll_->verticalScrollBar()->setValue(int(top * zoom_));
}
