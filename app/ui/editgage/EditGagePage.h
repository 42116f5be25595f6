#pragma once

// app/ui/editgage: the Edit Gage page and its commands. Uses the top of app/ui and the shared folders; another
// page only through the hooks of app/ui/PageLinks.h, where it answers for its typed rows.

#include "platform/grid/InspectorBar.h"

#include <QObject>
#include <QPixmap>
#include <QSet>

#include <functional>

class MainWindowServices;
class QGroupBox;
class QLabel;
class QPushButton;

// The Edit Gage editor: the calibration page's inspector bar (rows from the displayed-field settings), switched by
// the "editing" option the permissions set, like the grids.
class TEditGageGrid : public InspectorBar
{
    Q_OBJECT
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing)
public:
    using InspectorBar::InspectorBar;
    bool isEditing() const { return !isReadOnly(); }
    void setEditing(bool on) { setReadOnly(!on); }
};

// The Edit Gage page: the current gage of the master table in a record editor with one row per displayed gage
// field, its picture and its test points; Add New, Copy to New, Generate S/N, Save and Cancel, Back and Forward.
// What the user types stays in the editor until it is handed over to the master table (before every save, copy,
// serial number or move), so a value that does not convert is reported and nothing typed is lost.
class TEditGagePage : public QObject
{
    Q_OBJECT
public:
    explicit TEditGagePage(MainWindowServices &form);

    // --- the editor
    void build_edit_gage_rows();   // rows from gagecolumns; nothing while the master table is closed
    void load_values();            // the rows show the master table's current record
    // The status row's drop-down follows the status list (loaded after the window, changed in the settings);
    // what is typed in other rows stays.
    void refresh_status_items();
    // Writes every changed row into the master table's current record (edit state); false, with a message and the
    // typed texts kept, when a value does not fit its field.
    bool hand_over();
    bool has_typed_rows() const { return !changedRows_.isEmpty(); }
    QString focused_field_name() const;
    void post_edit_gage();
    void cancel_gage_cell_edit();  // the typed texts go; the master table's record shows again
    void show_gage_picture();
    void show_edit_gage(int fromPage);
    // The master table stands on the gage of the page's current row (Overdue and Check-In show other datasets).
    void locate_from_page(int page);

    // --- handlers
    void GenerateSerialButtonClick();
    void CopytoNewGageButtonClick();
    void AddNewGageButtonClick();
    void CancelEditsButtonClick();
    void SaveChangesButtonClick();
    void BackGageButtonClick();
    void ForwardGageButtonClick();
    void cxDBVerticalGrid1DblClick(int row);
    void cxDBVerticalGrid1MouseUp(int row);   // the right button
    void cxDBVerticalGrid1EditValueChanged(int row);
    void memo_row(int row);                   // a memo row's button

    // --- components
    QGroupBox *EditGageInfoGroupbox = nullptr;
    QLabel *Label6 = nullptr;
    TEditGageGrid *cxDBVerticalGrid1 = nullptr;
    QGroupBox *PictureGroupbox = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label9 = nullptr;
    QGroupBox *TestPointsGroupbox = nullptr;
    QPushButton *FocusButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connect_handlers();
    void step(bool forward);
    bool ask_about_unsaved_edits();
    int row_of(const QString &fieldName) const;
    void set_rows(const EditorRows &rows);
    void guarded(const std::function<void()> &handler);

    MainWindowServices &form_;
    QSet<int> changedRows_;
    int focusedRow_ = -1;
    QPixmap picture_;
};

inline TEditGagePage *EditGagePage = nullptr;

// Builds the page into the window and sets the hooks it provides (post_edit_gage, cancel_gage_cell_edit,
// show_edit_gage, build_edit_gage_rows).
TEditGagePage *install_edit_gage_page(MainWindowServices &form);
