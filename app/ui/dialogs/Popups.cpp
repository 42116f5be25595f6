/*
 * Builds the main window's four context menus and connects them. Menus and items are looked up by
 * object name on the window and created only when missing, then put in a fixed order and
 * registered so the permission code can find them by name. Right-clicking a cell in the Overdue or
 * Find Gage grid stores the column's field name in current_field_name before the menu pops up; the
 * item handlers then read it, so the click must come first. Double clicks open the memo or picture
 * dialog. Item handlers run through guarded, so database errors show as messages. install_popups
 * sets the global Popups pointer and clears it when this object is destroyed.
 */
#include "app/ui/dialogs/Popups.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/FieldKinds.h"
#include "app/data/PictureLinks.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/Commands.h"
#include "app/ui/dialogs/DialogParts.h"
#include "app/ui/dialogs/FieldDialogs.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/PendingEdits.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/db/DbError.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace TarnwickTypes;

namespace {

// The designed order of the menus' items.
const QStringList kFindGageOrder{
    QStringLiteral("FindGageDeleteRowPopup"), QStringLiteral("FindGageEditGagePopup"),
    QStringLiteral("FindGageCheckOutPopup"), QStringLiteral("FindGageOutforCalibrationPopup"),
    QStringLiteral("FindGagePermanentMachinePopup"), QStringLiteral("FindGageEditGridPopup"),
    QStringLiteral("FindGageShowPicturePopup"), QStringLiteral("FindGageRefreshGridPopup"),
    QStringLiteral("FindGageCheckInPopup"), QStringLiteral("FindGageRunHyperlinkPopup")};
const QStringList kOverdueOrder{
    QStringLiteral("OverdueEditGagePopup"), QStringLiteral("OverduePicturePopup"),
    QStringLiteral("OverdueRefreshGridPopup"), QStringLiteral("OverdueCalibrationPopup"),
    QStringLiteral("OverdueRunHyperlinkPopup"), QStringLiteral("OverdueCheckOutPopup"),
    QStringLiteral("OverdueOutforCalibrationPopup")};

// The item of that name wherever the window holds it (another command set may have made it), put in the menu;
// made here when nobody has.
QAction *find_or_add(MainWindowServices &form, QMenu *menu, const char *name, const char *caption)
{
    // findChild searches all of the window's descendants, so an item made elsewhere is reused with
    // its existing caption and connections.
    auto *item = form.findChild<QAction *>(QLatin1String(name));
    if (!item) {
        item = new QAction(QString::fromLatin1(caption), menu);
        item->setObjectName(QLatin1String(name));
    }
    // The contains check stops the same item from being added twice to a menu that already holds
    // it.
    if (!menu->actions().contains(item))
        menu->addAction(item);
    return item;
}

void guarded(const std::function<void()> &command)
{
    run_command_guarded(command);
}

void click_button(MainWindowServices &form, const char *name)
{
    // A missing button means the item does nothing.
    if (auto *button = form.findChild<QToolButton *>(QLatin1String(name)))
        button->click();
}

}  // namespace

void show_popup_items(bool shown, const QString &word, QMenu *menu)
{
    // Matches the caption text, not the object name, as a substring without regard to case. For
    // example, "Picture" matches both "Show Picture" and "Picture", and an empty word matches
    // every item.
    for (QAction *item : menu->actions())
        if (item->text().toUpper().contains(word.toUpper()))
            item->setVisible(shown);
}

void enable_popup_items(bool enabled, const QString &word, QMenu *menu)
{
    for (QAction *item : menu->actions())
        if (item->text().toUpper().contains(word.toUpper()))
            item->setEnabled(enabled);
}

