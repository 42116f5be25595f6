// The settings frame's other pages: "Settings - Reports" (report files), "Settings - Status" (the status list),
// "Settings - Labels" (yearly label colours, label printer and report), "Settings - Other" (default calibration
// script, language, user data folder, theme, log-on and printing options) and the Security page.
#include "app/ui/settings/FrameUnit.h"

#include "app/data/ButtonIcons.h"
#include "app/ui/settings/FrameBuild.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace framebuild;

namespace {

// A report's picker and "Edit" button show `ButtonIcons` images 0 and 1; their words stay as tool tip and as the
// name a screen reader says ("captionAsToolTip": the interface texts go there too).
void report_glyphs(QToolButton *pick, QPushButton *design)
{
    // The picker's words are fixed here, while the "Edit" button keeps whatever caption `button`
    // gave it, so both words survive as tool tip and accessible name once the visible text is
    // cleared.
    const QString choose = QStringLiteral("Choose Report File");
    pick->setText(QString());
    pick->setIcon(ButtonIcons::image(0));
    pick->setToolTip(choose);
    pick->setAccessibleName(choose);
    const QString edit = design->text();
    design->setText(QString());
    design->setIcon(ButtonIcons::image(1));
    design->setToolTip(edit);
    design->setAccessibleName(edit);
    design->setProperty("captionAsToolTip", true);
}

// One report's group: its edit, the picker and the "Edit" button, all three tagged with the report kind.
QGroupBox *report_group(const char *name, const char *title, int kind, QLineEdit *&edit, const char *editName,
                        QToolButton *&pick, const char *pickName, QPushButton *&design, const char *designName)
{
    // The reference parameters hand the new widgets back, so the caller's members are set as the
    // group is built.
    QGroupBox *box = group(name, title);
    edit = framebuild::edit(editName);
    pick = picker(pickName);
    design = button(designName, "Edit");
    // The same kind number goes on the edit, the picker and the "Edit" button as their "Tag"
    // property; the kinds used are 0, 1, 3, 103 and 4 on the reports page and 99 for the label
    // report.
    edit->setProperty("Tag", kind);
    pick->setProperty("Tag", kind);
    design->setProperty("Tag", kind);
    report_glyphs(pick, design);
    // The layout is installed on the box; the edit's stretch of 1 gives it all spare width, so the
    // two buttons stay at their natural size.
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(edit, 1);
    layout->addWidget(pick);
    layout->addWidget(design);
    return box;
}

}  // namespace

// Each report edit here is filled by show_settings and read back by settings_from_controls, so a
// new report needs an entry in both as well as a group here.
QWidget *TFrame1::build_reports_page()
{
    // Built without a parent and handed to the caller; the page's layout reparents every widget
    // added below.
    auto *page = new QWidget;
    AdvGroupBox13 = group("AdvGroupBox13", "Report Files");
    AdvGroupBox14 = report_group("AdvGroupBox14", "Overdue Report", 0, OverdueReportEdit, "OverdueReportEdit",
                                 GetOverdueReportButton, "GetOverdueReportButton", EditOverdueReportButton,
                                 "EditOverdueReportButton");
    AdvGroupBox15 = report_group("AdvGroupBox15", "Gage Report", 1, GageReportEdit, "GageReportEdit",
                                 GetGageReportButton, "GetGageReportButton", EditGageReportButton,
                                 "EditGageReportButton");
    AdvGroupBox16 = report_group("AdvGroupBox16", "Calibration Report", 3, CalibrationSingleReportEdit,
                                 "CalibrationSingleReportEdit", GetCalibrationReportButton,
                                 "GetCalibrationReportButton", EditCalibrationReportButton,
                                 "EditCalibrationReportButton");
    AdvGroupBox17 = report_group("AdvGroupBox17", "Calibration History Report", 103, CalibrationHistoryReportEdit,
                                 "CalibrationHistoryReportEdit", GetHistoryReportButton, "GetHistoryReportButton",
                                 EditCalibrationHistoryButton, "EditCalibrationHistoryButton");
    AdvGroupBox18 = report_group("AdvGroupBox18", "Check-Out Report", 4, CheckOutReportEdit, "CheckOutReportEdit",
                                 GetCheckoutReportButton, "GetCheckoutReportButton", EditCheckoutButton,
                                 "EditCheckoutButton");
    // The order of this list is the order shown, top to bottom.
    auto *reports = new QVBoxLayout(AdvGroupBox13);
    for (QGroupBox *box : {AdvGroupBox14, AdvGroupBox15, AdvGroupBox16, AdvGroupBox17, AdvGroupBox18})
        reports->addWidget(box);
    ReportsSaveButton = save_button("ReportsSaveButton");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(AdvGroupBox13);
    // The stretch pushes the save button to the bottom right of the page, however few groups there
    // are.
    layout->addStretch(1);
    layout->addWidget(ReportsSaveButton, 0, Qt::AlignRight);
    return page;
}

