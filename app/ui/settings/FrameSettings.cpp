// The settings frame and Tarnwick.ini: the settings read at start into the controls, the controls as the live copy
// of the main window's settings, and the save behind the six "Save and Close" buttons.
#include "app/ui/settings/FrameUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/Translations.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/OverdueSelection.h"
#include "app/data/PageOperations.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/StatusList.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/CalibrationScript.h"
#include "app/ui/settings/ApplyTranslations.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/layouts/GridColumnSetup.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/settings/Themes.h"
#include "platform/grid/GridView.h"
#include "platform/security/LoginDialog.h"

#include "app/ui/settings/FrameBuild.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

using namespace TarnwickTypes;

namespace {

// Item 0 of the label printer list: shown as "Default printer", stored in Tarnwick.ini as it always was, so files
// written before read it as the default and files written now still read in older versions.
const QString kDefaultPrinterCaption = QStringLiteral("Default printer");
const QString kDefaultPrinterValue = QStringLiteral("Default Windows Printer");

// Blanks and control characters removed at both ends.
QString trimmed_of_controls(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// Selects the item of exactly this text, or none.
void select_text(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void set_radio_choice(std::initializer_list<QRadioButton *> radios, int choice)
{
    int value = 1;
    for (QRadioButton *radio : radios) {
        // Exclusive radios cannot all be cleared while one is checked: "none" is a choice the file may hold.
        radio->setAutoExclusive(false);
        radio->setChecked(value++ == choice);
        radio->setAutoExclusive(true);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Into the controls.

void TFrame1::show_settings(const TarnwickSettings &s)
{
    loading_ = true;
    database_at_start_ = s.Database;
    dsn_at_start_ = s.DSNFile;
    Prefix->setText(s.PrefixString);
    AccessDatabaseFile->setText(database_type == dtAccess ? s.Database : QString());
    DSNFile->setText(database_type == dtOdbc ? s.DSNFile : QString());
    (database_type != dtAccess ? ODBCRadio : AccessRadio)->setChecked(true);
    OverdueReportEdit->setText(s.OverDueReport);   // the start has shortened paths of the user data folder
    GageReportEdit->setText(s.GageReport);
    CheckOutReportEdit->setText(s.CheckOutReport);
    CalibrationSingleReportEdit->setText(s.CalibrationReport);
    CalibrationHistoryReportEdit->setText(s.CalibrationHistoryReport);
    LabelReportEdit->setText(s.LabelReport);
    set_radio_choice({OneDayBeforeRadio, oneWeekBeforeRadio, OneMonthBeforeRadio}, overdue_radio_for(s.OverDueTime));
    OverdueByUses->setChecked(s.UseOverdueByUses);
    UseCheckOutCheckBox->setChecked(s.UseCheckOutLog);
    PrintDialogCheckBox->setChecked(s.UsePrintDialog);
    SNDigitsSpin->setValue(s.SNDigits);
    SuffixDigitsSpin->setValue(s.SuffixDigits);
    IncrementWhenCopy->setChecked(s.IncrementSuffix);
    AutoLogonCheckbox->setChecked(s.AutoLogin);
    // A Style outside the three themes selects none: the window keeps its design look, and a save then applies
    // no theme either instead of the nearest one.
    ThemeCombobox->setCurrentIndex(s.Style >= 0 && s.Style < ThemeCombobox->count() ? s.Style : -1);
    fill_printer_list(s.LabelPrinter);
    AdvGroupBox1->setVisible(true);
    ColorLabelCheckbox->setChecked(s.UseColorLabels);
    for (std::size_t i = 0; i < s.YearColors.size(); ++i)
        set_year_color(int(i), s.YearColors[i]);
    MaskEdit1->setText(s.StartYearColor);
    AutoSave->setChecked(s.AutoSave);
    SMTPEdit->setText(s.SMTPServer);
    SMTPUserEdit->setText(s.SMTPUser);
    SMTPPassEdit->setText(s.SMTPPass);
    AddressesEdit->setText(s.EmailAddresses);
    PortEdit->setText(s.EmailPort);
    Label10->setText(ProductCodes::UserDataPath);
    load_script_memo();
    loading_ = false;
}

void TFrame1::fill_printer_list(const QString &selected)
{
    const QSignalBlocker blocker(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItem(kDefaultPrinterCaption, kDefaultPrinterValue);
    for (const QString &printer : QPrinterInfo::availablePrinterNames())
        ComboBox2->addItem(printer, printer);
    // The stored value, the default's included; a printer not installed (or none) selects the default.
    ComboBox2->setCurrentIndex(std::max(0, ComboBox2->findData(selected, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void TFrame1::load_script_memo()
{
    QString text;   // as the engine reads it; a file that cannot be read was named at start
    if (CalibrationScript::read_script_file(ProductCodes::UserDataPath + QStringLiteral("calscript.bas"), &text, nullptr))
        ScriptMemo->setPlainText(text);
    ScriptMemo->document()->setModified(false);
}

void TFrame1::show_connection()
{
    if (!DataModule1 || !DataModule1->database_connected())
        return;
    const bool wasLoading = std::exchange(loading_, true);
    bind_displayed_field_grid(cxGageFieldsGrid1DBTableView1, &DataModule1->__ColumnDataSource);
    bind_displayed_field_grid(cxCalibrationFieldsDBTableView1, &DataModule1->__CalibrationSettingsDataSource);
    fill_serial_label_fields();
    const QString driver = DataModule1->ADOConnection1.driverName();
    Label22->setText(driver.isEmpty() ? QStringLiteral("SQLite") : driver);
    loading_ = wasLoading;
}

void TFrame1::fill_serial_label_fields()
{
    if (!DataModule1)
        return;
    const bool wasLoading = std::exchange(loading_, true);
    // The S/N display offers an empty entry, then the gage fields in alphabetical order.
    QStringList fields = DataModule1->MasterTable.fieldNames();
    std::sort(fields.begin(), fields.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (QComboBox *combo : {SNCombo, SN2Combo}) {
        combo->clear();
        combo->addItem(QString());
        combo->addItems(fields);
    }
    // The names in effect are chosen again; one whose field is gone leaves its box empty, and the settings in
    // effect follow the boxes (not while the controls are being filled at start).
    select_text(SNCombo, form_.Settings.SNItem1Field);
    select_text(SN2Combo, form_.Settings.SNItem2Field);
    loading_ = wasLoading;
    controls_changed();
}

void TFrame1::bind_displayed_field_grid(GridView *view, DataSource *source)
{
    bind_grid(view, source);
    const std::pair<const char *, const char *> columns[] = {
        {"order", "T_ORDER"}, {"heading", "T_HEADING"}, {"fieldname", "T_FIELDNAME"}, {"listitems", "T_LISTITEMS"}};
    for (int column = 0; column < view->columnCount(); ++column)
        view->setColumnVisible(column, false);
    int position = 0;
    for (const auto &[field, key] : columns) {
        const int column = view->columnOfField(QLatin1String(field));
        if (column < 0)
            continue;
        view->setColumnVisible(column, true);
        view->setColumnCaption(column, interface_text(key));
        view->moveColumn(column, position++);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The live copy.

void TFrame1::bind_live_copy()
{
    const auto changed = [this] { controls_changed(); };
    for (QLineEdit *edit : {Prefix, AccessDatabaseFile, DSNFile, OverdueReportEdit, GageReportEdit, CheckOutReportEdit,
                            CalibrationSingleReportEdit, CalibrationHistoryReportEdit, LabelReportEdit, MaskEdit1,
                            SMTPEdit, SMTPUserEdit, SMTPPassEdit, AddressesEdit, PortEdit})
        connect(edit, &QLineEdit::textChanged, this, changed);
    for (QSpinBox *spin : {SNDigitsSpin, SuffixDigitsSpin})
        connect(spin, &QSpinBox::valueChanged, this, changed);
    for (QAbstractButton *box : std::initializer_list<QAbstractButton *>{
             IncrementWhenCopy, OverdueByUses, UseCheckOutCheckBox, PrintDialogCheckBox, AutoLogonCheckbox,
             ColorLabelCheckbox, AutoSave, AccessRadio, ODBCRadio, OneDayBeforeRadio, oneWeekBeforeRadio,
             OneMonthBeforeRadio})
        connect(box, &QAbstractButton::toggled, this, changed);
    for (QComboBox *combo : {SNCombo, SN2Combo, ComboBox2, LanguageCombobox, ThemeCombobox})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    // The default calibration script is the memo's text as it stands: a calibration that must compile it again
    // compiles what the memo holds now, saved or not.
    connect(ScriptMemo, &QPlainTextEdit::textChanged, this,
            [this] { ScriptAfterCalibration::default_script = ScriptMemo->toPlainText(); });
}

void TFrame1::controls_changed()
{
    if (loading_)
        return;
    form_.Settings = settings_from_controls(form_.Settings);
    emit settingsEdited();
}

int TFrame1::overdue_choice() const
{
    return OneDayBeforeRadio->isChecked()    ? ohOneDay
           : oneWeekBeforeRadio->isChecked() ? ohOneWeek
           : OneMonthBeforeRadio->isChecked() ? ohOneMonth
                                              : 0;
}

QColor TFrame1::year_color(int index) const
{
    return AdvColorSelectors[std::size_t(index)]->property("color").value<QColor>();
}

void TFrame1::set_year_color(int index, const QColor &color)
{
    QToolButton *selector = AdvColorSelectors[std::size_t(index)];
    selector->setProperty("color", color);
    QPixmap swatch(40, 16);
    swatch.fill(color);
    QPainter(&swatch).drawRect(0, 0, 39, 15);
    selector->setIcon(QIcon(swatch));
    controls_changed();
}

TarnwickSettings TFrame1::settings_from_controls(const TarnwickSettings &base) const
{
    TarnwickSettings s = base;
    s.PrefixString = Prefix->text();
    s.SNDigits = SNDigitsSpin->value();
    s.SuffixDigits = SuffixDigitsSpin->value();
    // The field lists come with the connection; until then the names read at start stand.
    s.SNItem1Field = SNCombo->count() > 0 ? SNCombo->currentText() : base.SNItem1Field;
    s.SNItem2Field = SN2Combo->count() > 0 ? SN2Combo->currentText() : base.SNItem2Field;
    // An empty edit (the kind not in use) keeps the value read at start rather than erasing it.
    s.Database = AccessDatabaseFile->text().isEmpty() ? database_at_start_ : AccessDatabaseFile->text();
    s.DSNFile = DSNFile->text().isEmpty() ? dsn_at_start_ : DSNFile->text();
    s.OverDueTime = overdue_choice();
    s.OverDueReport = OverdueReportEdit->text();
    s.GageReport = GageReportEdit->text();
    s.CheckOutReport = CheckOutReportEdit->text();
    s.CalibrationReport = CalibrationSingleReportEdit->text();
    s.CalibrationHistoryReport = CalibrationHistoryReportEdit->text();
    s.LabelReport = LabelReportEdit->text();
    s.IncrementSuffix = IncrementWhenCopy->isChecked();
    s.UseOverdueByUses = OverdueByUses->isChecked();
    s.UseCheckOutLog = UseCheckOutCheckBox->isChecked();
    s.UsePrintDialog = PrintDialogCheckBox->isChecked();
    s.DatabaseType = ODBCRadio->isChecked() ? dtOdbc : dtAccess;
    s.Style = ThemeCombobox->currentIndex();
    s.AutoLogin = AutoLogonCheckbox->isChecked();
    s.LabelPrinter = ComboBox2->currentData().toString();   // the stored value, not the caption
    s.UseColorLabels = ColorLabelCheckbox->isChecked();
    for (std::size_t i = 0; i < s.YearColors.size(); ++i)
        s.YearColors[i] = year_color(int(i));
    s.StartYearColor = MaskEdit1->text();
    s.AutoSave = AutoSave->isChecked();
    s.LanguageFile = LanguageCombobox->count() > 0 ? LanguageCombobox->currentText() : base.LanguageFile;
    if (status_list)
        s.Icons = status_list->icons_section();
    s.SMTPServer = SMTPEdit->text();
    s.SMTPUser = SMTPUserEdit->text();
    s.SMTPPass = SMTPPassEdit->text();
    s.EmailAddresses = AddressesEdit->text();
    s.EmailPort = PortEdit->text();
    return s;
}

// ---------------------------------------------------------------------------------------------------------------
// The save.

void TFrame1::fill_language_list()
{
    {
        const QSignalBlocker blocker(LanguageCombobox);
        LanguageCombobox->clear();
        LanguageCombobox->addItem(Translations::DefaultEnglish);
        const QDir folder(ProductCodes::UserDataPath);
        const QDir::SortFlags byName = QDir::Name | QDir::IgnoreCase;
        LanguageCombobox->addItems(folder.entryList({QStringLiteral("*.lang")}, QDir::Files, byName));
        const int found = LanguageCombobox->findText(ProductCodes::LanguageFileName, Qt::MatchFixedString);
        LanguageCombobox->setCurrentIndex(std::max(0, found));
    }
    controls_changed();
}

namespace {

// Posts a displayed-fields grid's pending edit. Each grid gets its own post: the once-per-save rule of
// post_if_editing would otherwise leave the second grid's edit unsaved.
void post_displayed_fields(DataSource *source)
{
    posting_blocked = false;
    post_if_editing(source);
}

// The default calibration script, when edited: saved to calscript.bas and compiled by the script host. False when
// it could not be saved (the memo keeps its changes) or does not compile (the engine has shown its own message).
bool save_default_script(QPlainTextEdit *memo)
{
    if (!memo->document()->isModified())
        return true;
    const int result = CalibrationScript::save_default_script(memo->toPlainText());
    if (result == 1) {
        message_box(QStringLiteral("Script Not Saved"), ProductCodes::UserDataPath + QStringLiteral("calscript.bas"),
                    mkInformation);
        return false;
    }
    memo->document()->setModified(false);
    return result == 0;
}

}  // namespace

bool TFrame1::Save_Database_Settings()
{
    // 1. Pending edits of the displayed-field grids.
    if (DataModule1 && DataModule1->database_connected()) {
        post_displayed_fields(&DataModule1->__ColumnDataSource);
        post_displayed_fields(&DataModule1->__CalibrationSettingsDataSource);
    }
    posting_blocked = false;

    // 2.-4. Every key in its fixed order, written at once (the file is replaced whole or not at all).
    const TarnwickSettings s = settings_from_controls(form_.Settings);
    const bool writeIcons = status_list_changed;
    QString error;
    if (!save_settings_file(settings_file_path(), s, writeIcons, &error)) {
        message_box(QStringLiteral("Settings Not Saved"), settings_file_path() + QStringLiteral("\n") + error,
                    mkInformation);
        return false;
    }
    form_.Settings = s;

    // What the save applies, in the order of the keys.
    serial_prefix = trimmed_of_controls(Prefix->text());
    if (uilLoginDlg1)
        uilLoginDlg1->setUseOsUserName(AutoLogonCheckbox->isChecked());
    for (const char *name : {"LabelShape", "MonthLabel"})
        if (auto *shape = form_.findChild<QWidget *>(QLatin1String(name)))
            shape->setVisible(ColorLabelCheckbox->isChecked());
    color_cycle_length = year_color(0) != year_color(4) ? 5 : 4;
    apply_label_colors(form_);
    const QString languageBefore = std::exchange(language_file_at_save, LanguageCombobox->currentText());
    if (language_file_at_save != languageBefore) {
        load_language(language_file_at_save);
        apply_translations(form_);
    }
    if (writeIcons) {
        status_list_changed = false;
        setup_all_grids(form_);
    }

    // 5.-7.
    // Running without a database, the new database settings are taken up at the next start too.
    if (s.DatabaseType != database_type_at_start || no_database) {
        message_box(QStringLiteral("Database Change"), QStringLiteral(" Need to Restart Program"), mkInformation);
        if (no_database)
            form_.set_status_text(1, QStringLiteral("Database settings saved. Restart the program to connect."));
    }
    if (!theme_matches(form_, ThemeCombobox->currentIndex()))
        apply_theme(form_, ThemeCombobox->currentIndex());
    return save_default_script(ScriptMemo);
}