void popup_for_field(QMenu *menu, const QString &fieldName, const QPoint &at, bool historyEditing)
{
    // All field-specific items are hidden first, so items shown for the previous column do not
    // carry over.
    for (const char *word : {"Picture", "HYPERLINK", "MEMO", "Filename"})
        show_popup_items(false, QLatin1String(word), menu);
    // "Filename" items (such as "Get Filename") show for both picture and hyperlink fields.
    if (FieldKinds::isPicture(fieldName)) {
        show_popup_items(true, QStringLiteral("Picture"), menu);
        show_popup_items(true, QStringLiteral("Filename"), menu);
    }
    if (FieldKinds::isHyperlink(fieldName)) {
        show_popup_items(true, QStringLiteral("HYPERLINK"), menu);
        show_popup_items(true, QStringLiteral("Filename"), menu);
    }
    if (FieldKinds::isMemo(fieldName))
        show_popup_items(true, QStringLiteral("MEMO"), menu);
    // In the history menu, Delete, MEMO and Filename items follow historyEditing. HYPERLINK items
    // are enabled when editing and are not disabled here otherwise.
    if (menu->objectName() == QLatin1String("CalibrationHistoryPopup")) {
        if (historyEditing) {
            for (const char *word : {"Delete", "HYPERLINK", "MEMO", "Filename"})
                enable_popup_items(true, QLatin1String(word), menu);
        } else {
            for (const char *word : {"Delete", "MEMO", "Filename"})
                enable_popup_items(false, QLatin1String(word), menu);
        }
    }
    // popup() does not block, so the chosen item runs later from the event loop.
    menu->popup(at);
}

void arrange_items(QMenu *menu, const QStringList &names)
{
    // Named items come first in the order of names, and the rest keep their current order after
    // them. Names not in the menu are skipped. For example, menu [C, A, X] with names [A, B, C]
    // becomes [A, C, X].
    QList<QAction *> items = menu->actions();
    QList<QAction *> ordered;
    for (const QString &name : names)
        for (QAction *item : std::as_const(items))
            if (item->objectName() == name)
                ordered << item;
    for (QAction *item : std::as_const(items))
        if (!ordered.contains(item))
            ordered << item;
    // When the order already matches, the menu is left untouched.
    if (ordered == items)
        return;
    for (QAction *item : std::as_const(items))
        menu->removeAction(item);
    menu->addActions(ordered);
}

void do_dblclick(DataSource *source, const QString &fieldName, bool editing)
{
    // The memo test comes first, so a field that is both memo and picture opens the memo. A field
    // that is neither does nothing.
    if (FieldKinds::isMemo(fieldName))
        show_memo_field(source, fieldName, editing);
    else if (FieldKinds::isPicture(fieldName))
        show_picture_field(source, fieldName);
}

TPopups::TPopups(MainWindowServices &form) : QObject(&form), form_(form)
{
    setObjectName(QStringLiteral("Popups"));
    FindGagePopup = find_or_make_menu(form, "FindGagePopup");
    find_or_add(form, FindGagePopup, "FindGageDeleteRowPopup", "Delete Row");
    FindGageEditGagePopup = find_or_add(form, FindGagePopup, "FindGageEditGagePopup", "Edit Gage");
    find_or_add(form, FindGagePopup, "FindGageCheckOutPopup", "Check Out");
    find_or_add(form, FindGagePopup, "FindGageOutforCalibrationPopup", "Out for Calibration");
    // Permanent Machine starts hidden. Its caption holds none of the words popup_for_field shows,
    // so that function never shows it.
    find_or_add(form, FindGagePopup, "FindGagePermanentMachinePopup", "Permanent Machine")->setVisible(false);
    find_or_add(form, FindGagePopup, "FindGageEditGridPopup", "Edit Grid");
    FindGageShowPicturePopup = find_or_add(form, FindGagePopup, "FindGageShowPicturePopup", "Show Picture");
    FindGageRefreshGridPopup = find_or_add(form, FindGagePopup, "FindGageRefreshGridPopup", "Refresh Grid");
    find_or_add(form, FindGagePopup, "FindGageCheckInPopup", "Check-In");
    FindGageRunHyperlinkPopup = find_or_add(form, FindGagePopup, "FindGageRunHyperlinkPopup", "Run Hyperlink");
    arrange_items(FindGagePopup, kFindGageOrder);

    OverdueGridPopup = find_or_make_menu(form, "OverdueGridPopup");
    OverdueEditGagePopup = find_or_add(form, OverdueGridPopup, "OverdueEditGagePopup", "Edit Gage");
    OverduePicturePopup = find_or_add(form, OverdueGridPopup, "OverduePicturePopup", "Picture");
    OverdueRefreshGridPopup = find_or_add(form, OverdueGridPopup, "OverdueRefreshGridPopup", "Refresh Grid");
    find_or_add(form, OverdueGridPopup, "OverdueCalibrationPopup", "Calibration");
    OverdueRunHyperlinkPopup = find_or_add(form, OverdueGridPopup, "OverdueRunHyperlinkPopup", "Run Hyperlink");
    find_or_add(form, OverdueGridPopup, "OverdueCheckOutPopup", "Check Out");
    find_or_add(form, OverdueGridPopup, "OverdueOutforCalibrationPopup", "Out for Calibration");
    arrange_items(OverdueGridPopup, kOverdueOrder);

    EditGageInspectorPopup = find_or_make_menu(form, "EditGageInspectorPopup");
    InspectorGetFilenamePopup = find_or_add(form, EditGageInspectorPopup, "InspectorGetFilenamePopup", "Get Filename");
    InspectorRunHyperlinkPopup = find_or_add(form, EditGageInspectorPopup, "InspectorRunHyperlinkPopup", "Run Hyperlink");
    InspectorShowPicturePopup = find_or_add(form, EditGageInspectorPopup, "InspectorShowPicturePopup", "Show Picture");

    CalibrationHistoryPopup = find_or_make_menu(form, "CalibrationHistoryPopup");
    RunHyperlink1 = find_or_add(form, CalibrationHistoryPopup, "RunHyperlink1", "Run Hyperlink");
    GetFilename1 = find_or_add(form, CalibrationHistoryPopup, "GetFilename1", "Get Filename");

    for (QMenu *menu : {FindGagePopup, OverdueGridPopup, EditGageInspectorPopup, CalibrationHistoryPopup})
        register_controls(menu);   // the permissions find the items by name
    // The items are connected only after every menu holds all its items.
    connect_items();
    connect_grids();
}