QWidget *TFrame1::build_status_page()
{
    auto *page = new QWidget;
    // On the status page both buttons sit in one row, split by a stretch: Help at the left, save
    // at the right.
    AeroButton1 = button("AeroButton1", "Help");
    AeroBitBtn9 = save_button("AeroBitBtn9");
    // StatusListHolder has no parent and holds no widgets here; adding it to the page layout with
    // stretch 1 gives whatever it later holds all the spare height.
    StatusListHolder = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AeroButton1);
    buttons->addStretch(1);
    buttons->addWidget(AeroBitBtn9);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label42", "Status Settings for field <checkedout>"));
    layout->addLayout(StatusListHolder, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TFrame1::build_labels_page()
{
    auto *page = new QWidget;
    AdvGroupBox1 = group("AdvGroupBox1", "Yearly Color Calibration Scheme");
    // The checkbox is read back as UseColorLabels, and on save it shows or hides the "LabelShape"
    // and "MonthLabel" widgets.
    ColorLabelCheckbox = check("ColorLabelCheckbox", "Use Color Label System");
    Label6 = label("Label6", "Yearly Color Sequence");
    MaskEdit1 = edit("MaskEdit1");
    // Each '0' in a Qt input mask permits a digit without requiring it, so the edit takes up to
    // four digits, which are saved as StartYearColor.
    MaskEdit1->setInputMask(QStringLiteral("0000"));
    MaskEdit1->setMaximumWidth(80);
    // captions[i] labels selector i, so the five entries must stay in step with the five
    // selectors.
    const char *captions[] = {"First Year", "2nd Year", "3rd Year", "4th Year", "5th Year"};
    auto *colours = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        auto *selector = new QToolButton;
        selector->setObjectName(QStringLiteral("AdvColorSelector%1").arg(i + 1));
        // 40 by 16 matches the swatch set_year_color paints, a filled pixmap of that size with a
        // border drawn from 0,0 to 39,15, so the icon is shown unscaled.
        selector->setIconSize(QSize(40, 16));
        selector->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Index i here is the year index used by year_color and set_year_color; on save,
        // color_cycle_length is 5 when selectors 0 and 4 differ and 4 when they match.
        AdvColorSelectors[std::size_t(i)] = selector;
        // Every selector starts with the default colour and its "color" property set;
        // show_settings later replaces them with the stored year colours.
        set_year_color(i, TarnwickSettings::defaultYearColor());
        // Row 0 holds the captions and row 1 the selectors, one column per year, so i = 2 puts
        // "3rd Year" above the third selector.
        colours->addWidget(label("", captions[i]), 0, i);
        colours->addWidget(selector, 1, i);
    }
    auto *scheme = new QVBoxLayout(AdvGroupBox1);
    scheme->addWidget(ColorLabelCheckbox);
    auto *start = new QFormLayout;
    start->addRow(label("Label7", "First Year"), MaskEdit1);
    scheme->addLayout(start);
    scheme->addWidget(Label6);
    scheme->addLayout(colours);

    AdvGroupBox4 = group("AdvGroupBox4", "Settings for Label Printer");
    Label31 = label("Label31", "Choose Label Printer:");
    // The printer list is left empty here; fill_printer_list puts the default entry first and
    // stores each item's saved value as its data.
    ComboBox2 = named(new QComboBox, "ComboBox2");
    ComboBox2->setMinimumWidth(220);
    AdvGroupBox3 = group("AdvGroupBox3", "Label Report");
    LabelReportEdit = edit("LabelReportEdit");
    GetLabelReportButton = picker("GetLabelReportButton");
    EditLabelReportButton = button("EditLabelReportButton", "Edit");
    // The label report repeats report_group by hand because its group sits inside the printer
    // group rather than on its own page.
    LabelReportEdit->setProperty("Tag", 99);
    GetLabelReportButton->setProperty("Tag", 99);
    EditLabelReportButton->setProperty("Tag", 99);
    report_glyphs(GetLabelReportButton, EditLabelReportButton);
    auto *report = new QHBoxLayout(AdvGroupBox3);
    report->addWidget(LabelReportEdit, 1);
    report->addWidget(GetLabelReportButton);
    report->addWidget(EditLabelReportButton);
    auto *printer = new QVBoxLayout(AdvGroupBox4);
    auto *choose = new QHBoxLayout;
    choose->addWidget(Label31);
    choose->addWidget(ComboBox2, 1);
    printer->addLayout(choose);
    printer->addWidget(AdvGroupBox3);

    LabelsSaveButton = save_button("LabelsSaveButton");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(AdvGroupBox1);
    layout->addWidget(AdvGroupBox4);
    layout->addStretch(1);
    layout->addWidget(LabelsSaveButton, 0, Qt::AlignRight);
    return page;
}

