// The Edit Gage page: building it into the window, the editor's rows and values, the gage's picture, and the hooks
// the main window calls. The commands are in EditGageCommands.cpp.
#include "app/ui/editgage/EditGagePage.h"

#include "app/common/MymessageVCL.h"
#include "app/common/SubstitutePath.h"
#include "app/data/CalibrationOperations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DisplayedFields.h"
#include "app/data/FieldKinds.h"
#include "app/data/PageOperations.h"
#include "app/data/PictureLinks.h"
#include "app/data/StatusList.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/dialogs/BlankMemoUnit.h"
#include "app/ui/dialogs/DialogParts.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "app/ui/dialogs/SingleImageUnit.h"
#include "platform/ini/ReadImage.h"
#include "app/ui/StartupHooks.h"
#include "app/ui/layouts/StatusListSource.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateText.h"
#include "platform/grid/GridView.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TarnwickTypes;

namespace {

QGroupBox *group_box(const char *name, const char *title)
{
    auto *box = new QGroupBox(QString::fromLatin1(title));
    box->setObjectName(QLatin1String(name));
    return box;
}

// Puts `replacement` where `old` stands in its parent's layout or splitter.
void replace_widget(QWidget *old, QWidget *replacement)
{
    QWidget *parent = old ? old->parentWidget() : nullptr;
    // A splitter keeps the same index. In a layout, replaceWidget returns the old layout item,
    // which is deleted here, while the old widget itself is left for the caller to delete.
    if (auto *splitter = qobject_cast<QSplitter *>(parent))
        splitter->replaceWidget(splitter->indexOf(old), replacement);
    else if (parent && parent->layout())
        delete parent->layout()->replaceWidget(old, replacement);
}

// The text a row shows for a field of the current record.
QString row_text(const EditorRow &row, const Field &field)
{
    // Invalid or null fields show as empty text. Booleans show as True or False, dates through
    // DateText, and everything else as its string.
    if (!field.isValid() || field.isNull())
        return QString();
    switch (row.kind) {
    case EditorRow::Boolean:
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case EditorRow::Date:
        return DateText::show(field.asDateTime().date());
    default:
        return field.asString();
    }
}

// The status drop-down: the status numbers with their descriptions and icons (the empty item comes from the editor).
void make_status_row(EditorRow &row)
{
    row.kind = EditorRow::ImageCombo;
    row.values.clear();
    row.descriptions.clear();
    row.icons.clear();
    for (const DisplayedFields::StatusItem &item : DisplayedFields::status_items(StatusListSource::current_captions())) {
        // Items numbered below zero are left out. Values, descriptions and icons are appended
        // together, so they stay aligned index by index.
        if (item.number < 0)
            continue;
        row.values << QString::number(item.number);
        row.descriptions << item.description;
        row.icons << QVariant::fromValue(StatusListSource::icon_of(item.number));
    }
}

}  // namespace

// Parented to the window, so the page lives as long as the window does. build must run first,
// because connect_handlers connects to the grid that build creates.
TEditGagePage::TEditGagePage(MainWindowServices &form) : QObject(&form), form_(form)
{
    setObjectName(QStringLiteral("EditGagePage"));
    build();
    connect_handlers();
}

