#pragma once

#include "platform/system/DialogSeam.h"

#include <QMainWindow>
#include <QRectF>

#include <functional>

class QAction;
class QComboBox;
class QDockWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct ReportPageSetup;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class Report;
class ReportPageView;

// The preview window of a prepared report: print, open and save of prepared pages, export (PDF, CSV, HTML), zoom,
// find, the outline of group headers, page setup, page navigation and the Edit button.
class ReportPreview : public QMainWindow
{
    Q_OBJECT
public:
    enum class Export { Pdf, Csv, Html };

    ReportPreview(Report *report, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const { return page_; }   // 0-based
    void setCurrentPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);   // 1.0 is the printed size
    void fitPageWidth();
    // Finds the text (without regard to case) after the last find, from the current page on, wrapping once;
    // shows its page and marks it. False when it is nowhere.
    bool findNext(const QString &text);
    bool exportTo(Export kind, const QString &path);
    void printReport();
    // Saves the pages shown to a file, or shows the pages of such a file (false with a message said to the user).
    bool savePrepared(const QString &path);
    bool openPrepared(const QString &path);
    // Asks for paper, orientation and margins and prepares the report again on them.
    void pageSetup();
    // The outline: the group headers as a tree; choosing an entry shows its page.
    QTreeWidget *outlineTree() const { return outline_; }
    QDockWidget *outlinePanel() const { return outlineDock_; }
    // The Edit button shows once the program handles it (it opens the report's designer).
    void setEditable(bool editable);

    // Asks for the file an export or the save of prepared pages writes (seam::askSaveFile); tests install an
    // answer, an empty function restores the dialog. Empty means cancelled.
    using SaveFileAsker = std::function<QString(QWidget *parent, const seam::SaveFileQuestion &question)>;
    static void setSaveFileAsker(SaveFileAsker asker);
    // Asks for a prepared report to open; empty means cancelled.
    using OpenFileAsker = std::function<QString(QWidget *parent, const QString &filter)>;
    static void setOpenFileAsker(OpenFileAsker asker);
    // Runs the page setup dialog on `setup`; false for Cancel.
    using PageSetupAsker = std::function<bool(ReportPageSetup &setup, QWidget *parent)>;
    static void setPageSetupAsker(PageSetupAsker asker);

signals:
    void editRequested();

private:
    void buildToolBar();
    void showCurrent();
    void exportAsked(Export kind);
    void pagesReplaced();
    void fillOutline();
    void outlineChosen(QTreeWidgetItem *item);

    Report *report_;
    ReportPageView *view_;
    QScrollArea *scroll_;
    QSpinBox *pageBox_ = nullptr;
    QLabel *pageOf_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QLineEdit *findEdit_ = nullptr;
    QAction *editAction_ = nullptr;
    QAction *pageSetupAction_ = nullptr;
    QDockWidget *outlineDock_ = nullptr;
    QTreeWidget *outline_ = nullptr;
    bool editable_ = false;
    int page_ = 0;
    double zoom_ = 1;
    int foundPage_ = -1;
    int foundItem_ = -1;
};
