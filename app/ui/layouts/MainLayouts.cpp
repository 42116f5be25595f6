#include "app/ui/layouts/MainLayouts.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/layouts/GridLayouts.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/layouts/PageSplitter.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetModel.h"
#include "platform/grid/GridView.h"
#include "platform/security/SecurityManager.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

const char *const kCaptionWidth = "CaptionWidth";   // row-caption width of the Edit Gage editor and the inspector

// Runs a function whenever the watched widget is resized.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QObject *watched, std::function<void()> onResize)
        : QObject(watched), onResize_(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            onResize_();
        return false;
    }

private:
    std::function<void()> onResize_;
};

// A view over a dataset is bound once its dataset has been read and so has its fields (its columns are the
// dataset's fields; an unbound column such as Find Gage's "Label" alone is no layout of the user's). A dataset
// closed keeps its fields, and the view its columns; one that failed to open again has none. Other views: while
// they have columns.
bool view_is_bound(const GridView *view)
{
    if (const auto *model = qobject_cast<const DatasetModel *>(view->model()))
        return model->dataset() && model->dataset()->fieldCount() > 0;
    return view->model() && view->columnCount() > 0;
}

// The form's grid layouts, kept with the form so the design snapshot lives as long as the views.
class LayoutsHolder : public QObject
{
public:
    LayoutsHolder(MainWindowServices &form)
        : QObject(&form),
          layouts({form.cxFindGageGridDBTableView1, form.cxOverdueGridDBTableView1,
                   form.cxCalibrationHistoryGridDBTableView1, form.cxCheckinGridDBTableView1},
                  view_is_bound)
    {
        setObjectName(QStringLiteral("GridLayoutsHolder"));
        for (GridView *view : {form.cxFindGageGridDBTableView1, form.cxOverdueGridDBTableView1,
                               form.cxCalibrationHistoryGridDBTableView1, form.cxCheckinGridDBTableView1})
            if (view)   // after the view has put back its own state
                connect(view->treeView()->model(), &QAbstractItemModel::modelReset, this,
                        [this, view] { layouts.viewReset(view); });
    }
    GridLayouts layouts;
};

GridLayouts &layouts_of(MainWindowServices &form)
{
    auto *holder = static_cast<LayoutsHolder *>(form.findChild<QObject *>(QStringLiteral("GridLayoutsHolder")));
    if (!holder)
        holder = new LayoutsHolder(form);
    return holder->layouts;
}

PageSplitter *bar(MainWindowServices &form, const char *name)
{
    return form.findChild<PageSplitter *>(QLatin1String(name));
}

void set_caption_width(MainWindowServices &form, const char *component, int width)
{
    if (QWidget *widget = form.findChild<QWidget *>(QLatin1String(component)))
        widget->setProperty(kCaptionWidth, width);
}

int caption_width(MainWindowServices &form, const char *component, int def)
{
    QWidget *widget = form.findChild<QWidget *>(QLatin1String(component));
    bool ok = false;
    const int width = widget ? widget->property(kCaptionWidth).toInt(&ok) : 0;
    return ok ? width : def;
}

void report_not_saved(const QString &error)
{
    message_box(QStringLiteral("Layout could not be saved"), error, mkInformation);
}

// Hooks run through a guarded pointer: a window closed and deleted (tests build several) is never reached.
std::function<void()> on(MainWindowServices &form, void (*step)(MainWindowServices &))
{
    return [window = QPointer<MainWindowServices>(&form), step] {
        if (window)
            step(*window);
    };
}

}  // namespace

int edit_gage_splitter_bound(int x, int clientWidth)
{
    x = qMax(x, 279);
    return x > clientWidth - 30 ? clientWidth - 30 : x;
}

int calibration_left_right_bound(int x, int panelWidth)
{
    x = qMax(x, 229);
    return x > panelWidth - 30 ? panelWidth - 30 : x;
}

int calibration_up_down_bound(int y, int notebookHeight)
{
    return qMax(qMin(y, notebookHeight - 120), 279);
}

QSize window_size_on_screen(QSize stored, QSize available)
{
    if (available.isEmpty())
        return stored;
    return stored.boundedTo(available);
}

int caption_width_bound(int captionWidth, int width)
{
    return std::clamp(captionWidth, kMinCaptionWidth, qMax(kMinCaptionWidth, width - 100));
}

int inspector_caption_width(int captionWidth, int inspectorWidth)
{
    return inspectorWidth - captionWidth < 100 ? inspectorWidth - 100 : captionWidth;
}

QString layout_user_name()
{
    return uilSecurityManager1 ? uilSecurityManager1->currentUser() : QString();
}

void restore_grid_layouts(MainWindowServices &form)
{
    layouts_of(form).restore(layout_user_name());
}

void grid_view_bound(MainWindowServices &form, GridView *view)
{
    layouts_of(form).viewBound(view);
}

bool store_grid_layouts(MainWindowServices &form)
{
    QString error;
    const bool saved = layouts_of(form).store(layout_user_name(), &error);
    if (!saved)
        report_not_saved(error);
    return saved;
}

