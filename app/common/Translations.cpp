/*
 * Keeps the interface texts of the current language, by position parallel to a built-in table of
 * keys and English texts. set_english_texts fills the list from the table, load_language then lets
 * a language file overwrite texts key by key, and interface_text looks a key up in the table and
 * returns the text at the same position, filling English on first use. Two checks read a file
 * without touching the texts: one reports why it cannot be read, the other lists the keys it
 * lacks.
 */
#include "app/common/Translations.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>
#include <QSet>

namespace Translations {

// Each entry gives a key, its English text and two blank-separated lists of names; only the key
// and the English text are read in this file.
const std::vector<TextEntry> &table()
{
    // The built-in English texts are the program's own; a few differ from the captions the windows are built
    // with ("Check In" against "Check-In", "Day" against "1 Day", "Sequrity Page"), and a language switch back to
    // English shows these.
    static const std::vector<TextEntry> entries{
    {"T_FILE", "File", "AdvShapeButton1", ""},
    {"T_OVERDUE", "Overdue", "tab:AdvPage1", ""},
    {"T_FIND_GAGE", "Find Gage", "tab:AdvPage2", ""},
    {"T_EDIT_GAGE", "Edit Gage", "tab:AdvPage3 EditOverdueButton EditGageButton", "EditGageCheckbox"},
    {"T_CALIBRATION", "Calibration", "tab:AdvPage4", "CalibrateCheckBox"},
    {"T_CHECK_IN", "Check In", "tab:AdvPage5 CheckinButton", "CheckInCheckbox"},
    {"T_SETTINGS_DATABASE", "Settings - Database", "", "SettingsDatabase"},
    {"T_SETTINGS_CALIBRATION", "Settings - Calibration", "", "SettingsCalibration"},
    {"T_SETTINGS_TABLES", "Settings - Tables", "", "SettingsTables"},
    {"T_SETTINGS_LABELS", "Settings - Labels", "", "SettingsLabels"},
    {"T_TARNWICK_HELP", "Tarnwick Help", "", "TarnwickHelp"},
    {"T_REPORT_HELP", "Report Help", "", "ReportHelp"},
    {"T_ABOUT", "About", "", "AboutItem"},
    {"T_SECURITY", "Security", "", "SecurityButton"},
    {"T_EXIT", "Exit Tarnwick", "", "ExitItem"},
    {"T_PREVIEW", "Preview",
     "PreviewOverdueButton PreviewGageButton PreviewCalibrationButton CheckinPreviewButton CustReportPreview", ""},
    {"T_PRINT", "Print",
     "PrintOverdueButton PrintGageButton PrintCalibrationButton CheckinPrintButton CustReportPrint", ""},
    {"T_CLEAR_FILTER", "Clear Filter", "OverDueFilterButton FilterFindGage CheckInFilterButton ClearFilter1", ""},
    {"T_CLEAR_GROUPS", "Clear Groups", "OverDueGroupButton ClearGroupsButton CheckInGroupsButton", ""},
    {"T_RECALIBRATE_GAGE", "Recalibrate Gage", "RecalibrateButton", ""},
    {"T_REFRESH_GRID", "Refresh Grid", "RefreshOverdueButton FindGageRefreshGridButton CheckinRefreshButton", ""},
    {"T_EDIT_GRID", "Edit Grid", "EditGridButton", ""},
    {"T_DELETE_ROW", "Delete Row", "DeleteRowButton", ""},
    {"T_SHOW_PICTURE", "Show Picture", "ShowPictureButton", ""},
    {"T_GENERATE_SERIAL_NUMBER", "Generate S/N", "GenerateSerialButton", ""},
    {"T_COPY_TO_NEW_GAGE", "Copy to New Gage", "CopytoNewGageButton", ""},
    {"T_ADD_NEW_GAGE", "Add New Gage", "AddNewGageButton", "AddNewGageCheckbox"},
    {"T_CANCEL_CHANGES", "Cancel Changes", "CancelEditsButton", ""},
    {"T_SAVE_CHANGES", "Save Changes", "SaveChangesButton", ""},
    {"T_FORWARD", "Forward", "ForwardGageButton CalibrationForwardButton", ""},
    {"T_BACK", "Back", "BackGageButton CalibrationBackButton", ""},
    {"T_SINGLE", "Single", "SinglePrintRadio", ""},
    {"T_HISTORY", "History", "HistoryPrintRadio", ""},
    {"T_SAVE_NEW_CALIBRATION", "Save New Calibration", "SaveNewCalibrationButton", ""},
    {"T_GAGES_CHECKED_OUT", "Gages Checked Out", "AdvGroupBox6", ""},
    {"T_OVERDUE_FOR_CALIBRATION", "Overdue for Calibration", "", ""},
    {"T_PRINT_LABEL", "Print Label", "PrintLabelButton", ""},
    {"T_DISPLAYED_FIELDS_FOR_EDIT_GAGE_DATA", "Displayed Fields for Gage Data", "", "GroupBox1"},
    {"T_ADD_ITEM", "Add Item", "", "AddGageFieldButton AddCalibrationFieldButton"},
    {"T_DELETE_ITEM", "Delete Item", "", "DeleteGageFieldButton DeleteCalibrationFieldButton"},
    {"T_ORDER", "Order", "", "cxGageFieldsGrid1DBTableView1Order cxCalibrationFieldsDBTableView1Order"},
    {"T_HEADING", "Heading", "", "cxGageFieldsGrid1DBTableView1Heading cxCalibrationFieldsDBTableView1Heading"},
    {"T_FIELDNAME", "Fieldname", "", "cxGageFieldsGrid1DBTableView1FieldName cxCalibrationFieldsDBTableView1FieldName"},
    {"T_LISTITEMS", "List Items", "",
     "cxGageFieldsGrid1DBTableView1ListItems cxCalibrationFieldsDBTableView1ListItems"},
    {"T_SERIAL_NUMBER", "Serial Number", "", "GroupBox2"},
    {"T_PREFIX", "Prefix:", "", "Label24"},
    {"T_NUM_DIGITS", "#Digits", "", "Label25 Label34"},
    {"T_DATABASE_TYPE", "Database Type", "", "AdvGroupBox5"},
    {"T_ACCESS_DATABASE_FILE", "Access Database File:", "", "AdvGroupBox6"},
    {"T_SERIAL_NUMBER_SUFFIX", "Serial Number Suffix", "", "AdvGroupBox9"},
    {"T_DRIVER", "Driver:", "", "Label33"},
    {"T_INCREMENT_WHEN_COPY", "Increment when copy", "", "IncrementWhenCopy"},
    {"T_SAVE_AND_CLOSE", "Save and Close", "",
     "SettingsDatabaseSaveButton CalibrationSaveButton ReportsSaveButton LabelsSaveButton"},
    {"T_LOGON_WITH_WINDOWS_USER_NAME", "Log on with the system user name", "", "AutoLogonCheckbox"},
    {"T_DISPLAYED_FIELDS_FOR_EDIT_CALIBRATION_DATA", "Displayed Fields for Edit Calibration Data", "", "AdvGroupBox10"},
    {"T_DISPLAY_AS_OVERDUE_BEFORE", "Display as Overdue Before", "", "AdvGroupBox11"},
    {"T_SN_DISPLAY", "S/N Display", "", "AdvGroupBox12"},
    {"T_THEME", "Theme", "", "AdvGroupBox22"},
    {"T_USER_DATA_PATH", "User Data Path", "", "Label11"},
    {"T_DAY", "Day", "", "OneDayBeforeRadio"},
    {"T_WEEK", "Week", "", "oneWeekBeforeRadio"},
    {"T_MONTH", "Month", "", "OneMonthBeforeRadio"},
    {"T_OVERDUE_BY_USES", "Use Overdue by Number of Uses", "", "OverdueByUses"},
    {"T_REPORT_FILES", "Report Files", "", "AdvGroupBox13"},
    {"T_OVERDUE_REPORT", "Overdue Report", "", "AdvGroupBox14"},
    {"T_GAGE_REPORT", "Gage Report", "", "AdvGroupBox15"},
    {"T_CALIBRATION_REPORT", "Calibration Report", "", "AdvGroupBox16"},
    {"T_CALIBRATION_HISTORY_REPORT", "Calibration History Report", "", "AdvGroupBox17"},
    {"T_CHECK_OUT_REPORT", "Check-Out Report", "", "AdvGroupBox18"},
    {"T_EDIT", "Edit", "",
     "EditOverdueReportButton EditGageReportButton EditCalibrationReportButton EditCalibrationHistoryButton "
     "EditCheckoutButton"},
    {"T_ADD_OR_DELETE_FIELDS", "Add or Delete Fields", "", "AdvGroupBox19"},
    {"T_TABLE", "Table", "", "AdvGroupBox20"},
    {"T_GAGE_DATA_TABLE", "Gage Data Table", "", "GageDataTableRadio"},
    {"T_CALIBRATION_DATA_TABLE", "Calibration Data Table", "", "CalibrationDataTableRadio"},
    {"T_FIELD_NAME", "Field Name:", "", "Label28"},
    {"T_ADD_FIELD", "Add Field", "", "AddDatabaseFieldButton"},
    {"T_DELETE_FIELD", "Delete Field", "", "DeleteDatabaseFieldButton"},
    {"T_INTEGER", "Integer", "", "IntegerFieldRadio"},
    {"T_FIELD_TEXT", "Text(50)", "", "TextFieldRadio"},
    {"T_TEXT", "Text", "", ""},
    {"T_MEMO", "Memo", "", "MemoFieldRadio"},
    {"T_CLEAN_DATABASE", "Clean Database", "", "CleanDatabaseButton"},
    {"T_SETTINGS_FOR_LABEL_PRINTER", "Settings for Label Printer", "", "AdvGroupBox4"},
    {"T_CHOOSE_LABEL_PRINTER", "Choose Label Printer", "", "Label31"},
    {"T_USE_LABEL_PRINTER", "Use Label Printer", "", ""},
    {"T_FIELD", "Field", "", ""},
    {"T_YEARLY_CALIBRATION_COLOR_SCHEME", "Yearly Calibration Color Scheme", "", "AdvGroupBox1"},
    {"T_USE_COLOR_LABEL_SYSTEM", "Use Color Label System", "", "ColorLabelCheckbox"},
    {"T_YEARLY_COLOR_SEQUENCE", "Yearly Color Sequence", "", "Label6"},
    {"T_LABEL_LAYOUT", "Label Layout", "", ""},
    {"T_SECURITY_PAGE", "Sequrity Page", "", "Label29"},
    {"T_LOGGED_IN_USER", "Logged in User", "", "Label30"},
    {"T_CHANGE_PASSWORD", "Change Password", "", "ChangePasswordButton"},
    {"T_ADMINISTRATION", "Administration", "", "AdministrationButton AdministrationCheckBox"},
    {"T_USER_PERMISSIONS", "User Permissions:", "", "Label32"},
    {"T_LOGOUT", "Logout", "", "LogoutButton"},
    {"T_LOGIN", "Login", "", "LoginButton"},
    {"T_CHECK_OUT", "Check Out", "", "CheckOutCheckbox"},
    {"T_SETTINGS", "Settings", "", "SettingsCheckbox"},
    {"T_DELETE_GAGE", "Delete Gage", "", "DeleteGageCheckbox"},
    {"T_EDIT_CALIBRATION_HISTORY", "Edit Calibration History", "", "EditCalibrationHistoryCheckbox"},
    {"T_EDIT_REPORTS", "Edit Reports", "", "EditReportsCheckbox"},
    };
    // Built once on the first call and kept for the whole run, so references and indices into it
    // stay valid.
    return entries;
}

}  // namespace Translations