void TEditGagePage::build()
{
    cxDBVerticalGrid1 = new TEditGageGrid;
    QWidget *placeholder = form_.cxDBVerticalGrid1;
    placeholder->setObjectName(QString());   // the name passes to the editor at once
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setProperty("Tag", mpEditGage);
    cxDBVerticalGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxDBVerticalGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    EditGageInfoGroupbox = group_box("EditGageInfoGroupbox", "");
    auto *info = new QVBoxLayout(EditGageInfoGroupbox);
    Label6 = new QLabel(QStringLiteral("Edit Gage Data"));
    Label6->setObjectName(QStringLiteral("Label6"));
    info->addWidget(Label6);
    info->addWidget(cxDBVerticalGrid1, 1);
    FocusButton = make_focus_taker(EditGageInfoGroupbox, QStringLiteral("FocusButton"), QStringLiteral("Focus Button"));
    // The group box holding the editor takes the placeholder's place. The placeholder is deleted
    // later, and the window's pointer moves to the new editor so other code reaches the real grid.
    replace_widget(placeholder, EditGageInfoGroupbox);
    placeholder->deleteLater();
    form_.cxDBVerticalGrid1 = cxDBVerticalGrid1;

    // The picture over its note, then the test points (their grid is the test point list's).
    QLabel *oldImage = form_.findChild<QLabel *>(QStringLiteral("Image1"));
    PictureGroupbox = group_box("PictureGroupbox", "Picture");
    auto *pictureLayout = new QVBoxLayout(PictureGroupbox);
    Image1 = new QLabel;
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pictureLayout->addWidget(Image1);
    Label9 = new QLabel(PictureGroupbox);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setWordWrap(true);
    Label9->hide();
    // Without an old Image1, the picture group box is made but never placed.
    if (oldImage) {
        oldImage->setObjectName(QString());
        replace_widget(oldImage, PictureGroupbox);
        oldImage->deleteLater();
    }
    // The name is set only after the old label lost it, so a findChild for Image1 finds this
    // label.
    Image1->setObjectName(QStringLiteral("Image1"));
    // eventFilter redraws the stored picture on every resize of the label.
    Image1->installEventFilter(this);

    TestPointsGroupbox = group_box("TestPointsGroupbox", "Test Points - Right Click to Add/Delete");
    // The same test point grid widget is moved into the new group box; nothing is placed when the
    // window has none.
    if (auto *testPoints = form_.findChild<GridView *>(QStringLiteral("TestPointGrid"))) {
        replace_widget(testPoints, TestPointsGroupbox);
        auto *layout = new QVBoxLayout(TestPointsGroupbox);
        layout->addWidget(testPoints);
    }
}

bool TEditGagePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::Resize)
        show_scaled(Image1, picture_);
    return QObject::eventFilter(watched, event);
}

void TEditGagePage::guarded(const std::function<void()> &handler)
{
    run_command_guarded(handler);
}

void TEditGagePage::build_edit_gage_rows()
{
    Dataset &master = DataModule1->MasterTable;
    if (!master.isActive())
        return;
    EditorRows rows = DisplayedFields::build_editor_rows(DisplayedFields::read_settings(DataModule1->GageSettingsTable),
                                                         DisplayedFields::fields_of(master));
    for (EditorRow &row : rows) {
        // Memo fields become memo rows with no length limit, unless they offer a list of values.
        // Status fields become the status drop-down.
        if (FieldKinds::isMemo(row.fieldName) && row.kind != EditorRow::Values) {
            row.kind = EditorRow::Memo;
            row.maxLength = 0;
        }
        if (FieldKinds::isStatus(row.fieldName))
            make_status_row(row);
        // The key is the database's: shown, never changed (the gage's calibrations and test points hang on it).
        row.readOnly = master.isFieldReadOnly(master.fieldIndex(row.fieldName));
    }
    // New rows make the old row numbers meaningless, so the typed rows and the focus are dropped
    // before set_rows.
    changedRows_.clear();
    focusedRow_ = -1;
    set_rows(rows);
}

void TEditGagePage::set_rows(const EditorRows &rows)
{
    // Typed text is saved by row number across setRows and put back afterwards, so a refresh of
    // the status items keeps unsaved edits.
    QHash<int, QString> typed;
    for (int row : std::as_const(changedRows_))
        typed.insert(row, cxDBVerticalGrid1->text(row));
    cxDBVerticalGrid1->setRows(rows);
    // Each row's editor is named after the grid, its field and its place; characters a name cannot hold become "_".
    static const QRegularExpression unfit(QStringLiteral("[^A-Za-z0-9_]"));
    // For example, a field "Cal Due" at row 3 names its editor cxDBVerticalGrid1Cal_Due3.
    for (int row = 0; row < rows.size(); ++row)
        cxDBVerticalGrid1->editor(row)->setObjectName(QStringLiteral("cxDBVerticalGrid1")
                                                      + QString(rows.at(row).fieldName).replace(unfit, QStringLiteral("_"))
                                                      + QString::number(row));
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        cxDBVerticalGrid1->setText(it.key(), it.value());
    load_values();
}