void TPopups::connect_items()
{
    const auto on = [this](QAction *item, void (TPopups::*handler)()) {
        // Each handler runs inside guarded, so a database error becomes a message instead of
        // leaving the event loop.
        commands::connect(item, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(FindGageShowPicturePopup, &TPopups::FindGageShowPicturePopupClick);
    on(OverduePicturePopup, &TPopups::OverduePicturePopupClick);
    on(InspectorShowPicturePopup, &TPopups::InspectorShowPicturePopupClick);
    on(FindGageRunHyperlinkPopup, &TPopups::FindGageRunHyperlinkPopupClick);
    // The inspector's Run Hyperlink uses the Find Gage handler, which reads the master table with
    // the Gage origin.
    on(InspectorRunHyperlinkPopup, &TPopups::FindGageRunHyperlinkPopupClick);
    on(OverdueRunHyperlinkPopup, &TPopups::OverdueRunHyperlinkPopupClick);
    on(InspectorGetFilenamePopup, &TPopups::InspectorGetFilenamePopupClick);
    on(RunHyperlink1, &TPopups::RunHyperlink1Click);
    on(GetFilename1, &TPopups::GetFilename1Click);
    // "Show Picture" on the Find Gage and Calibration ribbons, and the Calibration page's "Memo".
    for (const char *name : {"ShowPictureButton", "AdvToolBarButton2"})
        if (auto *button = form_.findChild<QToolButton *>(QLatin1String(name)))
            commands::connect(button, this, [] { guarded([] { show_first_picture(&DataModule1->MasterDataSource); }); });
    if (auto *memo = form_.findChild<QPushButton *>(QStringLiteral("MemoButton")))
        commands::connect(memo, this, [] { guarded([] { show_gage_memo(); }); });
    // The window's own commands, as its buttons run them (the permissions guard the buttons).
    commands::connect(FindGageEditGagePopup, this, [this] { click_button(form_, "EditGageButton"); });
    commands::connect(OverdueEditGagePopup, this, [this] { click_button(form_, "EditOverdueButton"); });
}

void TPopups::connect_grids()
{
    // The row is ignored; only the column and the mouse button matter.
    connect(form_.cxOverdueGridDBTableView1, &GridView::cellClicked, this,
            [this](int, int column, Qt::MouseButton button) { cxOverdueGridDBTableView1CellClick(column, button); });
    connect(form_.cxFindGageGridDBTableView1, &GridView::cellClicked, this,
            [this](int, int column, Qt::MouseButton button) { cxFindGageGridDBTableView1CellClick(column, button); });
    const auto dblclick = [this](GridView *view, DataSource TDataModule1::*source) {
        // DataModule1 and the editing flag are read when the double click happens. With no data
        // module the double click does nothing, and the view's editing state decides whether a
        // memo can be edited.
        connect(view, &GridView::cellDoubleClicked, this, [view, source](int, int column) {
            if (DataModule1)
                guarded([&] { do_dblclick(&(DataModule1->*source), view->fieldName(column), view->isEditingEnabled()); });
        });
    };
    dblclick(form_.cxFindGageGridDBTableView1, &TDataModule1::MasterDataSource);
    dblclick(form_.cxCheckinGridDBTableView1, &TDataModule1::GageLogDataSource);
    dblclick(form_.cxCalibrationHistoryGridDBTableView1, &TDataModule1::CalibrationHeaderDataSource);
}

void TPopups::cxOverdueGridDBTableView1CellClick(int column, Qt::MouseButton button)
{
    // Only the right button opens a menu.
    if (button != Qt::RightButton)
        return;
    // Stored before the popup so the item chosen from it acts on this column's field.
    current_field_name = form_.cxOverdueGridDBTableView1->fieldName(column);
    popup_for_field(OverdueGridPopup, current_field_name, QCursor::pos());
}

void TPopups::cxFindGageGridDBTableView1CellClick(int column, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    current_field_name = form_.cxFindGageGridDBTableView1->fieldName(column);
    popup_for_field(FindGagePopup, current_field_name, QCursor::pos());
}

void TPopups::FindGageShowPicturePopupClick()
{
    // Ignores the clicked column and shows the first picture field of the master record.
    show_first_picture(&DataModule1->MasterDataSource);
}

void TPopups::OverduePicturePopupClick()
{
    show_first_picture(&DataModule1->OverdueDataSource);
}

void TPopups::InspectorShowPicturePopupClick()
{
    show_picture_field(&DataModule1->MasterDataSource, current_field_name);
}

void TPopups::FindGageRunHyperlinkPopupClick()
{
    PictureLinks::run_hyperlink_field(DataModule1->MasterTable, current_field_name, PictureLinks::Origin::Gage);
}

void TPopups::OverdueRunHyperlinkPopupClick()
{
    // A source with no dataset does nothing.
    if (Dataset *overdue = DataModule1->OverdueDataSource.dataset())
        PictureLinks::run_hyperlink_field(*overdue, current_field_name, PictureLinks::Origin::Overdue);
}

void TPopups::InspectorGetFilenamePopupClick()
{
    if (!require_permission(pmEditGage))
        return;
    // The file goes into the record with what was typed on the page: the rows first, so the post stores them too.
    if (!pending_edits::store_edits())
        return;
    // gage_picture_changed is called only when a file was actually chosen, the field is a gage
    // picture, and a callback is set.
    if (PictureLinks::get_filename(DataModule1->MasterDataSource, current_field_name)
        && FieldKinds::isGagePicture(current_field_name) && gage_picture_changed)
        gage_picture_changed();
}

void TPopups::RunHyperlink1Click()
{
    PictureLinks::run_hyperlink_field(DataModule1->CalibrationHeaderQuery, current_field_name,
                                      PictureLinks::Origin::CalibrationHistory);
}

void TPopups::GetFilename1Click()
{
    // Nothing happens unless the history grid allows editing and the pending edits were stored.
    if (!form_.cxCalibrationHistoryGridDBTableView1->isEditingEnabled() || !pending_edits::store_edits())
        return;
    PictureLinks::get_filename(DataModule1->CalibrationHeaderDataSource, current_field_name);
}

QMenu *find_or_make_menu(MainWindowServices &form, const char *name)
{
    // An existing menu of that name is reused; otherwise a new one is made, owned by the window.
    auto *menu = form.findChild<QMenu *>(QLatin1String(name));
    if (!menu) {
        menu = new QMenu(&form);
        menu->setObjectName(QLatin1String(name));
    }
    return menu;
}

QAction *add_menu_item(QMenu *menu, const char *name, const char *caption, bool checkable)
{
    // Unlike find_or_add, this always appends a new action without looking for an existing one.
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    return action;
}

TPopups *install_popups(MainWindowServices &form)
{
    // Parented to the window, so it is destroyed along with it.
    auto *popups = new TPopups(form);
    Popups = popups;
    // The global is cleared only while it still points at this instance, so a later install is not
    // undone.
    QObject::connect(popups, &QObject::destroyed, [popups] {
        if (Popups == popups)
            Popups = nullptr;
    });
    return popups;
}
