#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;
class ReportDataSource;
class ReportPreview;

// The report component: one loaded template, the data sources it may use (by user name), the prepared pages, and
// what is done with them: print, preview, export. A load replaces the template; a prepare discards earlier pages.
// An open preview shows the pages it was opened on: a load or a prepare closes it.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // --- template
    // False with errorString() for a missing or unreadable file (the report is then empty, without a file name).
    // unsupported() lists what the template holds that cannot be rendered; it is kept for a save.
    bool loadFromFile(const QString &path);
    bool saveToFile(const QString &path);
    ReportTemplate &reportTemplate() { return template_; }
    const ReportTemplate &reportTemplate() const { return template_; }
    QString fileName() const { return template_.fileName(); }
    QStringList unsupported() const { return template_.unsupported(); }

    // --- data (not owned; a source must outlive the prepare)
    void setDataSources(const QList<ReportDataSource *> &sources);
    QList<ReportDataSource *> dataSources() const { return sources_; }
    // The moment the report's Date, Time and Now show (the clock when unset).
    void setNow(const QDateTime &now) { now_ = now; }

    // --- preparing
    bool prepare();
    // Prepares again with an open preview kept (it shows the new pages); on failure the earlier pages stay.
    bool prepareAgain();
    // What the preview's page setup runs to prepare again; the program wraps prepareAgain() in what its own
    // prepare needs. Unset (and after each load): prepareAgain().
    void setPreparer(std::function<bool()> preparer) { preparer_ = std::move(preparer); }
    const PreparedReport &prepared() const { return prepared_; }
    // Gives every page of the template the setup and prepares again; the template keeps it (a save writes it).
    bool applyPageSetup(const ReportPageSetup &setup);
    // The template's page setup was changed since it was loaded.
    bool pageSetupChanged() const { return pageSetupChanged_; }

    // --- prepared reports kept in a file: the pages as they are, shown again without the template or its data
    bool savePrepared(const QString &path);
    bool loadPrepared(const QString &path);
    // The pages shown came from such a file (there is no template to prepare them again).
    bool pagesFromFile() const { return pagesFromFile_; }
    // Missing datasets and fields met by the last prepare.
    QStringList problems() const { return problems_; }

    // --- printing: a printer by name ("" or "Default" or an unknown name: the system's default printer), the print
    // dialog first when asked for, or a PDF file instead of a printer when an output file is set.
    void setPrinterName(const QString &name) { printerName_ = name; }
    QString printerName() const { return printerName_; }
    void setShowPrintDialog(bool show) { showPrintDialog_ = show; }
    bool showPrintDialog() const { return showPrintDialog_; }
    void setPrintOutputFile(const QString &path) { printOutputFile_ = path; }
    QString printOutputFile() const { return printOutputFile_; }
    // Prints the prepared pages; false with errorString() when printing failed or the dialog was cancelled.
    // Without an installed printer the print dialog still comes when asked for, set to print to a PDF file (its
    // "Print to File (PDF)" choice); without the dialog it fails with the text NoPrinterText.
    bool print();
    static const QString NoPrinterText;
    // The PDF file the last print wrote, empty when it went to a printer.
    QString printedFile() const { return printedFile_; }
    // The print dialog; tests install an answer so no dialog blocks. Returns false for Cancel.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);
    // The names of the installed printers (tests install a list).
    using PrinterNames = std::function<QStringList()>;
    static void setPrinterNames(PrinterNames names);

    // --- preview and export
    ReportPreview *showPreview(QWidget *parent = nullptr);
    ReportPreview *preview() const;
    bool exportPdf(const QString &path);
    bool exportCsv(const QString &path);
    bool exportHtml(const QString &path);

    QString errorString() const { return error_; }
    QString title() const;

signals:
    // The pages were replaced under an open preview (prepared again, or read from a file).
    void pagesChanged();
    // An export wrote this file (full path).
    void exported(const QString &path);

private:
    void discardPrepared();
    bool wrote(const QString &path, bool written);   // says exported() for a written file
    bool layout(PreparedReport *pages);

    ReportTemplate template_;
    QList<ReportDataSource *> sources_;
    PreparedReport prepared_;
    QStringList problems_;
    QDateTime now_;
    QString printerName_, printOutputFile_, printedFile_, error_;
    bool showPrintDialog_ = false;
    bool pageSetupChanged_ = false, pagesFromFile_ = false;
    std::function<bool()> preparer_;
    QPointer<ReportPreview> preview_;
};
