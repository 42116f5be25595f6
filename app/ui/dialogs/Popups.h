#pragma once

// app/ui/dialogs: shared by every page - the grids' popup menus and what a click on a cell opens, the field, memo
// and picture dialogs and the other small dialogs. Uses the top of app/ui and the other shared folders, never a
// page.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class DataSource;
class GridView;
class MainWindowServices;
class QAction;
class QMenu;

// The right-click menus of the grids and the Edit Gage editor, and what a click or double click on a grid cell does.
// A right click notes the clicked field in `current_field_name` and opens the grid's menu with only the items that
// fit the field's kind (pictures, hyperlinks, memos); the permissions switch items on and off by their names.
// Items of other command sets (check-out, grid editing) are found by name and put in the menu's designed order.

// Shows (hides) every top-level item whose caption holds `word` (both compared in upper case).
void show_popup_items(bool shown, const QString &word, QMenu *menu);
// Enables (disables) them the same way.
void enable_popup_items(bool enabled, const QString &word, QMenu *menu);
// Fits the menu to the field's kind, then opens it at `at`. On the calibration history's menu the editing option
// of that view (`historyEditing`) enables or disables the items that change the record.
void popup_for_field(QMenu *menu, const QString &fieldName, const QPoint &at, bool historyEditing = false);
// The menu's items in the given order of component names; items not named keep their order after them.
void arrange_items(QMenu *menu, const QStringList &names);

// The window's menu of that name, made (owned by the window) when nobody has made it yet.
QMenu *find_or_make_menu(MainWindowServices &form, const char *name);
// A menu item named as the window's components refer to it (the permissions find it by that name).
QAction *add_menu_item(QMenu *menu, const char *name, const char *caption, bool checkable = false);

// Double click on a Find Gage, Check-In or calibration history cell: a memo field opens the memo dialog (editable
// when the view allows editing), else a picture field the picture dialog.
void do_dblclick(DataSource *source, const QString &fieldName, bool editing);

class TPopups : public QObject
{
    Q_OBJECT
public:
    explicit TPopups(MainWindowServices &form);

    QMenu *FindGagePopup = nullptr;
    QAction *FindGageEditGagePopup = nullptr, *FindGageShowPicturePopup = nullptr,
            *FindGageRefreshGridPopup = nullptr, *FindGageRunHyperlinkPopup = nullptr;
    QMenu *OverdueGridPopup = nullptr;
    QAction *OverdueEditGagePopup = nullptr, *OverduePicturePopup = nullptr, *OverdueRefreshGridPopup = nullptr,
            *OverdueRunHyperlinkPopup = nullptr;
    QMenu *EditGageInspectorPopup = nullptr;
    QAction *InspectorGetFilenamePopup = nullptr, *InspectorRunHyperlinkPopup = nullptr,
            *InspectorShowPicturePopup = nullptr;
    // The calibration history's menu is the Calibration page's; these two items join it.
    QMenu *CalibrationHistoryPopup = nullptr;
    QAction *RunHyperlink1 = nullptr, *GetFilename1 = nullptr;

    // Right button released on a cell of these views.
    void cxOverdueGridDBTableView1CellClick(int column, Qt::MouseButton button);
    void cxFindGageGridDBTableView1CellClick(int column, Qt::MouseButton button);

    void FindGageShowPicturePopupClick();
    void OverduePicturePopupClick();
    void InspectorShowPicturePopupClick();
    void FindGageRunHyperlinkPopupClick();
    void OverdueRunHyperlinkPopupClick();
    void InspectorGetFilenamePopupClick();
    void RunHyperlink1Click();
    void GetFilename1Click();   // nothing while the history view's editing is off

    // Runs after Get Filename wrote the gage's own picture (the Edit Gage page shows it again).
    std::function<void()> gage_picture_changed;

private:
    void connect_items();
    void connect_grids();

    MainWindowServices &form_;
};

inline TPopups *Popups = nullptr;

// Builds the menus into the window, connects the grids' right clicks (Overdue, Find Gage), double clicks (Find Gage,
// Check-In, calibration history) and the items.
TPopups *install_popups(MainWindowServices &form);
