#include "platform/report/Report.h"

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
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
}

QString Report::title() const
{
    return template_.fileName().isEmpty() ? QStringLiteral("Report") : QFileInfo(template_.fileName()).completeBaseName();
}

bool Report::prepare()
{
    discardPrepared();
    problems_.clear();
    QHash<QString, ReportDataSource *> byName;
    for (ReportDataSource *source : sources_)
        byName.insert(source->userName().toLower(), source);
    // Each source the template uses is opened once, before any band walks it.
    for (const QString &name : template_.dataSetNames())
        if (ReportDataSource *source = byName.value(name.toLower()))
            source->open();
    ReportLayout layout(template_, byName, now_.isValid() ? now_ : QDateTime::currentDateTime());
    prepared_ = layout.run();
    problems_ = layout.problems();
    if (prepared_.pageCount() == 0) {
        error_ = QStringLiteral("The report has no pages");
        return false;
    }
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
