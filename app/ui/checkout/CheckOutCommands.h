#pragma once

// app/ui/checkout: the check-out, check-in and status commands of the Check-In, Find Gage and Overdue pages. Uses
// the top of app/ui and the shared folders; it answers other pages (the scan window) through app/ui/PageLinks.h.

#include "app/data/CheckOutOperations.h"
#include "app/data/DataUnit1Security.h"

#include <QList>
#include <QObject>
#include <QVariantList>

class Dataset;
class GridView;
class MainWindowServices;
class QAction;
class QMenu;
class TStatusList;

// The check-out, check-in and status commands of the main window over the selected rows of its Overdue, Find Gage
// and Check-In grids: the ribbon's Check Out button with its status menu `CheckOutPopup`, the Check-In button,
// and the check-out items of the Find Gage and Overdue popups. The work itself is run_status_command
// (app/data/CheckOutOperations.h); here are the selection, the permission, the log switch, the cursor, the
// repainting between gages and the pages and counts afterwards.
//
// The keys of the selected rows are taken before the first gage changes; while the gages are worked through the
// window repaints but takes no input, so no other command starts in the middle.
class CheckOutCommands : public QObject
{
    Q_OBJECT
public:
    explicit CheckOutCommands(MainWindowServices &form);

    // Status menu: item 0 `CheckoutItem` ("In"), items 1 to 9 with Tag and image index the status number.
    QMenu *CheckOutPopup = nullptr;
    QList<QAction *> statusItems;
    QMenu *FindGagePopup = nullptr;
    QMenu *OverdueGridPopup = nullptr;
    QAction *FindGageCheckOutPopup, *FindGageCheckInPopup, *FindGageOutforCalibrationPopup,
        *FindGagePermanentMachinePopup, *OverdueCheckOutPopup, *OverdueOutforCalibrationPopup,
        *OverdueCalibrationPopup;

    // The five commands; each checks its permission when it runs. False when not every gage was done (no
    // permission, no selected row, a command already running, a gage that failed).
    bool check_out_selected(GridView *view);
    bool check_in_selected(GridView *view);
    bool out_for_calibration_selected(GridView *view);
    bool set_status_selected(int n);
    bool FindGagePermanentMachinePopupClick();

    // The same work on gages given by key (last to first, as selected rows are taken), for callers that found
    // the gages themselves (the scan window). False as above.
    bool run_on_gages(const QVariantList &keys, TStatusCommand command, int status, TPermission permission);

    void CheckOutButtonClick();
    void CheckinButtonClick();
    void CheckoutItemClick(QAction *item);
    void OverdueCalibrationPopupClick();

    // The status menu's captions and pictures follow the status list.
    void follow_status_list(TStatusList *list);

private:
    bool run_command(GridView *view, TStatusCommand command, int status, TPermission permission);
    bool run_keys(const QVariantList &keys, TStatusCommand command, int status);
    Dataset *dataset_of(GridView *view) const;
    QVariantList selected_keys(GridView *view, Dataset *dataset) const;
    void show_checked_out_count();
    QAction *add_item(QMenu *menu, const char *name, const char *caption);

    MainWindowServices &form_;
    bool running_ = false;
};

// Creates the commands for the window, hangs the items into its popups and connects its buttons.
CheckOutCommands *install_check_out_commands(MainWindowServices &form);
