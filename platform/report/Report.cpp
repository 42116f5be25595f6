/*
 * Ties one template, its data sources and the prepared pages together. prepare and prepareAgain
 * hand the template and the sources to ReportLayout, which produces a PreparedReport. loadPrepared
 * replaces the pages from a file instead and sets pagesFromFile_, which later stops applyPageSetup
 * from laying out again. Printing, the preview and the exports all read prepared_, and
 * discardPrepared closes the preview before the pages go. The print dialog and the printer list
 * are function objects shared by the whole process, so tests can swap them.
 */
#include "platform/report/Report.h"

#include "platform/ini/SharedFile.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreparedFile.h"
#include "platform/report/ReportPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

// A function-local static, so every Report shares one runner. The default shows a modal
// QPrintDialog and answers true only for Accepted.
Report::PrintDialogRunner &dialogRunner()
{
    static Report::PrintDialogRunner runner = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

Report::PrinterNames &printerNames()
{
    // By default the installed printers are asked from Qt on each call, so a printer added while
    // the program runs is seen at the next print.
    static Report::PrinterNames names = [] { return QPrinterInfo::availablePrinterNames(); };
    return names;
}

// Where a print to a PDF file goes unless the print dialog says otherwise: the documents folder, named after the report.
QString default_pdf_path(const QString &title)
{
    // Falls back to the home folder when there is no documents folder or the path is not a
    // directory.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = title;
    // A slash would name a subfolder, so a title "Sales/Q1" becomes the file "Sales_Q1.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

}  // namespace

const QString Report::NoPrinterText = QStringLiteral("No printer is installed.");

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report()
{
    // preview_ is a QPointer: once the preview has deleted itself on close it reads null, and this
    // delete does nothing.
    delete preview_;
}

void Report::setPrintDialogRunner(PrintDialogRunner runner)
{
    // An empty function is ignored, so the default is never replaced by a target whose call would
    // throw std::bad_function_call.
    if (runner)
        dialogRunner() = std::move(runner);
}

void Report::setPrinterNames(PrinterNames names)
{
    if (names)
        printerNames() = std::move(names);
}

bool Report::loadFromFile(const QString &path)
{
    // A load drops the pages and the preview and clears the page-setup flag, and it forgets the
    // preparer, so applyPageSetup falls back to prepareAgain until a new one is set.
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
    // showPreview set the preview to delete on close, so this also ends it, and preview_ turns
    // null.
    if (preview_)
        preview_->close();
    prepared_ = {};
    pagesFromFile_ = false;
}

QString Report::title() const
{
    if (pagesFromFile_ && !prepared_.title.isEmpty())
        return prepared_.title;
    // For a template at "/x/sales.q1.frx" the title is "sales.q1". A template with no file name is
    // titled "Report".
    return template_.fileName().isEmpty() ? QStringLiteral("Report") : QFileInfo(template_.fileName()).completeBaseName();
}

bool Report::prepare()
{
    // Unlike prepareAgain, the old pages are gone before the layout, so a failed prepare leaves no
    // pages.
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
    // Names are lowercased on both sides, so "Orders" and "orders" match. With two sources of the
    // same name, the later one in the list wins, because insert replaces.
    for (ReportDataSource *source : sources_)
        byName.insert(source->userName().toLower(), source);
    // Each source the template uses is opened once, before any band walks it.
    for (const QString &name : template_.dataSetNames())
        if (ReportDataSource *source = byName.value(name.toLower()))
            source->open();
    // The clock is read once per layout, so every Date and Now in one report shows the same
    // moment.
    ReportLayout layout(template_, byName, now_.isValid() ? now_ : QDateTime::currentDateTime());
    PreparedReport result = layout.run();
    problems_ = layout.problems();
    // problems_ is kept even on failure, and *pages is left untouched.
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
    // The preparer, when set, must itself lay out again and replace prepared_. Otherwise
    // prepareAgain does that.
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
    // Cleared first, so a print that fails or goes to a printer leaves printedFile() empty.
    printedFile_.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(title());
    // The printer list is only fetched when the print does not go to a set output file.
    const QStringList names = printOutputFile_.isEmpty() ? printerNames()() : QStringList();
    if (!printOutputFile_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printOutputFile_);
    } else if (!names.isEmpty()) {
        // An empty, "Default" or unknown name is not in the list, so the system default printer is
        // used.
        printer.setPrinterName(names.contains(printerName_) ? printerName_ : QPrinterInfo::defaultPrinterName());
    } else if (showPrintDialog_) {
        // No printer: the dialog comes on its "Print to File (PDF)" choice, so the pages can still be kept.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(default_pdf_path(title()));
    } else {
        error_ = NoPrinterText;
        return false;
    }
    // The dialog's parent is the Report's parent when that is a widget, and null otherwise.
    if (showPrintDialog_ && !dialogRunner()(printer, qobject_cast<QWidget *>(parent()))) {
        error_ = QStringLiteral("Printing cancelled");
        return false;
    }
    // The dialog may have switched between a printer and a file, so the choice is read back from
    // the printer.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (toFile && printer.outputFileName().isEmpty()) {
        error_ = QStringLiteral("No file was chosen to print to.");
        return false;
    }
    // No printers are installed but the dialog left a printer as the target: there is nothing to
    // print on.
    if (!toFile && printOutputFile_.isEmpty() && names.isEmpty()) {
        error_ = NoPrinterText;
        return false;
    }
    if (!paint_report(printer, prepared_, &error_))
        return false;
    if (toFile) {
        printedFile_ = QFileInfo(printer.outputFileName()).absoluteFilePath();
        // The print engine writes the file by its name: it is shared as the program's own files are.
        sharedfile::share_written_file(printedFile_);
    }
    return true;
}

ReportPreview *Report::showPreview(QWidget *parent)
{
    // An earlier preview is deleted first, so a Report has at most one preview.
    delete preview_;
    preview_ = new ReportPreview(this, parent);
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    preview_->show();
    return preview_;
}

bool Report::exportPdf(const QString &path)
{
    // Each export goes through wrote(), so exported() carries the absolute path only after a
    // successful write.
    return wrote(path, export_report_pdf(prepared_, path, title(), &error_));
}

bool Report::exportCsv(const QString &path)
{
    return wrote(path, export_report_csv(prepared_, path, &error_));
}

bool Report::exportHtml(const QString &path)
{
    return wrote(path, export_report_html(prepared_, path, title(), &error_));
}

bool Report::wrote(const QString &path, bool written)
{
    if (written)
        emit exported(QFileInfo(path).absoluteFilePath());
    return written;
}

ReportPreview *Report::preview() const
{
    return preview_;
}
