#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPageView.h"
#include "platform/system/MessageSeam.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

ReportPreview::SaveFileAsker &saveFileAsker()
{
    static ReportPreview::SaveFileAsker asker = [](QWidget *parent, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Export"), QString(), filter);
    };
    return asker;
}

const double ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

}  // namespace

void ReportPreview::setSaveFileAsker(SaveFileAsker asker)
{
    if (asker)
        saveFileAsker() = std::move(asker);
}

ReportPreview::ReportPreview(Report *report, QWidget *parent)
    : QMainWindow(parent), report_(report), view_(new ReportPageView), scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Preview - %1").arg(report->title()));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    setCentralWidget(scroll_);
    buildToolBar();
    resize(900, 1000);
    showCurrent();
}

void ReportPreview::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Preview"));
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Print"), this, &ReportPreview::printReport)->setObjectName(QStringLiteral("PrintAction"));
    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(QStringLiteral("PDF File..."), this, [this] { exportAsked(Export::Pdf); });
    exportMenu->addAction(QStringLiteral("CSV File..."), this, [this] { exportAsked(Export::Csv); });
    exportMenu->addAction(QStringLiteral("HTML File..."), this, [this] { exportAsked(Export::Html); });
    auto *exportButton = new QToolButton(bar);
    exportButton->setText(QStringLiteral("Export"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(exportButton);
    bar->addSeparator();

    bar->addAction(QStringLiteral("Zoom Out"), this, [this] { setZoom(zoom_ / 1.25); });
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox_->addItem(QStringLiteral("Page Width"), 0.0);
    for (double z : ZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    zoomBox_->setCurrentIndex(zoomBox_->findData(1.0));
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
    auto find = [this] {
        if (!findNext(findEdit_->text()))
            seam::plainMessage(QStringLiteral("Text not found: %1").arg(findEdit_->text()), windowTitle());
    };
    connect(findEdit_, &QLineEdit::returnPressed, this, find);
    bar->addAction(QStringLiteral("Find Next"), this, find);
    bar->addSeparator();
    editAction_ = bar->addAction(QStringLiteral("Edit"), this, &ReportPreview::editRequested);
    editAction_->setObjectName(QStringLiteral("EditAction"));
    editAction_->setVisible(false);
}

void ReportPreview::setEditable(bool editable)
{
    editAction_->setVisible(editable);
}

int ReportPreview::pageCount() const
{
    return report_->prepared().pageCount();
}

void ReportPreview::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == page_)
        return;
    page_ = page;
    showCurrent();
}

void ReportPreview::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    const int index = zoomBox_->findData(zoom_);
    zoomBox_->setCurrentIndex(index >= 0 ? index : 0);
    showCurrent();
}

void ReportPreview::fitPageWidth()
{
    if (pageCount() == 0)
        return;
    const double width = report_->prepared().pages[size_t(page_)].size.width();
    setZoom((scroll_->viewport()->width() - 30) / width);
}

void ReportPreview::showCurrent()
{
    view_->showPage(&report_->prepared(), page_, zoom_);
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
    int from = foundPage_ == page_ ? foundItem_ + 1 : 0;
    for (int visited = 0; visited <= pageCount(); ++visited) {
        const auto &items = report.pages[size_t(page)].items;
        for (int i = from; i < int(items.size()); ++i) {
            const PreparedItem &item = items[size_t(i)];
            if ((item.kind == PreparedItem::Text || item.kind == PreparedItem::Barcode)
                && item.textOn(page + 1, pageCount()).contains(text, Qt::CaseInsensitive)) {
                foundPage_ = page;
                foundItem_ = i;
                if (page != page_) {
                    page_ = page;
                    showCurrent();
                }
                view_->setMark(item.rect);
                scroll_->ensureVisible(int(item.rect.center().x() * zoom_), int(item.rect.center().y() * zoom_));
                return true;
            }
        }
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
    return false;
}

void ReportPreview::exportAsked(Export kind)
{
    const QString filter = kind == Export::Pdf   ? QStringLiteral("PDF File (*.pdf)")
                           : kind == Export::Csv ? QStringLiteral("CSV File (*.csv)")
                                                 : QStringLiteral("HTML File (*.html *.htm)");
    const QString path = saveFileAsker()(this, filter);
    if (!path.isEmpty() && !exportTo(kind, path))
        seam::plainMessage(report_->errorString(), windowTitle());
}

void ReportPreview::printReport()
{
    if (!report_->print() && report_->errorString() != QLatin1String("Printing cancelled"))
        seam::plainMessage(report_->errorString(), windowTitle());
}
