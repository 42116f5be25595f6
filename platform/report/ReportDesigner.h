#pragma once

#include "platform/report/ReportDesignAlign.h"
#include "platform/report/ReportTemplate.h"
#include "platform/system/DialogSeam.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class Report;
class ReportDataTree;
class ReportDesignCanvas;
class ReportDesignDocument;
class ReportPreview;
class ReportPropertyTable;
class ReportStructureTree;

// The report designer: a modal window over the template of a report component. The page with its bands and objects
// in the middle, the report's parts and its datasets with their fields on the left, the properties of the selection
// on the right; undo and redo of every change; a preview on the report's current data; Save to the template's file
// (everything of the file the designer does not know is kept) and Save As. A report with no template (a file
// that was missing) starts as an empty A4 portrait page.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Designs `report`'s template, which `path` was read from (empty: Save asks where, as Save As does).
    ReportDesigner(Report &report, const QString &path, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    ReportDesignDocument *document() const { return document_.get(); }
    ReportDesignCanvas *canvas() const { return canvas_; }
    ReportPropertyTable *properties() const { return properties_; }
    ReportStructureTree *reportTree() const { return tree_; }
    ReportDataTree *dataTree() const { return data_; }
    QAction *action(const QString &objectName) const;
    QString fileName() const { return path_; }

    // The commands of the tool bars.
    bool save();
    bool saveAs();
    bool saveTo(const QString &path);
    ReportPreview *showPreview();
    QString addBand(BandKind kind);
    QString addObject(ObjectKind kind);
    void alignSelection(DesignAlign how);
    void deleteSelection();

    // Runs the designer modally; tests install a runner that works the window instead of waiting for a user.
    using Runner = std::function<void(ReportDesigner &designer)>;
    static void setRunner(Runner runner);
    void run();
    // Asks where Save As writes (seam::askSaveFile, the suggested name in the question); tests install an answer,
    // an empty function restores the dialog. Empty means cancelled.
    using SaveFileAsker = std::function<QString(QWidget *parent, const seam::SaveFileQuestion &question)>;
    static void setSaveFileAsker(SaveFileAsker asker);

public slots:
    void reject() override;

private:
    void buildToolBars(class QVBoxLayout *layout);
    void documentChanged();
    void selectionChanged(const QStringList &names);
    void fillDataTree();
    void updateTitle();
    // Unsaved changes: true when the window may close (saved or dropped).
    bool mayClose();

    Report &report_;
    QString path_;
    std::unique_ptr<ReportDesignDocument> document_;
    ReportDesignCanvas *canvas_ = nullptr;
    ReportPropertyTable *properties_ = nullptr;
    ReportStructureTree *tree_ = nullptr;
    ReportDataTree *data_ = nullptr;
    QLabel *status_ = nullptr;
    std::unique_ptr<Report> previewReport_;
    QPointer<ReportPreview> preview_;
};
