#pragma once

// app/ui/overdue: the Overdue and Find Gage pages - the commands of their grids (filter, group, edit, delete).
// Uses the top of app/ui and the shared folders; another page only through the hooks of app/ui/PageLinks.h.

#include <QObject>
#include <QVariant>

#include <functional>

class DataSource;
class Dataset;
class GridView;
class MainWindowServices;
class QAction;
class QMenu;
class QStackedWidget;
class QToolButton;

// The commands behind the "Filter" and "Edit" toolbars of the Overdue, Find Gage and Check-In pages and their
// drop-down menus, and the row deletions of the Find Gage page. Filter and group commands act on the grid of the
// page the notebook shows (0 Overdue, 1 Find Gage, 4 Check-In; on pages 2 and 3 they do nothing). Handlers carry the
// names of the window's components; the menus and items are created here, named as the window refers to them.
class GridCommands : public QObject
{
    Q_OBJECT
public:
    struct Views
    {
        QStackedWidget *notebook = nullptr;
        GridView *overdue = nullptr;
        GridView *findGage = nullptr;
        GridView *calibrationHistory = nullptr;
        GridView *checkIn = nullptr;
    };

    explicit GridCommands(const Views &views, QObject *parent = nullptr);

    // The grid options the window is designed with (filter rows, boxes, editing, selection).
    void apply_initial_options();

    GridView *target_view() const;

    // Menus and their items.
    QMenu *FilterPopup;
    QAction *FilterRow, *FilterQuery, *ClearFilter1, *ClearSorting1;
    QMenu *GroupPopup;
    QAction *ShowGroupHeader1, *ClearGroups1;
    // Items of the Find Gage grid's popup menu (the menu itself is the window's).
    QAction *FindGageDeleteRowPopup, *FindGageEditGridPopup;
    // The Find Gage toolbar's "Edit Grid" button, shown down while grid editing is on (optional).
    QToolButton *EditGridButton = nullptr;
    // Writes the gage count to the status bar; called after every deleted gage.
    std::function<void()> show_gage_count;

    void FilterPopupPopup();
    void FilterRowClick();
    void FilterQueryClick();
    void ClearFilterButtonClick();
    void ClearSorting1Click();
    void GroupPopupPopup();
    void ShowGroupHeader1Click();
    void ClearGroups1Click();
    void EditGridButtonClick();
    void FindGageEditGridPopupClick();
    void DeleteRowButtonClick();
    void FindGageDeleteRowPopupClick();
    void show_editing_state();
    // The grids' own row keys (Insert, Ctrl+Del) on Find Gage and Calibration History.
    void grid_delete_row(GridView *view);
    void grid_insert_row(GridView *view, bool append);

private:
    bool delete_selected_gages(const QVariantList &keys);
    void after_calibrations_deleted();

    Views views_;
};

// Removes every grouping of the view; the group-by box stays as it is.
void clear_grouping(GridView *view);

// Deletes the gage whose gage_id is `key` with its calibrations, their results and its test points, inside the
// caller's transaction (a savepoint of its own, see OneCommit). The master table is moved to that gage when it stands
// elsewhere; no other record is ever deleted in its place. Returns whether any calibration was deleted. Raises
// DbError (also when no gage holds the key); rolling back to the savepoint keeps the gage and its children.
bool delete_gage_with_children(Dataset &master, const QVariant &key);

// Asks "Do You Want to Delete This Record?" (No the default) and on Yes posts the source's pending edit and deletes
// its current record. An empty or closed dataset asks nothing. Raises DbError when the deletion fails. True when
// deleted.
bool delete_current_record(DataSource *source);

// Creates the commands over the window's grids and connects the toolbar buttons, menus and items.
GridCommands *install_grid_commands(MainWindowServices &form);