namespace {

// Every text of a language file is read from this one section.
const QString kSection = QStringLiteral("Language");

QStringList &texts()
{
    // Empty until set_english_texts runs; after that it holds one text per table entry, in table
    // order, which the positions from index_of rely on.
    static QStringList current;
    return current;
}

int index_of(const QString &key)
{
    const auto &entries = Translations::table();
    // A linear, case-insensitive search, so "t_file" finds T_FILE at 0; with two equal keys the
    // first wins.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (key.compare(QLatin1String(entries[i].key), Qt::CaseInsensitive) == 0)
            return int(i);
    // An unknown key gives -1, which interface_text turns into an empty text.
    return -1;
}

// A name of the user data folder is found without regard to case: the setting may spell it otherwise than the
// file (the language list selects it regardless of case).
QString language_path(const QString &name)
{
    // A full path is used as given; any other name is looked up under the user data folder, so
    // german.lng is sought in UserDataPath.
    return IsFullPath(name) ? name : Connection::findFileWithoutCase(SettingsFilePath(name));
}

// Reads the texts the file gives into `into` (keys it lacks keep theirs); returns why it cannot be read, if so.
QString read_language_file(const QString &path, QStringList *into)
{
    IniFile ini;
    QString error;
    // A file that cannot be loaded leaves every text as it was, and an empty error is replaced by
    // a general reason.
    if (!ini.load(path, &error, LanguageFileLimit))
        return error.isEmpty() ? QStringLiteral("it cannot be read") : error;
    const auto &entries = Translations::table();
    // With no target the loop stops at once, so the call only checks the file. Each read falls
    // back to the text already there, so after set_english_texts a key the file lacks keeps its
    // English.
    for (std::size_t i = 0; into && i < entries.size(); ++i)
        (*into)[int(i)] = ini.readString(kSection, QLatin1String(entries[i].key), into->at(int(i)));
    // An empty text means the file was read.
    return {};
}

}  // namespace

