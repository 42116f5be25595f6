/*
 * Sets up the main window's grid columns. For each column it finds the field in the dataset behind
 * the view, warns when the type is unknown, and takes the caption, memo editor and drop-down list
 * from the displayed-field settings, widening the column so the caption fits. setup_all_grids does
 * this for four views, runs the Edit Gage rows hook, then puts status icon editors on three views,
 * so the icon editor is applied last. apply_label_colors fills the globals start_year, year_colors
 * and color_cycle_length, which the Find Gage "Label" column's hooks read each time a cell is
 * drawn.
 */
#include "app/ui/layouts/GridColumnSetup.h"

#include "app/common/MymessageVCL.h"
#include "app/data/DataUnit1.h"
#include "app/data/DisplayedFields.h"
#include "app/data/LabelColours.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/layouts/StatusListSource.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>

using namespace TarnwickTypes;

namespace {

// The unbound label column has no dataset field, so setup_grid_columns skips it.
const QString labelColumnName = QStringLiteral("FindGageLabelColor");

// Without a dataset, or when the dataset lacks the field, gives the view's name with
// Field::Unknown and size 0, which sets off the "Unknown datatype" message; otherwise the name is
// spelled as the dataset spells it.
DisplayedFields::FieldInfo field_of_column(const GridView *view, Dataset *dataset, int column)
{
    const QString name = view->fieldName(column);
    const int index = dataset ? dataset->fieldIndex(name) : -1;
    if (index < 0)
        return {name, Field::Unknown, 0};
    return {dataset->fieldName(index), dataset->fieldType(index), dataset->fieldSize(index)};
}

// A column is named after its view and its field, as a component: characters a name cannot hold become "_".
QString column_component_name(const GridView *view, int column)
{
    // For example, view "cxFindGageGridDBTableView1" with field "due date" gives
    // "cxFindGageGridDBTableView1due_date".
    static const QRegularExpression unfit(QStringLiteral("[^A-Za-z0-9_]"));
    return view->objectName() + QString(view->fieldName(column)).replace(unfit, QStringLiteral("_"));
}

// A column at least as wide as its caption in the header's bold font, with room for the sort and filter marks, so
// no caption is cut at the width a column is created with. Once per column and caption: a stored layout sets its
// own widths afterwards, and setting the grids up again (the start's later steps, a settings save) keeps them.
void fit_caption(GridView *view, int column)
{
    // The list is kept as a property of the view itself, so each view remembers its own columns; a
    // changed caption makes a new key and is fitted again.
    static const char *const fitted = "captionsFitted";   // "field\ncaption" of each column fitted so far
    QStringList done = view->property(fitted).toStringList();
    const QString key = view->fieldName(column) + QLatin1Char('\n') + view->columnCaption(column);
    if (done.contains(key))
        return;
    done << key;
    view->setProperty(fitted, done);
    QFont font = view->font();
    font.setBold(true);
    // The column only ever widens: a 60-pixel caption wants 88, so a column of 100 stays as it is
    // and one of 50 becomes 88.
    const int wanted = QFontMetrics(font).horizontalAdvance(view->columnCaption(column)) + 28;
    if (view->columnWidth(column) < wanted)
        view->setColumnWidth(column, wanted);
}

// Any view other than the three named here, meaning the calibration history view, reads
// CalibrationHeaderQuery.
Dataset *dataset_of(MainWindowServices &form, GridView *view)
{
    if (view == form.cxOverdueGridDBTableView1)
        return &DataModule1->OverDueTable;
    if (view == form.cxFindGageGridDBTableView1)
        return &DataModule1->MasterTable;
    if (view == form.cxCheckinGridDBTableView1)
        return &DataModule1->GageLogTable;
    return &DataModule1->CalibrationHeaderQuery;
}

// A value of the Find Gage model's row, by field name.
QVariant row_value(const GridView *view, int sourceRow, const QString &field)
{
    // Gives an invalid QVariant when the field has no column or the view has no model; EditRole
    // gives the stored value, not the display text.
    const int column = view->columnOfField(field);
    if (column < 0 || !view->model())
        return QVariant();
    return view->model()->index(sourceRow, column).data(Qt::EditRole);
}

}  // namespace

