// Building the Calibration page and loading it for the current gage.
#include "app/ui/calibration/CalibrationPage.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DisplayedFields.h"
#include "app/data/LabelColours.h"
#include "app/data/PictureLinks.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/dialogs/DialogParts.h"
#include "app/ui/dialogs/FieldDialogs.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateText.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/grid/LockedLook.h"
#include "platform/system/DialogSeam.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace TarnwickTypes;

namespace {

// Wraps `content` in a titled group box with two-pixel margins, named so that later `findChild`
// lookups can reach it; the Calibration Info and Test Points boxes are built this way.
QGroupBox *group_box(const QString &name, const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return box;
}

// Puts `replacement` where the named placeholder stands in its splitter; the placeholder goes.
void replace_placeholder(QWidget *root, const QString &name, QWidget *replacement)
{
    QWidget *placeholder = root->findChild<QWidget *>(name);
    auto *splitter = placeholder ? qobject_cast<QSplitter *>(placeholder->parentWidget()) : nullptr;
    // Without a placeholder of that name, or one that does not sit directly in a splitter, nothing
    // is placed and the replacement stays out of the window.
    if (!splitter)
        return;
    placeholder->setObjectName(QString());   // the name passes to the replacement at once
    // The replacement takes the placeholder's place in the splitter, including its geometry.
    splitter->replaceWidget(splitter->indexOf(placeholder), replacement);
    // Out of the splitter, the placeholder no longer has an owner to free it, so it is deleted
    // once control returns to the event loop.
    placeholder->deleteLater();
}

// Returns an empty string when the master has no such field or no record; otherwise it returns the
// current record's value as text.
QString master_text(const QString &field)
{
    const Field f = DataModule1->MasterTable.findField(field);
    return f.isValid() && !DataModule1->MasterTable.isEmpty() ? f.asString() : QString();
}

// True for the field names a save fills itself (gage_id, calibration_id, and the header's key
// field), compared in any case; an empty key field matches nothing.
bool is_filled_by_save(const Dataset &header, const QString &fieldName)
{
    return fieldName.compare(QLatin1String("gage_id"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("calibration_id"), Qt::CaseInsensitive) == 0
        || (!header.keyField().isEmpty() && fieldName.compare(header.keyField(), Qt::CaseInsensitive) == 0);
}

}  // namespace

// The page is parented to the form, so it is destroyed with it; `history_` is the form's own
// history grid, which `build` moves into a group box.
TCalibrationPage::TCalibrationPage(MainWindowServices &form)
    : QObject(&form), form_(form), history_(form.cxCalibrationHistoryGridDBTableView1)
{
    setObjectName(QStringLiteral("CalibrationPage"));
    // Picks a file for a picture or hyperlink item; only a picture gets the picture filter, and
    // every other choice passes an empty filter.
    choose_file = [](bool picture) {
        return seam::chooseFile(QString(), picture ? PictureLinks::picture_filter() : QString());
    };
    // Build must run first: `connect_handlers` connects to the editor, the test point grid and the
    // popup items that `build` creates.
    build();
    connect_handlers();
}

// Puts the page's three parts into the form's splitters: a left column with the gage data and the
// calibration editor, the test point grid in its own box, and the history grid in a box. It then
// adds the history popup.
void TCalibrationPage::build()
{
    CalibrationInspectorBar = new InspectorBar;
    CalibrationInspectorBar->setObjectName(QStringLiteral("CalibrationInspectorBar"));
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(build_gage_data(left));
    auto *info = group_box(QStringLiteral("CalibrationInfoGroupbox"), QStringLiteral("Calibration Info"),
                           CalibrationInspectorBar);
    leftLayout->addWidget(info, 1);
    // Other code gives this control the focus so that an editor left open hands its value over
    // before texts are read or cleared.
    FocusCalibrationButton = make_focus_taker(info, QStringLiteral("FocusCalibrationButton"), QStringLiteral("Set Focus"));
    // The whole left column takes the place of the placeholder that bears the editor's name; the
    // new editor has the same name, which is why `replace_placeholder` clears the old name first.
    replace_placeholder(&form_, QStringLiteral("CalibrationInspectorBar"), left);

    // Columns are name, result and test point key; only the result is ever editable (see
    // `load_test_points`).
    CalibrationTestPointGrid = new QTableWidget(0, 3);
    CalibrationTestPointGrid->setObjectName(QStringLiteral("CalibrationTestPointGrid"));
    CalibrationTestPointGrid->setHorizontalHeaderLabels({QStringLiteral("Test Point"), QStringLiteral("Result"),
                                                        QString()});
    // Starting widths only; `eventFilter` shares the width between the first two columns on the
    // grid's first real resize.
    CalibrationTestPointGrid->setColumnWidth(0, 101);
    CalibrationTestPointGrid->setColumnWidth(1, 198);
    // The third column holds each row's test point key for the save: one pixel wide, out of sight and out of reach.
    CalibrationTestPointGrid->horizontalHeader()->setMinimumSectionSize(1);
    CalibrationTestPointGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    CalibrationTestPointGrid->setColumnWidth(2, 1);
    // Lets `eventFilter` see the grid's resizes.
    CalibrationTestPointGrid->installEventFilter(this);
    CalibrationTestPointGrid->verticalHeader()->setDefaultSectionSize(21);
    CalibrationTestPointGrid->verticalHeader()->setVisible(false);
    CalibrationTestPointGrid->setWordWrap(false);
    replace_placeholder(&form_, QStringLiteral("CalibrationTestPointGrid"),
                        group_box(QStringLiteral("TestPointResultGroupbox"), QStringLiteral("Test Points"),
                                  CalibrationTestPointGrid));

    // The history grid is wrapped in a group box where it stands: the box takes its slot in the
    // splitter, then the grid moves into the box's layout.
    if (auto *splitter = qobject_cast<QSplitter *>(history_->parentWidget())) {
        const int index = splitter->indexOf(history_);
        auto *box = new QGroupBox(QStringLiteral("Calibration History"));
        box->setObjectName(QStringLiteral("CalibrationHistoryGroupbox"));
        splitter->replaceWidget(index, box);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(history_);
        // Giving a widget a new parent hides it, so it is shown again after the move into the box.
        history_->show();
    }
    history_->setMultiSelect(true);
    history_->setGroupingEnabled(false);
    history_->setFilterRowVisible(false);

    CalibrationHistoryPopup = new QMenu(history_);
    CalibrationHistoryPopup->setObjectName(QStringLiteral("CalibrationHistoryPopup"));
    // Both items are handled in `connect_handlers`; Edit Grid is the item whose check state
    // `CalibrationHistoryEditGridPopupClick` reads to turn history editing on or off.
    DeleteRowCalibrationHistoryPopup = add_menu_item(CalibrationHistoryPopup, "DeleteRowCalibrationHistoryPopup",
                                                     "Delete Row");
    CalibrationHistoryEditGridPopup = add_menu_item(CalibrationHistoryPopup, "CalibrationHistoryEditGridPopup",
                                                    "Edit Grid", true);
}

// Five caption and value rows in grid column 0 and 1, with the values shown as "---" until
// `show_calibration_gage` fills them. The colour label box spans rows 0 to 2 of column 3, and the
// Memo button spans rows 3 and 4.
QWidget *TCalibrationPage::build_gage_data(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Gage Data"), parent);
    box->setObjectName(QStringLiteral("GageDataGroupbox"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    auto value_label = [box](const char *name) {
        auto *label = new QLabel(QStringLiteral("---"), box);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    // Label2 holds the serial text; the Save command reads it back for the "Calibration Saved"
    // status.
    Label2 = value_label("Label2");
    GageDescriptionLabel = value_label("GageDescriptionLabel");
    GageLocationLabel = value_label("GageLocationLabel");
    GageFrequencyLabel = value_label("GageFrequencyLabel");
    GageDueDateLabel = value_label("GageDueDateLabel");
    const std::pair<const char *, QLabel *> rows[] = {{"S/N:", Label2}, {"Description:", GageDescriptionLabel},
                                                      {"Location:", GageLocationLabel},
                                                      {"Frequency:", GageFrequencyLabel},
                                                      {"Due Date:", GageDueDateLabel}};
    int row = 0;
    for (const auto &[caption, label] : rows) {
        grid->addWidget(new QLabel(QLatin1String(caption), box), row, 0);
        if (label == GageFrequencyLabel) {   // the months follow the number
            auto *months = new QHBoxLayout;
            months->addWidget(label);
            months->addWidget(new QLabel(QStringLiteral("Mo."), box));
            months->addStretch(1);
            grid->addLayout(months, row, 1);
        } else {
            grid->addWidget(label, row, 1);
        }
        ++row;
    }
    LabelShape = new QFrame(box);
    LabelShape->setObjectName(QStringLiteral("LabelShape"));
    LabelShape->setFrameShape(QFrame::Box);
    LabelShape->setAutoFillBackground(true);
    LabelShape->setFixedSize(64, 40);
    // The month label is a child of the label box and covers all of it, so its centred text sits
    // in the middle of the colour.
    MonthLabel = new QLabel(QStringLiteral("--"), LabelShape);
    MonthLabel->setObjectName(QStringLiteral("MonthLabel"));
    MonthLabel->setAlignment(Qt::AlignCenter);
    QFont bold = MonthLabel->font();
    bold.setBold(true);
    MonthLabel->setFont(bold);
    MonthLabel->setGeometry(0, 0, 64, 40);
    grid->addWidget(LabelShape, 0, 3, 3, 1);
    LabelShape->setVisible(false);   // shown at start when the colour labels are in use
    auto *memo = new QPushButton(QStringLiteral("Memo"), box);
    memo->setObjectName(QStringLiteral("MemoButton"));
    grid->addWidget(memo, 3, 3, 2, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

// Builds the editor items from the settings rows read from CalibrationSettingsTable, matched
// against the header query's fields. Each settings row whose field is missing raises its own
// message. The bar is read-only unless `calibrate_allowed` is set.
void TCalibrationPage::set_calibration_inspector_bar()
{
    Dataset &header = DataModule1->CalibrationHeaderQuery;
    const QList<DisplayedFields::Setting> settings = DisplayedFields::read_settings(DataModule1->CalibrationSettingsTable);
    const EditorRows rows = DisplayedFields::build_editor_rows(
        settings, DisplayedFields::fields_of(header), [](const QString &fieldName) {
            message_box(QStringLiteral("Field \"%1\" not found").arg(fieldName),
                        QStringLiteral(" in CalibrationHeader Table"), mkInformation);
        });
    // The calibration's key and its gage are the save's to fill: their settings rows caption the history columns
    // but give no editor item (a value typed there would move the calibration to another gage).
    // The use count at the calibration is the gage's, when the gage counts its uses: shown, never typed (the save
    // would put the gage's count in its place without a word).
    const Dataset &master = DataModule1->MasterTable;
    // A gage counts its uses when the master has a UsesSinceCalibration column.
    const bool gageCountsUses = master.fieldIndex(QStringLiteral("UsesSinceCalibration")) >= 0;
    EditorRows items;
    for (EditorRow row : rows) {
        if (is_filled_by_save(header, row.fieldName))
            continue;
        if (gageCountsUses && row.fieldName.compare(QLatin1String("NumUses"), Qt::CaseInsensitive) == 0)
            row.readOnly = true;
        items << row;
    }
    CalibrationInspectorBar->setRows(items);
    CalibrationInspectorBar->setReadOnly(!calibrate_allowed);
    // Loops over the full list, not the filtered items, so the key and gage columns of the history
    // still get their captions.
    for (const EditorRow &row : rows) {
        const int column = history_->columnOfField(row.fieldName);
        if (column >= 0)
            history_->setColumnCaption(column, row.caption);
    }
}

// The date item, found by its field name in any case, first gets today as the new calibration's
// date; the history query is then reopened for the master's current gage, newest first.
void TCalibrationPage::load_calibration_headers()
{
    for (int item = 0; item < CalibrationInspectorBar->rowCount(); ++item)
        if (CalibrationInspectorBar->rows().at(item).fieldName.toUpper() == QLatin1String("CALIBRATIONDATE"))
            CalibrationInspectorBar->setDateValue(item, QDate::currentDate());
    Dataset &master = DataModule1->MasterTable;
    const QVariant gageId = master.isActive() && !master.isEmpty()
        ? master.fieldByName(QStringLiteral("gage_id")).value() : QVariant();
    Dataset &query = DataModule1->CalibrationHeaderQuery;
    query.close();
    // The gage's key is a bound value; a gage not yet stored shows no history.
    query.setSql(QStringLiteral("select * from calibrationheader where calibrationheader.gage_id=?"
                                " order by calibrationdate DESC"),
                 {gageId.isNull() || gageId.toString().isEmpty() ? QVariant(0) : gageId});
    query.open();
}

// Fills the gage labels from the master's current record, then empties the editor. Callers settle
// typed work before they call this, because whatever the editor held is dropped here.
void TCalibrationPage::show_calibration_gage()
{
    GageLocationLabel->setText(master_text(QStringLiteral("gagelocation")));
    GageDescriptionLabel->setText(master_text(QStringLiteral("gagedescription")));
    GageDueDateLabel->setText(master_text(QStringLiteral("duedate")));
    GageFrequencyLabel->setText(master_text(QStringLiteral("frequency")));
    clear_calibration_inspector();
    show_gage_label();
}

// The serial is the gage's serial number plus up to two fields chosen in the settings. An empty
// field setting adds an empty string and never reads the master.
void TCalibrationPage::show_gage_label()
{
    const TarnwickSettings &settings = form_.Settings;
    const auto chosen = [](const QString &field) { return field.isEmpty() ? QString() : master_text(field); };
    const QString serial = LabelColours::serial_label_text(master_text(QStringLiteral("gagesn")),
                                                           chosen(settings.SNItem1Field), chosen(settings.SNItem2Field));
    Label2->setText(serial);
    // The same serial text goes into the status bar's second part.
    form_.set_status_text(1, serial);

    Dataset &master = DataModule1->MasterTable;
    const bool any = master.isActive() && !master.isEmpty();
    const QDate due = any ? LabelColours::due_date_of(master.fieldByName(QStringLiteral("duedate")).value()) : QDate();
    const QVariant frequency = any ? master.findField(QStringLiteral("frequency")).value() : QVariant();
    const QDate today = QDate::currentDate();
    // The colour depends on the due date and the frequency compared with today, within the cycle
    // that starts at `start_year` and runs for `color_cycle_length`.
    const LabelColours::Style style = LabelColours::label_style(due, frequency, today, start_year, color_cycle_length);
    if (style == LabelColours::NoStyle) {
        // Due before the first year of the cycle: no colour of the cycle applies; show the label as "no colour".
        MonthLabel->setText(QString::number(due.year()));
        // palette(window) makes the box look uncoloured; clearing the month label's sheet brings
        // back its default text colour.
        LabelShape->setStyleSheet(QStringLiteral("QFrame#LabelShape { background: palette(window); }"));
        MonthLabel->setStyleSheet(QString());
        return;
    }
    MonthLabel->setText(LabelColours::page_label_text(due, frequency, today));
    const QColor colour = LabelColours::style_colour(style, year_colors);
    LabelShape->setStyleSheet(QStringLiteral("QFrame#LabelShape { background: %1; }").arg(colour.name()));
    // The year stays readable on every colour the settings may choose.
    MonthLabel->setStyleSheet(QStringLiteral("QLabel#MonthLabel { color: %1; }")
                                  .arg(LabelColours::text_colour_on(colour).name()));
    // The month label again covers the whole box after the restyle.
    MonthLabel->setGeometry(0, 0, LabelShape->width(), LabelShape->height());
}

void TCalibrationPage::clear_calibration_inspector()
{
    // The focus moves away first so that an editor left open hands its value over and closes
    // before the texts are cleared.
    FocusCalibrationButton->setFocus();
    CalibrationInspectorBar->clearTexts();
}

// Items pair with the settings by their field name, so a settings row whose field is missing shifts nothing.
void TCalibrationPage::reset_calibration_inspector()
{
    // Unlike `clear_calibration_inspector`, this leaves the focus where it is.
    CalibrationInspectorBar->clearTexts();
}

// Used on a Ctrl-click in the history: each editor item takes the current history row's value of
// the field with the same name. An item whose field the query lacks keeps its text.
void TCalibrationPage::show_calibration_values()
{
    Dataset &query = DataModule1->CalibrationHeaderQuery;
    if (!query.isActive() || query.isEmpty())
        return;
    for (int item = 0; item < CalibrationInspectorBar->rowCount(); ++item) {
        const Field field = query.findField(CalibrationInspectorBar->rows().at(item).fieldName);
        if (field.isValid())
            CalibrationInspectorBar->setText(item, field.asString());
    }
}

void TCalibrationPage::load_test_points()
{
    Dataset &master = DataModule1->MasterTable;
    const QVariant gageId = master.isActive() && !master.isEmpty()
        ? master.fieldByName(QStringLiteral("gage_id")).value() : QVariant();
    const QList<TestPoints::Row> rows = TestPoints::load_test_points(DataModule1->ADOConnection1, gageId);
    // The save uses this id as the calibration's gage, even if the master has moved on by then.
    shownGageId_ = gageId;
    resultsEntered_ = false;
    // While this flag is set, the grid's itemChanged handler does not count the filling as typing;
    // the rollback restores the flag on every way out.
    const QScopedValueRollback filling(fillingResults_, true);
    QTableWidget *grid = CalibrationTestPointGrid;
    // Dropping every row first means no result from the previous gage survives into rows that are
    // built again.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *name = new QTableWidgetItem(rows.at(r).name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto *id = new QTableWidgetItem(QString::number(rows.at(r).testpointId));
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        auto *result = new QTableWidgetItem(QString());
        // Without calibrate permission the result cells cannot be edited either, and the grid is
        // made to look locked.
        if (!calibrate_allowed)
            result->setFlags(result->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 0, name);
        grid->setItem(r, 1, result);
        grid->setItem(r, 2, id);
    }
    show_locked(grid->viewport(), !calibrate_allowed);   // results the user may not type look it
}

// Reads the test point keys from the grid and fills in the stored results of the history's current
// calibration. With no history, every result is blanked. The results are written back into column
// 1 by row position.
void TCalibrationPage::load_test_point_results()
{
    Dataset &query = DataModule1->CalibrationHeaderQuery;
    QList<TestPoints::Row> rows = test_point_rows();
    if (query.isActive() && !query.isEmpty())
        TestPoints::load_test_point_results(DataModule1->ADOConnection1,
                                            query.fieldByName(QStringLiteral("calibration_id")).asInteger(), rows);
    else
        for (TestPoints::Row &row : rows)
            row.result.clear();
    // Results loaded from the database are not new input, so the save's "No data entered" check
    // ignores them until the user types.
    resultsEntered_ = false;
    const QScopedValueRollback filling(fillingResults_, true);
    for (int r = 0; r < rows.size(); ++r)
        if (QTableWidgetItem *item = CalibrationTestPointGrid->item(r, 1))
            item->setText(rows.at(r).result);
}

QList<TestPoints::Row> TCalibrationPage::test_point_rows() const
{
    QList<TestPoints::Row> rows;
    const QTableWidget *grid = CalibrationTestPointGrid;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const auto text = [grid, r](int column) { return grid->item(r, column) ? grid->item(r, column)->text() : QString(); };
        // A missing cell reads as an empty string, so its key converts to 0.
        rows << TestPoints::Row{text(2).toLongLong(), text(0), text(1)};
    }
    return rows;
}

// Commits an open result editor into its cell and closes it. Committing raises itemChanged, which
// marks the calibration as edited, so callers run this before they read `calibration_edited` or
// the results.
void TCalibrationPage::hand_over_results()
{
    QTableWidget *grid = CalibrationTestPointGrid;
    // The grid holds no widgets of its own in its cells: a widget at the current cell is its open editor.
    if (QWidget *editor = grid->indexWidget(grid->currentIndex())) {
        emit grid->itemDelegate()->commitData(editor);
        emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TCalibrationPage::discard_calibration()
{
    // The open editor is closed first; otherwise its text could land in a cell after the cells are
    // cleared.
    hand_over_results();
    clear_calibration_inspector();
    // Blanking the results under the filling flag keeps the clearing from counting as typing; the
    // flags are then reset by hand.
    const QScopedValueRollback filling(fillingResults_, true);
    for (int r = 0; r < CalibrationTestPointGrid->rowCount(); ++r)
        if (QTableWidgetItem *item = CalibrationTestPointGrid->item(r, 1))
            item->setText(QString());
    resultsEntered_ = false;
    calibration_edited = false;
}

// Edits the item's text in the memo dialog; only an accepted text that differs from what was shown
// is entered. Without the dialog the call does nothing.
void TCalibrationPage::blank_memo(int item)
{
    if (!BlankMemoForm)
        return;
    const QString shown = CalibrationInspectorBar->text(item);
    QString text = shown;
    if (BlankMemoForm->edit(memo_title(CalibrationInspectorBar->rows().at(item).fieldName, CalibrationInspectorBar->rows().at(item).caption), text)
        && text != shown)
        CalibrationInspectorBar->enterText(item, text);
}

void TCalibrationPage::CalibrationInspectorBarItemDblClick(int item)
{
    // Ignores clicks outside the items and any click while the editor is read-only.
    if (item < 0 || item >= CalibrationInspectorBar->rowCount() || CalibrationInspectorBar->isReadOnly())
        return;
    const QString hint = CalibrationInspectorBar->rows().at(item).fieldName.toUpper();
    const bool picture = hint.contains(QLatin1String("PICTURE"));
    // Only items whose field name contains PICTURE or HYPERLINK, in any case, open a file choice;
    // a picture gets the picture filter.
    if (!picture && !hint.contains(QLatin1String("HYPERLINK")))
        return;
    const QString file = choose_file ? choose_file(picture) : QString();
    // A cancelled choice (an empty name) leaves the item as it was.
    if (!file.isEmpty())
        CalibrationInspectorBar->enterText(item, file);
}

// The editor's items are bound to no field of a dataset: a right click names none, so no field menu opens.
void TCalibrationPage::CalibrationInspectorBarItemRightClick(int)
{
    current_field_name.clear();
}

// When the test point grid first has its width, the name and result columns share it; the key column stays one
// pixel wide (the width is the grid's inside, so no scroll bar appears for the key column).
bool TCalibrationPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CalibrationTestPointGrid && !testPointColumnsSized_ && event->type() == QEvent::Resize) {
        // Example: a width of 300 and a frame width of 1 give an inside of 298 and a half of (298
        // − 1) / 2 = 148. The three columns then take 148 + 148 + 1 = 297 pixels, which fits.
        const int inside = static_cast<QResizeEvent *>(event)->size().width() - 2 * CalibrationTestPointGrid->frameWidth();
        const int half = (inside - 1) / 2;
        // A resize too small for two columns leaves the flag unset, so a later resize tries again.
        if (half > 0) {
            testPointColumnsSized_ = true;
            CalibrationTestPointGrid->setColumnWidth(0, half);
            CalibrationTestPointGrid->setColumnWidth(1, half);
        }
    }
    // The base filter does not swallow the event, so the grid still handles its own resize.
    return QObject::eventFilter(watched, event);
}
