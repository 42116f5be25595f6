/*
 * Runs the modal editor for a report's template. A ReportDesignDocument holds the template and its
 * undo stack; the canvas, structure tree and property table show it, and each change signal
 * refreshes tree, properties, status line and title together. Selection moves from the canvas (and
 * from the tree or a rename, through the canvas) to the tree, property table and status line.
 * Commands edit the document and then select the new item on the canvas. Preview prepares a
 * separate Report from the current design, and closing asks about unsaved changes first.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/Report.h"
#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportDesignCanvas.h"
#include "platform/report/ReportDesignDocument.h"
#include "platform/report/ReportDesignTrees.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPropertyTable.h"
#include "platform/system/MessageSeam.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Process-wide runner, kept in a function-local static so setRunner can replace it before any
// designer runs.
ReportDesigner::Runner &runner()
{
    // By default run() blocks in the dialog's own modal event loop.
    static ReportDesigner::Runner r = [](ReportDesigner &designer) { designer.exec(); };
    return r;
}

// Process-wide source of the Save As path; saveAs calls whatever is stored here at the time.
ReportDesigner::SaveFileAsker &saveFileAsker()
{
    static ReportDesigner::SaveFileAsker asker = seam::askSaveFile;
    return asker;
}

const QString Caption = QStringLiteral("Report Designer");

// New objects: their tool's name and their size.
struct ObjectChoice
{
    const char *name;
    ObjectKind kind;
    QSizeF size;
};
// addObject looks up the default size of a new object here by its kind, so every kind offered on
// the tool bar needs an entry.
const ObjectChoice ObjectChoices[] = {
    {"AddTextAction", ObjectKind::Memo, {120, 18}},        {"AddLineAction", ObjectKind::Line, {200, 0}},
    {"AddShapeAction", ObjectKind::Shape, {80, 40}},       {"AddPictureAction", ObjectKind::Picture, {64, 64}},
    {"AddCheckBoxAction", ObjectKind::CheckBox, {16, 16}}, {"AddBarcodeAction", ObjectKind::Barcode, {160, 48}},
};

struct AlignChoice
{
    const char *text, *name;
    DesignAlign how;
};
// The first text is both the action's label and the undo text of the move it makes (see
// alignSelection).
const AlignChoice AlignChoices[] = {
    {"Align Left", "AlignLeftAction", DesignAlign::Left},
    {"Align Right", "AlignRightAction", DesignAlign::Right},
    {"Align Top", "AlignTopAction", DesignAlign::Top},
    {"Align Bottom", "AlignBottomAction", DesignAlign::Bottom},
    {"Centre Across", "CenterHorizontallyAction", DesignAlign::CenterHorizontally},
    {"Centre Down", "CenterVerticallyAction", DesignAlign::CenterVertically},
    {"Same Width", "SameWidthAction", DesignAlign::SameWidth},
    {"Same Height", "SameHeightAction", DesignAlign::SameHeight},
};

}  // namespace

void ReportDesigner::setRunner(Runner r)
{
    // An empty function restores the default, so run() never calls an empty std::function.
    runner() = r ? std::move(r) : [](ReportDesigner &designer) { designer.exec(); };
}

void ReportDesigner::setSaveFileAsker(SaveFileAsker asker)
{
    // An empty function restores the real dialog.
    saveFileAsker() = asker ? std::move(asker) : seam::askSaveFile;
}

// document_ is built from report.reportTemplate() in the initializer list, which relies on report_
// being declared before document_.
ReportDesigner::ReportDesigner(Report &report, const QString &path, QWidget *parent)
    : QDialog(parent), report_(report), path_(path),
      document_(std::make_unique<ReportDesignDocument>(report.reportTemplate()))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setModal(true);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    // The tool bars are built before canvas_ exists; their lambdas read canvas_ only when
    // triggered, by which time it is set.
    buildToolBars(layout);

    canvas_ = new ReportDesignCanvas(document_.get());
    properties_ = new ReportPropertyTable(document_.get());
    tree_ = new ReportStructureTree;
    data_ = new ReportDataTree;
    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(tree_);
    left->addWidget(data_);
    auto *main = new QSplitter(Qt::Horizontal);
    main->setObjectName(QStringLiteral("DesignerSplitter"));
    main->addWidget(left);
    main->addWidget(canvas_);
    main->addWidget(properties_);
    // Only the canvas (index 1) grows when the dialog is resized; the trees and the property table
    // keep their widths.
    main->setStretchFactor(1, 1);
    main->setSizes({240, 860, 300});
    layout->addWidget(main, 1);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("StatusLabel"));
    status_->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(status_);

    // Each document change goes through documentChanged, which rebuilds the views from the
    // document.
    connect(document_.get(), &ReportDesignDocument::changed, this, &ReportDesigner::documentChanged);
    // The title's " *" follows the undo stack's clean state, so undoing back to the saved state
    // drops it again.
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
    connect(canvas_, &ReportDesignCanvas::selectionChanged, this, &ReportDesigner::selectionChanged);
    // Tree and rename selections go to the canvas, whose selectionChanged then updates every view,
    // so one path keeps them in step.
    connect(tree_, &ReportStructureTree::itemsSelected, canvas_, &ReportDesignCanvas::select);
    connect(properties_, &ReportPropertyTable::renamed, canvas_, &ReportDesignCanvas::select);
    // Dataset names must reach the property table before the first refresh so data bands can offer
    // them.
    fillDataTree();
    documentChanged();
    selectionChanged({});
    // Roomy where the screen allows it, never wider or taller than the screen's free area: the property values on
    // the right stay on the screen (showing the dialog keeps it inside that area).
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() - QSize(16, 48) : QSize(1440, 900);
    // The size is the smaller of 1440 x 900 and the free screen area less a margin, but never
    // below the layout's minimum hint. On a 1366 x 768 free area: room is 1350 x 720, so the
    // dialog is 1350 x 720; on 1920 x 1040 it is 1440 x 900. With no screen, 1440 x 900.
    resize(QSize(1440, 900).boundedTo(room.expandedTo(minimumSizeHint())));
}

ReportDesigner::~ReportDesigner()
{
    // The preview is a child of this dialog but shows previewReport_, which is destroyed before
    // the children are; deleting it here makes it go first.
    delete preview_;
}

void ReportDesigner::buildToolBars(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(QStringLiteral("Design"), this);
    bar->setObjectName(QStringLiteral("DesignToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a named action to a tool bar; the object name lets action() and tests find it.
    auto add = [this](QToolBar *toolBar, const QString &text, const char *name, auto slot) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    add(bar, QStringLiteral("Save"), "SaveAction", [this] { save(); })->setShortcut(QKeySequence::Save);
    add(bar, QStringLiteral("Save As..."), "SaveAsAction", [this] { saveAs(); });
    bar->addSeparator();
    QAction *undo = document_->undoStack()->createUndoAction(this, QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("UndoAction"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = document_->undoStack()->createRedoAction(this, QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("RedoAction"));
    // Ctrl+Y is added next to the platform's own redo key.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    bar->addActions({undo, redo});
    bar->addSeparator();
    add(bar, QStringLiteral("Preview"), "PreviewAction", [this] { showPreview(); });
    bar->addSeparator();

    auto *bandMenu = new QMenu(this);
    // One menu entry per band kind the design offers; each adds that kind of band.
    for (BandKind kind : design_band_kinds())
        bandMenu->addAction(design_band_text(kind), this, [this, kind] { addBand(kind); });
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("AddBandButton"));
    bandButton->setText(QStringLiteral("Add Band"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    for (const ObjectChoice &choice : ObjectChoices)
        add(bar, design_object_text(choice.kind), choice.name, [this, kind = choice.kind] { addObject(kind); });
    bar->addSeparator();
    add(bar, QStringLiteral("Delete"), "DeleteAction", [this] { deleteSelection(); });
    layout->addWidget(bar);

    auto *arrange = new QToolBar(QStringLiteral("Arrange"), this);
    arrange->setObjectName(QStringLiteral("ArrangeToolBar"));
    arrange->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const AlignChoice &choice : AlignChoices) {
        add(arrange, QLatin1String(choice.text), choice.name, [this, how = choice.how] { alignSelection(how); });
        // Splits the moves from the two size commands that follow in AlignChoices.
        if (choice.how == DesignAlign::CenterVertically)
            arrange->addSeparator();
    }
    arrange->addSeparator();
    QAction *snap = add(arrange, QStringLiteral("Snap to Grid"), "SnapAction", [this](bool on) { canvas_->setSnapToGrid(on); });
    snap->setCheckable(true);
    // Starts checked; toggling passes the new state straight to the canvas.
    snap->setChecked(true);
    arrange->addSeparator();
    auto *zoom = new QComboBox(arrange);
    zoom->setObjectName(QStringLiteral("ZoomBox"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is the 100% entry of the list above.
    zoom->setCurrentIndex(2);
    // The zoom factor is read from the item's data, so 125% gives 1.25.
    connect(zoom, &QComboBox::activated, this, [this, zoom](int index) { canvas_->setZoom(zoom->itemData(index).toDouble()); });
    arrange->addWidget(new QLabel(QStringLiteral(" Zoom "), arrange));
    arrange->addWidget(zoom);
    layout->addWidget(arrange);
}

QAction *ReportDesigner::action(const QString &objectName) const
{
    // Finds any action by its object name, such as "SaveAction"; null when none has it.
    return findChild<QAction *>(objectName);
}

void ReportDesigner::fillDataTree()
{
    QList<ReportDataTree::DataSet> sets;
    for (ReportDataSource *source : report_.dataSources())
        sets.append({source->userName(), source->fieldNames()});
    // The data tree gets the live data sources together with the dataset names the template uses.
    data_->fill(sets, document_->reportTemplate().dataSetNames());
    QStringList names = data_->dataSetNames();
    // Names the template uses but no source provides (compared without case) are still offered in
    // the property table, so a data band's dataset can be kept even when its data is absent.
    for (const QString &name : document_->reportTemplate().dataSetNames())
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    properties_->setDataSetNames(names);
}

void ReportDesigner::documentChanged()
{
    tree_->fill(*document_);
    // Refilling the tree rebuilds its items, so the canvas selection is applied to it again.
    tree_->select(canvas_->selectedNames());
    properties_->refresh();
    // Properties and status line describe the items that are still selected after the change.
    selectionChanged(canvas_->selectedNames());
    updateTitle();
}

void ReportDesigner::selectionChanged(const QStringList &names)
{
    tree_->select(names);
    properties_->showItems(names);
    QString text;
    // With nothing selected the status line shows the page: a 210 x 297 page reads "Page 210 x 297
    // mm, portrait".
    if (names.isEmpty()) {
        const ReportPage *page = document_->page();
        text = page ? QStringLiteral("Page %1 x %2 mm, %3").arg(page->paper.width()).arg(page->paper.height())
                          .arg(page->paper.width() > page->paper.height() ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                    : QString();
    } else if (const ReportObject *object = document_->object(names.first())) {
        text = QStringLiteral("%1   Left %2   Top %3   Width %4   Height %5")
                   .arg(object->name).arg(object->rect.left()).arg(object->rect.top()).arg(object->rect.width()).arg(object->rect.height());
    } else if (const ReportBand *band = document_->band(names.first())) {
        text = QStringLiteral("%1   Height %2").arg(band->name).arg(band->height);
    }
    // Three selected items add "   (3 selected)" to the first one's description.
    if (names.size() > 1)
        text += QStringLiteral("   (%1 selected)").arg(names.size());
    status_->setText(text);
}

void ReportDesigner::updateTitle()
{
    const QString file = path_.isEmpty() ? QStringLiteral("(new report)") : QFileInfo(path_).fileName();
    // For example "Report Designer - Sales.fr3 *" while there are unsaved changes.
    setWindowTitle(QStringLiteral("%1 - %2%3").arg(Caption, file, document_->isModified() ? QStringLiteral(" *") : QString()));
}

// --- commands

bool ReportDesigner::save()
{
    // A report never saved has no path, so Save asks for one as Save As does.
    return path_.isEmpty() ? saveAs() : saveTo(path_);
}

bool ReportDesigner::saveAs()
{
    const QString suggested = path_.isEmpty() ? QStringLiteral("Report.fr3") : path_;
    const QString path = saveFileAsker()(this, {QStringLiteral("Save Report As"), QStringLiteral("Report File (*.fr3)"),
                                                QStringLiteral("fr3"), suggested});
    // An empty answer means the question was cancelled; nothing is written and false is returned.
    return !path.isEmpty() && saveTo(path);
}

bool ReportDesigner::saveTo(const QString &path)
{
    QString target = path;
    // A name without a suffix gets ".fr3": "Sales" becomes "Sales.fr3", while "Sales.old" is kept
    // as typed.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".fr3");
    ReportTemplate &report = document_->reportTemplate();
    // On failure the path, the clean state and the title are left as they were, so the changes
    // still count as unsaved.
    if (!report.save(target)) {
        seam::plainMessage(report.errorString(), Caption);
        return false;
    }
    // Path first, then the clean mark, so the title drops " *" and shows the new file name.
    path_ = target;
    document_->setSaved();
    updateTitle();
    return true;
}

ReportPreview *ReportDesigner::showPreview()
{
    // Any open preview goes before previewReport_ is replaced, because it shows that report.
    delete preview_;
    previewReport_ = std::make_unique<Report>();
    // The preview runs on a separate copy built from the document's current data, not on the
    // component's own report, with the component's data sources.
    previewReport_->reportTemplate().loadFromData(document_->data());
    previewReport_->setDataSources(report_.dataSources());
    if (!previewReport_->prepare()) {
        seam::plainMessage(previewReport_->errorString(), Caption);
        return nullptr;
    }
    // Missing data is reported, but the preview is still shown.
    if (!previewReport_->problems().isEmpty())
        seam::plainMessage(QStringLiteral("Data not found:\n%1").arg(previewReport_->problems().join(QLatin1Char('\n'))), Caption);
    preview_ = new ReportPreview(previewReport_.get(), this);
    preview_->setWindowFlag(Qt::Window);
    // The preview deletes itself on close; preview_ is a QPointer, so it becomes null and the
    // later deletes do nothing.
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    preview_->setWindowModality(Qt::WindowModal);
    preview_->show();
    return preview_;
}

QString ReportDesigner::addBand(BandKind kind)
{
    // A data band reads the dataset chosen in the data tree, else the first one offered.
    QString dataSet;
    if (kind == BandKind::MasterData || kind == BandKind::DetailData) {
        const QTreeWidgetItem *item = data_->currentItem();
        // Fields sit under their dataset in the data tree, so the topmost ancestor of the current
        // item is the dataset.
        while (item && item->parent())
            item = item->parent();
        // Falls back to the first dataset offered, or an empty name when there is none.
        dataSet = item && data_->dataSetNames().contains(item->text(0)) ? item->text(0) : data_->dataSetNames().value(0);
    }
    const QString name = document_->addBand(kind, dataSet);
    // An empty name means no band was added, and the selection is left alone.
    if (!name.isEmpty())
        canvas_->select({name});
    return name;
}

QString ReportDesigner::addObject(ObjectKind kind)
{
    QString band = canvas_->currentBand();
    // With no current band on the canvas, objects go onto the page's first band.
    if (band.isEmpty() && document_->page() && !document_->page()->bands.isEmpty())
        band = document_->page()->bands.first().name;
    if (band.isEmpty()) {
        seam::plainMessage(QStringLiteral("Add a band first: objects are placed on bands."), Caption);
        return {};
    }
    const ObjectChoice &choice =
        *std::find_if(std::begin(ObjectChoices), std::end(ObjectChoices), [kind](const ObjectChoice &c) { return c.kind == kind; });
    const QString text = kind == ObjectKind::Memo ? QStringLiteral("Text") : QString();
    // The new object sits at the band's top left corner with its kind's default size; only a text
    // object starts with text.
    const QString name = document_->addObject(band, kind, QRectF(QPointF(0, 0), choice.size), text);
    if (!name.isEmpty())
        canvas_->select({name});
    return name;
}

void ReportDesigner::alignSelection(DesignAlign how)
{
    QStringList names;
    QList<QRectF> rects;
    // Only objects take part; selected bands are left out.
    for (const QString &name : canvas_->selectedNames())
        if (const ReportObject *object = document_->object(name)) {
            names.append(name);
            rects.append(object->rect);
        }
    // Alignment compares objects, so fewer than two does nothing.
    if (names.size() < 2)
        return;
    const QList<QRectF> aligned = align_rects(rects, how);
    QHash<QString, ReportDesignDocument::Placement> placements;
    // align_rects returns one rectangle per input in the same order, and each object keeps its own
    // band.
    for (int i = 0; i < names.size(); ++i)
        placements.insert(names[i], {document_->bandOfObject(names[i])->name, aligned[i]});
    const auto *choice =
        std::find_if(std::begin(AlignChoices), std::end(AlignChoices), [how](const AlignChoice &c) { return c.how == how; });
    // All objects move in one step, named after the command, so a single undo puts them back.
    document_->placeObjects(placements, QLatin1String(choice->text));
}

void ReportDesigner::deleteSelection()
{
    document_->removeItems(canvas_->selectedNames());
}

// --- running and closing

void ReportDesigner::run()
{
    // Goes through the installed runner, so tests can work the window instead of waiting in
    // exec().
    runner()(*this);
}

bool ReportDesigner::mayClose()
{
    if (!document_->isModified())
        return true;
    const QString question = QStringLiteral("Save the changes to %1?").arg(path_.isEmpty() ? QStringLiteral("the new report") : path_);
    // Answers are numbers: 6 saves, 7 drops the changes, anything else keeps the window open.
    int answer = 0;
    if (seam::hasAnswerer()) {
        seam::Question q;
        q.kind = seam::Question::PlainMessage;
        q.title = Caption;
        q.body = question;
        // An installed answerer replaces the message box, so tests can answer without a window.
        answer = seam::answerer()(q, nullptr);
    } else {
        const auto button = QMessageBox::question(this, Caption, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        answer = button == QMessageBox::Yes ? 6 : button == QMessageBox::No ? 7 : 2;
    }
    if (answer == 6)
        return save();
    return answer == 7;
}

void ReportDesigner::reject()
{
    // Escape and the window's close button arrive here; the dialog closes only when the changes
    // are saved or dropped.
    if (mayClose())
        QDialog::reject();
}
