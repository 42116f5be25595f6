#include "platform/report/Report.h"

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/report/ReportPreview.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

Report::PrintDialogRunner &dialogRunner()
{
    static Report::PrintDialogRunner runner = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

}  // namespace

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report()
{
    delete preview_;
}

void Report::setPrintDialogRunner(PrintDialogRunner runner)
{
    if (runner)
        dialogRunner() = std::move(runner);
}

bool Report::loadFromFile(const QString &path)
{
    discardPrepared();
    pageSetupChanged_ = false;
    preparer_ = nullptr;
    if (template_.load(path))
        return true;
    error_ = template_.errorString();
    return false;
}

bool Report::saveToFile(const QString &path)
{
    if (template_.save(path))
        return true;
    error_ = template_.errorString();
    return false;
}

void Report::setDataSources(const QList<ReportDataSource *> &sources)
{
    sources_ = sources;
}

// An open preview shows these pages (and prints and exports them): it closes with them, never showing another
// report's pages under its title or reading past their end.
void Report::discardPrepared()
{
    if (preview_)
        preview_->close();
    prepared_ = {};
    pagesFromFile_ = false;
}

QString Report::title() const
{
    if (pagesFromFile_ && !prepared_.title.isEmpty())
        return prepared_.title;
    return template_.fileName().isEmpty() ? QStringLiteral("Report") : QFileInfo(template_.fileName()).completeBaseName();
}

bool Report::prepare()
{
    discardPrepared();
    return layout(&prepared_);
}

bool Report::prepareAgain()
{
    PreparedReport pages;
    if (!layout(&pages))
        return false;
    prepared_ = std::move(pages);
    pagesFromFile_ = false;
    emit pagesChanged();
    return true;
}

bool Report::layout(PreparedReport *pages)
{
    problems_.clear();
    QHash<QString, ReportDataSource *> byName;
    for (ReportDataSource *source : sources_)
        byName.insert(source->userName().toLower(), source);
    // Each source the template uses is opened once, before any band walks it.
    for (const QString &name : template_.dataSetNames())
        if (ReportDataSource *source = byName.value(name.toLower()))
            source->open();
    ReportLayout layout(template_, byName, now_.isValid() ? now_ : QDateTime::currentDateTime());
    PreparedReport result = layout.run();
    problems_ = layout.problems();
    if (result.pageCount() == 0) {
        error_ = QStringLiteral("The report has no pages");
        return false;
    }
    *pages = std::move(result);
    return true;
}

bool Report::applyPageSetup(const ReportPageSetup &setup)
{
    if (pagesFromFile_ || template_.isEmpty()) {
        error_ = QStringLiteral("These pages were opened from a file; there is no report to lay out again");
        return false;
    }
    template_.setPageSetup(setup);
    pageSetupChanged_ = true;
    return preparer_ ? preparer_() : prepareAgain();
}

bool Report::savePrepared(const QString &path)
{
    PreparedReport copy = prepared_;
    copy.title = title();
    return save_prepared_report(copy, path, &error_);
}

bool Report::loadPrepared(const QString &path)
{
    PreparedReport pages;
    if (!load_prepared_report(path, &pages, &error_))
        return false;
    // The template stays as it was loaded; the pages shown are no longer its.
    prepared_ = std::move(pages);
    pagesFromFile_ = true;
    emit pagesChanged();
    return true;
}

bool Report::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(title());
    if (!printOutputFile_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printOutputFile_);
    } else {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (names.isEmpty()) {
            error_ = QStringLiteral("No printer is installed");
            return false;
        }
        printer.setPrinterName(names.contains(printerName_) ? printerName_ : QPrinterInfo::defaultPrinterName());
    }
    if (showPrintDialog_ && !dialogRunner()(printer, qobject_cast<QWidget *>(parent()))) {
        error_ = QStringLiteral("Printing cancelled");
        return false;
    }
    return paint_report(printer, prepared_, &error_);
}

ReportPreview *Report::showPreview(QWidget *parent)
{
    delete preview_;
    preview_ = new ReportPreview(this, parent);
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    preview_->show();
    return preview_;
}

bool Report::exportPdf(const QString &path)
{
    return export_report_pdf(prepared_, path, title(), &error_);
}

bool Report::exportCsv(const QString &path)
{
    return export_report_csv(prepared_, path, &error_);
}

bool Report::exportHtml(const QString &path)
{
    return export_report_html(prepared_, path, title(), &error_);
}

ReportPreview *Report::preview() const
{
    return preview_;
}