void setup_grid_columns(MainWindowServices &form, GridView *view)
{
    Dataset *dataset = dataset_of(form, view);
    // The history view takes its rows from calibrationcolumns and every other view from
    // gagecolumns.
    Dataset &settingsTable = view == form.cxCalibrationHistoryGridDBTableView1 ? DataModule1->CalibrationSettingsTable
                                                                                 : DataModule1->GageSettingsTable;
    const QList<DisplayedFields::Setting> settings = DisplayedFields::read_settings(settingsTable);
    for (int column = 0; column < view->columnCount(); ++column) {
        if (view->fieldName(column) == labelColumnName)
            continue;
        const DisplayedFields::FieldInfo field = field_of_column(view, dataset, column);
        // The message only informs: the column is still set up with the Unknown type.
        if (field.type == Field::Unknown)
            message_box(QStringLiteral("Unknown datatype"), column_component_name(view, column) + QLatin1Char(':')
                        + field.name, mkInformation);
        const DisplayedFields::ColumnSetup setup = DisplayedFields::column_setup(field, settings);
        // Without a settings row, only history columns get a caption, and only when the caption is
        // still the bare field name, so a caption set earlier is never replaced.
        if (!setup.found) {
            // The calibration's own fields are captioned for people even without a settings row.
            const QString caption = view == form.cxCalibrationHistoryGridDBTableView1
                ? DisplayedFields::calibration_field_caption(field.name) : QString();
            if (!caption.isEmpty() && view->columnCaption(column) == view->fieldName(column)) {
                view->setColumnCaption(column, caption);
                fit_caption(view, column);
            }
            continue;
        }
        view->setColumnCaption(column, setup.caption);
        fit_caption(view, column);
        view->setMemoEditor(column, setup.memoEditor);
        view->setListItems(column, setup.listItems);
    }
}

void setup_icon_columns(GridView *view)
{
    // A status with a negative number becomes an item with no value and no icon.
    const QList<DisplayedFields::StatusItem> statuses =
        DisplayedFields::status_items(StatusListSource::current_captions());
    QList<GridImageItem> items;
    for (const DisplayedFields::StatusItem &status : statuses)
        items << GridImageItem{status.number < 0 ? QVariant() : QVariant(status.number), status.description,
                               status.number < 0 ? QIcon() : StatusListSource::icon_of(status.number)};
    for (int column = 0; column < view->columnCount(); ++column)
        if (DisplayedFields::is_status_column(view->fieldName(column)))
            view->setImageItems(column, items);
}

void setup_all_grids(MainWindowServices &form)
{
    // Does nothing until the data module exists and its database is connected.
    if (!DataModule1 || !DataModule1->database_connected())
        return;
    for (GridView *view : {form.cxOverdueGridDBTableView1, form.cxFindGageGridDBTableView1,
                           form.cxCheckinGridDBTableView1, form.cxCalibrationHistoryGridDBTableView1})
        setup_grid_columns(form, view);
    // The hook is called only when it has been set.
    if (startup_hooks::build_edit_gage_rows)
        startup_hooks::build_edit_gage_rows();
    for (GridView *view : {form.cxOverdueGridDBTableView1, form.cxFindGageGridDBTableView1,
                           form.cxCheckinGridDBTableView1})
        setup_icon_columns(view);
}

void apply_label_colors(MainWindowServices &form)
{
    const bool emptied = form.Settings.StartYearColor.isEmpty();
    start_year = quint16(LabelColours::start_year_from_text(form.Settings.StartYearColor));
    // An emptied "First Year" shows the year it stands for again; any other text stays as the user left it.
    auto *firstYear = form.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
    if (emptied && firstYear && firstYear->text().isEmpty())
        firstYear->setText(form.Settings.StartYearColor);
    year_colors = form.Settings.YearColors;
    // Reads entries 0 and 4, so year_colors must hold at least five colours.
    color_cycle_length = LabelColours::cycle_length(year_colors[0], year_colors[4]);
}

void create_label_column(MainWindowServices &form)
{
    GridView *view = form.cxFindGageGridDBTableView1;
    // Returns when labels are off or the column already exists, so the column is added at most
    // once.
    if (!form.Settings.UseColorLabels || view->columnOfField(labelColumnName) >= 0)
        return;
    const int column = view->addUnboundColumn(labelColumnName, QStringLiteral("Label"));
    view->setColumnAlignment(column, Qt::AlignCenter);
    const auto due_of = [view](int row) { return LabelColours::due_date_of(row_value(view, row, QStringLiteral("duedate"))); };
    view->setDisplayTextHook(column, [view, due_of](int row, const QVariant &) {
        // Both hooks check on every call that a duedate column exists; without one, the cell shows
        // empty text and the default style.
        if (view->columnOfField(QStringLiteral("duedate")) < 0)
            return QString();
        return LabelColours::grid_label_text(due_of(row), row_value(view, row, QStringLiteral("frequency")),
                                             QDate::currentDate());
    });
    view->setContentStyleHook(column, [view, due_of](int row) {
        GridCellStyle style;
        if (view->columnOfField(QStringLiteral("duedate")) < 0)
            return style;
        const LabelColours::Style label = LabelColours::label_style(
            due_of(row), row_value(view, row, QStringLiteral("frequency")), QDate::currentDate(), start_year,
            color_cycle_length);
        style.background = LabelColours::style_colour(label, year_colors);
        // Bold for every style except LabelColorNone and NoStyle.
        style.bold = label != LabelColours::LabelColorNone && label != LabelColours::NoStyle;
        return style;
    });
    // The column is moved to the front only after its hooks are set.
    view->moveColumn(column, 0);
}