QString interface_text(const QString &key)
{
    // The first lookup before any language load fills English, so no text is ever taken from an
    // empty list.
    if (texts().isEmpty())
        set_english_texts();
    const int i = index_of(key);
    // at(i) is in range because the list was built from the same table that index_of searched.
    return i < 0 ? QString() : texts().at(i);
}

QString interface_text(const char *key)
{
    // The same lookup for a literal key, read as Latin-1.
    return interface_text(QLatin1String(key));
}

// Replaces the whole list, dropping the texts of any file read before.
void set_english_texts()
{
    QStringList english;
    for (const Translations::TextEntry &entry : Translations::table())
        english << QString::fromLatin1(entry.english);
    texts() = english;
}

QString language_file_problem(const QString &path)
{
    // A file that does not exist is no problem here: it gives an empty text, as a readable file
    // does, and no text is changed.
    return QFileInfo::exists(path) ? read_language_file(path, nullptr) : QString();
}

QStringList language_file_missing_keys(const QString &path)
{
    IniFile ini;
    ini.load(path, nullptr, LanguageFileLimit);
    QStringList missing;
    // Keys come out in table order, so a file with only T_FILE lists every other key, T_OVERDUE
    // first.
    for (const Translations::TextEntry &entry : Translations::table())
        if (!ini.hasKey(kSection, QLatin1String(entry.key)))
            missing << QLatin1String(entry.key);
    return missing;
}

void load_language(const QString &name)
{
    // English comes first, so a switch never keeps texts of the previous file, and a file that
    // fails to load leaves English in place.
    set_english_texts();
    // An empty name or the default English name means the built-in texts alone.
    if (name.isEmpty() || name == Translations::DefaultEnglish)
        return;
    const QString path = language_path(name);
    // A missing file falls back to English without any message.
    if (!QFileInfo::exists(path))
        return;
    // Reads straight into the live list, so keys the file lacks keep their English.
    const QString problem = read_language_file(path, &texts());
    // Told once per file and run: the same file loaded again at a settings save says nothing new.
    static QSet<QString> told;
    // A clean read ends here without a message.
    if (problem.isEmpty() || told.contains(path))
        return;
    told.insert(path);
    // The path and the reason from read_language_file fill %1 and %2.
    message_box(QStringLiteral("Language File"),
                QStringLiteral("%1 cannot be read (%2). English is shown.").arg(path, problem), mkInformation);
}