void load_window_layout(MainWindowServices &form)
{
    const WindowLayout layout = read_window_layout(layout_user_name());
    if (layout.WindowMax) {
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        return;
    }
    form.setWindowState(form.windowState() & ~Qt::WindowMaximized);
    const QScreen *screen = form.screen();
    // The window's own minimum raises the size further.
    form.resize(window_size_on_screen(QSize(layout.WindowWidth, layout.WindowHeight),
                                      screen ? screen->availableGeometry().size() : QSize()));
}

void load_splitters(MainWindowServices &form)
{
    const WindowLayout layout = read_window_layout(layout_user_name());
    // The window as it is now bounds the captions (it may be narrower than the one the layout was saved from).
    set_caption_width(form, "cxDBVerticalGrid1", caption_width_bound(layout.EditGageCaptionWidth, form.width()));
    set_caption_width(form, "CalibrationInspectorBar", caption_width_bound(layout.CalDataCaptionWidth, form.width()));
    adjust_calibration_left_right_splitter(form, layout.CalDataSplitter);
    adjust_calibration_up_down_splitter(form, layout.CalHistorySplitter);
    adjust_edit_gage_items_splitter(form, layout.EditGageSplitter);
}

bool save_window_layout(MainWindowServices &form)
{
    WindowLayout layout;
    layout.WindowWidth = form.width();
    layout.WindowHeight = form.height();
    layout.WindowMax = form.isMaximized();
    if (PageSplitter *b = bar(form, "CalibrationEditSplitter"))
        layout.CalDataSplitter = b->position();
    if (PageSplitter *b = bar(form, "CalibrationHistorySplitter"))
        layout.CalHistorySplitter = b->position();
    if (PageSplitter *b = bar(form, "EditGageSplitter"))
        layout.EditGageSplitter = b->position();
    layout.EditGageCaptionWidth = caption_width(form, "cxDBVerticalGrid1", layout.EditGageCaptionWidth);
    layout.CalDataCaptionWidth = caption_width(form, "CalibrationInspectorBar", layout.CalDataCaptionWidth);
    QString error;
    const bool saved = write_window_layout(layout_user_name(), layout, &error);
    if (!saved)
        report_not_saved(error);
    return saved;
}

void adjust_edit_gage_items_splitter(MainWindowServices &form, int x)
{
    if (PageSplitter *b = bar(form, "EditGageSplitter"))
        b->place(x);
}

void adjust_calibration_left_right_splitter(MainWindowServices &form, int x)
{
    if (PageSplitter *b = bar(form, "CalibrationEditSplitter"))
        b->place(x);
}

void adjust_calibration_up_down_splitter(MainWindowServices &form, int y)
{
    if (PageSplitter *b = bar(form, "CalibrationHistorySplitter"))
        b->place(y);
}

void resize_main_form(MainWindowServices &form)
{
    for (const char *name : {"EditGageSplitter", "CalibrationEditSplitter", "CalibrationHistorySplitter"})
        if (PageSplitter *b = bar(form, name))
            b->place(b->position());
}

void install_layouts(MainWindowServices &form)
{
    layouts_of(form);
    if (PageSplitter *b = bar(form, "EditGageSplitter"))
        b->setBound(edit_gage_splitter_bound);
    if (PageSplitter *b = bar(form, "CalibrationHistorySplitter")) {
        b->setBound(calibration_up_down_bound);
        // The editor and the results grow with the window as much as the history does.
        b->setGrowShare(0.5);
    }
    if (PageSplitter *b = bar(form, "CalibrationEditSplitter")) {
        b->setBound(calibration_left_right_bound);
        // The inspector narrows with the bar; its caption gives way so the values stay readable.
        QObject::connect(b, &PageSplitter::placed, &form, [window = &form] {
            QWidget *inspector = window->findChild<QWidget *>(QStringLiteral("CalibrationInspectorBar"));
            if (inspector && inspector->width() > 0)
                set_caption_width(*window, "CalibrationInspectorBar",
                                  inspector_caption_width(caption_width(*window, "CalibrationInspectorBar", 60),
                                                          inspector->width()));
        });
    }
    if (QWidget *customReports = form.findChild<QWidget *>(QStringLiteral("AdvToolBar19")))
        new ResizeWatcher(customReports, [customReports] { customReports->setEnabled(customReports->width() >= 150); });
    new ResizeWatcher(&form, [window = &form] {
        if (TarnwickTypes::layout_ready)
            resize_main_form(*window);
    });

    startup_hooks::load_window_layout = on(form, [](MainWindowServices &f) {
        load_window_layout(f);
        load_splitters(f);
        resize_main_form(f);
    });
    startup_hooks::store_grid_layouts = on(form, [](MainWindowServices &f) { store_grid_layouts(f); });
    startup_hooks::save_window_layout = on(form, [](MainWindowServices &f) { save_window_layout(f); });
    login_hooks.restore_grid_layouts = on(form, restore_grid_layouts);
    login_hooks.load_window_layout = on(form, load_window_layout);
    login_hooks.load_splitters = on(form, load_splitters);
    login_hooks.resize_main_form = on(form, resize_main_form);
}
