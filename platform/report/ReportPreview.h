#pragma once

#include <QMainWindow>
#include <QRectF>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class Report;
class ReportPageView;

// The preview window of a prepared report: page navigation, zoom, find, print and export (PDF, CSV, HTML).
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
    // The Edit button shows once the program handles it (it opens the report's designer).
    void setEditable(bool editable);

    // Asks for the file an export writes; tests install an answer. Empty means cancelled.
    using SaveFileAsker = std::function<QString(QWidget *parent, const QString &filter)>;
    static void setSaveFileAsker(SaveFileAsker asker);

signals:
    void editRequested();

private:
    void buildToolBar();
    void showCurrent();
    void exportAsked(Export kind);

    Report *report_;
    ReportPageView *view_;
    QScrollArea *scroll_;
    QSpinBox *pageBox_ = nullptr;
    QLabel *pageOf_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QLineEdit *findEdit_ = nullptr;
    QAction *editAction_ = nullptr;
    int page_ = 0;
    double zoom_ = 1;
    int foundPage_ = -1;
    int foundItem_ = -1;
};