void TEditGagePage::refresh_status_items()
{
    EditorRows rows = cxDBVerticalGrid1->rows();
    bool changed = false;
    for (EditorRow &row : rows) {
        if (!FieldKinds::isStatus(row.fieldName))
            continue;
        const EditorRow before = row;
        make_status_row(row);
        // Icons are compared by count only, while values and descriptions are compared in full.
        changed = changed || row.values != before.values || row.descriptions != before.descriptions
                  || row.icons.size() != before.icons.size();
    }
    // Rebuilding only on a real change leaves the editors, and their names, untouched otherwise.
    if (changed)
        set_rows(rows);
}

int TEditGagePage::row_of(const QString &fieldName) const
{
    return cxDBVerticalGrid1->rowOfField(fieldName);
}

void TEditGagePage::load_values()
{
    Dataset &master = DataModule1->MasterTable;
    // Without a current record, every row that was not typed is cleared.
    const bool record = master.isActive() && !master.isEmpty();
    for (int row = 0; row < cxDBVerticalGrid1->rowCount(); ++row) {
        if (changedRows_.contains(row))
            continue;   // typed and not yet handed over
        const EditorRow &def = cxDBVerticalGrid1->rows().at(row);
        cxDBVerticalGrid1->setText(row, record ? row_text(def, master.findField(def.fieldName)) : QString());
    }
}

bool TEditGagePage::hand_over()
{
    Dataset &master = DataModule1->MasterTable;
    // With nothing typed or no record there is nothing to write, so the call counts as a success.
    if (changedRows_.isEmpty() || !master.isActive() || master.isEmpty()) {
        changedRows_.clear();
        return true;
    }
    const QList<DisplayedFields::FieldInfo> fields = DisplayedFields::fields_of(master);
    QList<std::pair<QString, QVariant>> values;
    for (int row = 0; row < cxDBVerticalGrid1->rowCount(); ++row) {
        if (!changedRows_.contains(row))
            continue;
        const EditorRow &def = cxDBVerticalGrid1->rows().at(row);
        const int index = master.fieldIndex(def.fieldName);
        // Unknown or read-only fields, such as the key, are skipped without a message.
        if (index < 0 || master.isFieldReadOnly(index))
            continue;
        const CalibrationOperations::Item item{def.fieldName, def.kind, cxDBVerticalGrid1->text(row),
                                               cxDBVerticalGrid1->dateValue(row)};
        QVariant value;
        QString why;
        // Every typed row is converted before any is written. The first failure shows its reason
        // with the row's caption and text, and returns false with the record untouched and the
        // typed rows kept.
        if (!CalibrationOperations::convert_item(DataModule1->ADOConnection1, item, fields.at(index), &value, &why)) {
            message_box(why, def.caption + QStringLiteral(": ") + item.text, mkInformation);
            return false;
        }
        values.append({def.fieldName, value});
    }
    // The record is put into edit only after every value has converted.
    if (!master.isEditing())
        master.edit();
    for (const auto &[name, value] : values)
        master.fieldByName(name).setValue(value);
    changedRows_.clear();
    return true;
}

QString TEditGagePage::focused_field_name() const
{
    if (focusedRow_ < 0 || focusedRow_ >= cxDBVerticalGrid1->rowCount())
        return QString();
    return cxDBVerticalGrid1->rows().at(focusedRow_).fieldName;
}

void TEditGagePage::cancel_gage_cell_edit()
{
    changedRows_.clear();
    load_values();
}

void TEditGagePage::post_edit_gage()
{
    // The focus moves off the editor before its rows are read and handed over.
    FocusButton->setFocus();
    if (!hand_over())
        return;   // the message is shown; the edits stay, still to be saved
    // An explicit save always posts, whatever was posted since the last page change.
    posting_blocked = false;
    with_db_action(QStringLiteral("Saving the gage"), [] { post_if_editing(&DataModule1->MasterDataSource); });
    gage_edited = false;
    if (BlankMemoForm)
        BlankMemoForm->Memo1->clear();
    // The grid of the page the user came from is refreshed to show the saved values. A status edit
    // also refreshes the Check-In grid.
    form_.refresh_grid(previous_page, false);
    if (status_edited) {
        status_edited = false;
        form_.refresh_grid(mpCheckIn, false);
    }
    show_gage_picture();   // of the gage the page stands on after the rows were read again
}