QWidget *TFrame1::build_other_page()
{
    auto *page = new QWidget;
    // The memo's text is the default calibration script: every edit is copied to
    // ScriptAfterCalibration::default_script, and a save writes it to calscript.bas only when the
    // document is marked modified.
    ScriptMemo = named(new QPlainTextEdit, "ScriptMemo");
    // A fixed-width font and no wrapping keep script lines and their indentation as they are in
    // the file.
    ScriptMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ScriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ScriptMemo->setMinimumHeight(160);
    LanguageCombobox = named(new QComboBox, "LanguageCombobox");
    LanguageCombobox->setMinimumWidth(200);
    Label11 = label("Label11", "User Data Path:");
    // Starts empty; show_settings puts the user data path here, and mouse selection lets the path
    // be copied out.
    Label10 = label("Label10", "");
    Label10->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AutoSave = check("AutoSave", "Auto Save Gage Edits");
    AdvGroupBox22 = group("AdvGroupBox22", "Theme");
    ThemeCombobox = named(new QComboBox, "ThemeCombobox");
    // The item index is stored as Style, so this order (Blue 0, Silver 1, Black 2) decides what
    // saved files mean; a Style outside 0 to 2 selects no item.
    ThemeCombobox->addItems({QStringLiteral("Blue"), QStringLiteral("Silver"), QStringLiteral("Black")});
    // The layout installs itself on the group box, which is why it can be reached through layout()
    // without keeping the pointer.
    new QHBoxLayout(AdvGroupBox22);
    AdvGroupBox22->layout()->addWidget(ThemeCombobox);
    AutoLogonCheckbox = check("AutoLogonCheckbox", "Log on with the system user name");
    UseCheckOutCheckBox = check("UseCheckOutCheckBox", "Save to Check-Out Log");
    PrintDialogCheckBox = check("PrintDialogCheckBox", "Show Printer Dialog Before Printing");
    AeroBitBtn11 = save_button("AeroBitBtn11");

    auto *options = new QVBoxLayout;
    auto *language = new QHBoxLayout;
    language->addWidget(label("Label12", "Language File"));
    language->addWidget(LanguageCombobox, 1);
    options->addLayout(language);
    auto *folder = new QHBoxLayout;
    folder->addWidget(Label11);
    folder->addWidget(Label10, 1);
    options->addLayout(folder);
    // The casts give the initializer list one element type; the widgets are of different classes.
    for (QWidget *widget : {static_cast<QWidget *>(AutoSave), static_cast<QWidget *>(AdvGroupBox22),
                            static_cast<QWidget *>(AutoLogonCheckbox), static_cast<QWidget *>(UseCheckOutCheckBox),
                            static_cast<QWidget *>(PrintDialogCheckBox)})
        options->addWidget(widget);
    options->addStretch(1);
    options->addWidget(AeroBitBtn11, 0, Qt::AlignRight);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label13", "Default Calibration Script:"));
    layout->addWidget(ScriptMemo, 1);
    layout->addLayout(options);
    return page;
}

QWidget *TFrame1::build_security_page()
{
    auto *page = new QWidget;
    Label29 = label("Label29", "Security Page");
    // The title is 1.4 times the label's own size and bold; a 9-point font becomes 12.6 points.
    QFont big = Label29->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label29->setFont(big);
    Label30 = label("Label30", "Logged in User");
    UserNameLabel = label("UserNameLabel", "No user logged in");
    UserNameLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    Label32 = label("Label32", "User Permissions:");
    // Display-only copies of the permissions: the security form ticks them, the user cannot.
    const std::pair<const char *, const char *> boxes[] = {
        {"CheckInCheckbox", "Check In"}, {"CheckOutCheckbox", "Check Out"}, {"CalibrateCheckBox", "Calibrate"},
        {"EditGageCheckbox", "Edit Gage"}, {"AddNewGageCheckbox", "Add New Gage"},
        {"DeleteGageCheckbox", "Delete Gage"},
        {"EditCalibrationHistoryCheckbox", "Edit Calibration History"}, {"AdministrationCheckBox", "Administration"},
        {"SettingsCheckbox", "Settings"}, {"EditReportsCheckbox", "Edit Reports"}};
    auto *permissions = new QGridLayout;
    for (std::size_t i = 0; i < PermissionBoxes.size(); ++i) {
        QCheckBox *box = check(boxes[i].first, boxes[i].second);
        // Passing mouse events through and refusing focus means neither a click nor a key can
        // change a box.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        PermissionBoxes[i] = box;
        // Boxes fill five rows before moving to the next column: i = 7 ("Administration") lands in
        // row 2, column 1.
        permissions->addWidget(box, int(i % 5), int(i / 5));
    }
    LoginButton = button("LoginButton", "Login");
    LogoutButton = button("LogoutButton", "Logout");
    ChangePasswordButton = button("ChangePasswordButton", "Change Password");
    AdministrationButton = button("AdministrationButton", "Administration");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {LoginButton, LogoutButton, ChangePasswordButton, AdministrationButton})
        buttons->addWidget(b);
    // The trailing stretch keeps the four buttons packed at the left.
    buttons->addStretch(1);

    auto *user = new QHBoxLayout;
    user->addWidget(Label30);
    user->addWidget(UserNameLabel, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Label29);
    layout->addLayout(user);
    layout->addWidget(Label32);
    layout->addLayout(permissions);
    layout->addLayout(buttons);
    // The final stretch keeps everything at the top when the page is taller than its contents.
    layout->addStretch(1);
    return page;
}
