#pragma once

// app/ui/settings: the settings frame shown by the File button and its pages - data, look and language (Themes,
// ApplyTranslations), the status list, about and computer information; admin/ holds its database administration.
// Uses the top of app/ui and the shared folders; its buttons reach other units only through app/ui/FrameHooks.h
// and app/ui/PageLinks.h.

#include "app/data/SettingsFile.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class GridView;
class MainWindowServices;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The settings frame: the view the ribbon's File button opens. A list of items on the left opens a page or runs a
// command; the pages hold the settings of Tarnwick.ini. The controls are the live copy of the settings: every change
// reaches the main window's `Settings` at once (the operations read it, or the control by its name), and the file
// only when a "Save and Close" button is pressed (Save_Database_Settings). Controls carry their component names,
// by which the permissions and the interface texts find them.
//
// Built in parts: FrameUnit.cpp (the list, the commands, the save button), FramePagesData.cpp (database, tables,
// calibration pages), FramePagesOther.cpp (reports, status, labels, other, security pages), FrameSettings.cpp
// (settings into and out of the controls, the save).
class TFrame1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame1(MainWindowServices &form, QWidget *parent = nullptr);

    // --- settings and controls (FrameSettings.cpp)
    // The settings read at start into the controls (the database keys by the connection kind in use).
    void show_settings(const TarnwickSettings &settings);
    // After the connection: the grids of the displayed fields, the gage field lists of the S/N display (the stored
    // names selected again), the driver label.
    void show_connection();
    // The field lists of the S/N display (SNCombo, SN2Combo): an empty entry, then the gage fields in alphabetical
    // order, the names in effect selected again. At the connection and after a gage column is added or dropped.
    void fill_serial_label_fields();
    // The settings as the controls hold them; keys the frame does not show keep the values of `base`.
    TarnwickSettings settings_from_controls(const TarnwickSettings &base) const;
    // Writes every key in its fixed order and applies what a save applies; false when the default calibration
    // script does not compile or the file could not be written.
    bool Save_Database_Settings();
    // The overdue horizon choice the radios show: 1, 2, 3, or 0 when none is selected.
    int overdue_choice() const;
    // "Default - English", then the .lang files of the user data folder sorted by name; selects LanguageFileName.
    void fill_language_list();
    // calscript.bas of the user data folder into ScriptMemo, unmodified.
    void load_script_memo();

    // --- handlers (FrameUnit.cpp)
    void SettingsDatabaseSaveButtonClick();
    void TeEffectSpeedButton2Click();   // Access database file picker
    void TeEffectSpeedButton1Click();   // DSN file picker
    void OneDayBeforeRadioClick();
    void TarnwickHelpItemClick();
    void ReportHelpItemClick();
    void AboutItemClick();
    void TeButton1Click();   // "Help" on the status page
    void Label11MouseUp(Qt::KeyboardModifiers modifiers);
    void ExitItemClick();
    // Shows the page of a list item (its index in the list); command items run their command instead.
    void select_item(int index);
    int current_page_index() const;
    // Closes the settings view: the File button is clicked from the program while the view is open.
    void close_view();

    // --- the list and its pages
    QWidget *AdvPolyPager1 = nullptr;   // the list of items
    QStackedWidget *AdvPolyPagerPages = nullptr;
    QList<QToolButton *> items;          // in list order
    QToolButton *SettingsDatabase, *SettingsCalibration, *SettingsReports, *SettingsTables, *SettingsStatus,
        *SettingsLabels, *SettingsOther, *TarnwickHelp, *ReportHelp, *AboutItem, *SecurityButton, *ExitItem;

    // Settings - Database
    QGroupBox *GroupBox1;
    GridView *cxGageFieldsGrid1DBTableView1;
    QPushButton *AddGageFieldButton, *DeleteGageFieldButton;
    QGroupBox *AdvGroupBox5;
    QRadioButton *AccessRadio, *ODBCRadio;
    QGroupBox *AdvGroupBox6, *AdvGroupBox7;
    QLineEdit *AccessDatabaseFile, *DSNFile;
    QToolButton *AeroSpeedButton1, *AeroSpeedButton2;
    QLabel *Label33, *Label22;
    QGroupBox *GroupBox2, *AdvGroupBox9;
    QLabel *Label24, *Label25, *Label34;
    QLineEdit *Prefix;
    QSpinBox *SNDigitsSpin, *SuffixDigitsSpin;
    QCheckBox *IncrementWhenCopy;
    QPushButton *SettingsDatabaseSaveButton;

    // Settings - Calibration
    QGroupBox *AdvGroupBox10;
    GridView *cxCalibrationFieldsDBTableView1;
    QPushButton *AddCalibrationFieldButton, *DeleteCalibrationFieldButton;
    QGroupBox *AdvGroupBox11;
    QRadioButton *OneDayBeforeRadio, *oneWeekBeforeRadio, *OneMonthBeforeRadio;
    QGroupBox *AdvGroupBox12;
    QComboBox *SNCombo, *SN2Combo;
    QCheckBox *OverdueByUses;
    QGroupBox *AdvGroupBox2;
    QLineEdit *SMTPEdit, *SMTPUserEdit, *SMTPPassEdit, *AddressesEdit, *PortEdit;
    QLabel *PortLabel;
    QPushButton *SendEmailButton;
    QLabel *SendResultLabel;   // beside "Send Now": "Email Sent" or the error of the last send
    QPushButton *CalibrationSaveButton;

    // Settings - Reports: one row per report (Overdue, Gage, Calibration, Calibration History, Check-Out); the label
    // report sits on the Labels page. Edits, picker and Edit buttons carry the report kind as their "Tag".
    QGroupBox *AdvGroupBox13, *AdvGroupBox14, *AdvGroupBox15, *AdvGroupBox16, *AdvGroupBox17, *AdvGroupBox18;
    QLineEdit *OverdueReportEdit, *GageReportEdit, *CalibrationSingleReportEdit, *CalibrationHistoryReportEdit,
        *CheckOutReportEdit, *LabelReportEdit;
    QToolButton *GetOverdueReportButton, *GetGageReportButton, *GetCalibrationReportButton, *GetHistoryReportButton,
        *GetCheckoutReportButton, *GetLabelReportButton;
    QPushButton *EditOverdueReportButton, *EditGageReportButton, *EditCalibrationReportButton,
        *EditCalibrationHistoryButton, *EditCheckoutButton, *EditLabelReportButton;
    QPushButton *ReportsSaveButton;

    // Settings - Tables
    QPushButton *CleanDatabaseButton;
    QGroupBox *AdvGroupBox19, *AdvGroupBox20, *AdvGroupBox21;
    QRadioButton *GageDataTableRadio, *CalibrationDataTableRadio;
    QLabel *Label28;
    QLineEdit *GageDataFieldName;
    QPushButton *AddDatabaseFieldButton, *DeleteDatabaseFieldButton;
    QRadioButton *IntegerFieldRadio, *TextFieldRadio, *TextField255Radio, *MemoFieldRadio, *DateFieldRadio,
        *DecimalFieldRadio, *BooleanFieldRadio;

    // Settings - Status: the status list's own page (the list AdvSmoothListBox1 and its Remove button) goes into
    // StatusListHolder; the frame adds the Help and Save buttons.
    QVBoxLayout *StatusListHolder;
    QPushButton *AeroButton1, *AeroBitBtn9;

    // Settings - Labels
    QGroupBox *AdvGroupBox1;
    QCheckBox *ColorLabelCheckbox;
    QLabel *Label6;
    QLineEdit *MaskEdit1;
    std::array<QToolButton *, 5> AdvColorSelectors{};   // AdvColorSelector1 .. AdvColorSelector5
    QGroupBox *AdvGroupBox4, *AdvGroupBox3;
    QLabel *Label31;
    QComboBox *ComboBox2;
    QPushButton *LabelsSaveButton;

    // Settings - Other
    QPlainTextEdit *ScriptMemo;
    QComboBox *LanguageCombobox;
    QLabel *Label11, *Label10;
    QCheckBox *AutoSave;
    QGroupBox *AdvGroupBox22;
    QComboBox *ThemeCombobox;
    QCheckBox *AutoLogonCheckbox, *UseCheckOutCheckBox, *PrintDialogCheckBox;
    QPushButton *AeroBitBtn11;

    // Security
    QLabel *Label29, *Label30, *UserNameLabel, *Label32;
    std::array<QCheckBox *, 10> PermissionBoxes{};   // CheckInCheckbox .. EditReportsCheckbox, display only
    QPushButton *LoginButton, *LogoutButton, *ChangePasswordButton, *AdministrationButton;

    // The six "Save and Close" buttons.
    QList<QPushButton *> save_buttons() const;
    // The colour a selector shows.
    QColor year_color(int index) const;
    void set_year_color(int index, const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // A control that holds a setting changed (the live copy has been updated).
    void settingsEdited();

private:
    QWidget *build_database_page();
    QWidget *build_calibration_page();
    QWidget *build_tables_page();
    QWidget *build_reports_page();
    QWidget *build_status_page();
    QWidget *build_labels_page();
    QWidget *build_other_page();
    QWidget *build_security_page();
    void build_list();
    void connect_buttons();
    void bind_live_copy();   // every settings control updates the main window's Settings
    void controls_changed();
    void bind_displayed_field_grid(GridView *view, class DataSource *source);
    void pick_report(QLineEdit *edit);
    void fill_printer_list(const QString &selected);

    MainWindowServices &form_;
    QString database_at_start_, dsn_at_start_;   // the database keys as read at start
    bool loading_ = true;   // controls are being filled (or not yet filled from the file): no live update
};

// The main window's settings frame (its Frame11), for units that reach it without the window.
TFrame1 *settings_frame();