void TEditGagePage::show_gage_picture()
{
    if (!use_pictures)
        return;
    Label9->hide();
    picture_ = QPixmap();
    Image1->clear();
    Dataset &master = DataModule1->MasterTable;
    const Field field = master.isActive() ? master.findField(QStringLiteral("picturelink")) : Field();
    // The picture shows only while the Edit Gage page is current, for a record with a non-empty
    // picturelink. The picture area has already been cleared above, so every early return leaves
    // it empty.
    if (form_.Notebook1->currentIndex() != mpEditGage || !field.isValid() || master.isEmpty())
        return;
    const QString stored = field.asString();
    if (stored.isEmpty())
        return;
    // The stored path has its prefix substituted and is mapped to a local path before it is read.
    const QString path = SubstitutePathPrefix(stored);
    const QString local = PictureLinks::local_path(path);
    if (QFileInfo(local).isFile())
        picture_ = QPixmap::fromImage(readfile::read_image(local));
    if (!picture_.isNull()) {
        show_scaled(Image1, picture_);
        return;
    }
    // When the picture fails, Label9 says whether the file exists but cannot be read or is
    // missing, and shows the substituted path.
    const bool exists = QFileInfo(local).isFile();
    // Laid over the picture area: for example, with Image1 at x=0 and 50 wide, the note sits at
    // x=10 and is 100 wide (never narrower than 100).
    Label9->setGeometry(Image1->x() + 10, Image1->y(), qMax(Image1->width() - 10, 100), 100);
    Label9->setText((exists ? QStringLiteral("Picture could not be read") : QStringLiteral("File not found"))
                    + QStringLiteral("\r\n") + path);
    Label9->show();
    Label9->raise();
}

void TEditGagePage::locate_from_page(int page)
{
    // Only Overdue and Check-In have their own data source to follow. For any other page the
    // master table stays where it is.
    Dataset *source = page == mpOverdue ? DataModule1->OverdueDataSource.dataset()
                      : page == mpCheckIn ? DataModule1->GageLogDataSource.dataset() : nullptr;
    if (!source || !source->isActive() || source->isEmpty())
        return;
    // The master table is moved to the record with the same gage_id as the other page's current
    // row.
    DataModule1->MasterTable.locate(QStringLiteral("gage_id"), {source->fieldByName(QStringLiteral("gage_id")).value()});
}

void TEditGagePage::show_edit_gage(int fromPage)
{
    locate_from_page(fromPage);
    load_values();
    show_gage_picture();
}

TEditGagePage *install_edit_gage_page(MainWindowServices &form)
{
    auto *page = new TEditGagePage(form);
    EditGagePage = page;
    // The hooks are cleared only while this page is still the registered one, so destroying an
    // earlier page does not wipe a later page's hooks.
    QObject::connect(page, &QObject::destroyed, [page] {
        if (EditGagePage != page)
            return;
        EditGagePage = nullptr;
        startup_hooks::post_edit_gage = {};
        startup_hooks::cancel_gage_cell_edit = {};
        startup_hooks::show_edit_gage = {};
        startup_hooks::build_edit_gage_rows = {};
    });
    // The hooks hold a raw pointer to the page; the destroyed handler above clears them when the
    // page goes.
    startup_hooks::post_edit_gage = [page] { page->post_edit_gage(); };
    startup_hooks::cancel_gage_cell_edit = [page] { page->cancel_gage_cell_edit(); };
    startup_hooks::show_edit_gage = [page](int fromPage) { page->show_edit_gage(fromPage); };
    startup_hooks::build_edit_gage_rows = [page] { page->build_edit_gage_rows(); };
    // Popups has to be installed first; otherwise a picture written by Get Filename is not redrawn
    // on this page.
    if (Popups)
        Popups->gage_picture_changed = [page] { page->show_gage_picture(); };
    // Loading or changing the status list rebuilds the status rows, and refresh_status_items does
    // so only when the items really differ.
    if (status_list) {
        QObject::connect(status_list, &TStatusList::loaded, page, &TEditGagePage::refresh_status_items);
        QObject::connect(status_list, &TStatusList::entryChanged, page, &TEditGagePage::refresh_status_items);
    }
    register_controls(page->EditGageInfoGroupbox);
    return page;
}
