// The settings frame's pages about the data: "Settings - Database" (displayed gage fields, connection, serial
// numbers), "Settings - Calibration" (displayed calibration fields, overdue horizon, S/N display, overdue e-mail)
// and "Settings - Tables" (columns of the gage and calibration tables, cleaning).
#include "app/ui/settings/FrameUnit.h"

#include "app/ui/settings/FrameBuild.h"
#include "platform/grid/GridView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace framebuild;

namespace {

// A group with a displayed-fields grid over it and its Add Item / Delete Item buttons under it.
QGroupBox *fields_group(const char *name, const char *title, GridView *&view, const char *viewName,
                        QPushButton *&add, const char *addName, QPushButton *&remove, const char *removeName)
{
    // Hands the grid and both buttons back through the reference parameters, so the caller's
    // members are set. Each one carries its component name, which the permissions and the
    // interface texts look it up by.
    QGroupBox *box = group(name, title);
    view = named(new GridView, viewName);
    view->setGroupingEnabled(false);
    view->setFilterRowVisible(false);
    view->setMinimumHeight(150);
    add = button(addName, "Add Item");
    remove = button(removeName, "Delete Item");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // The grid takes stretch 1, so it gets the group's spare height and the buttons stay at their
    // natural height below it.
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return box;
}

// A titled group holding one file edit and its "..." picker.
QGroupBox *file_group(const char *name, const char *title, QLineEdit *&edit, const char *editName, QToolButton *&pick,
                      const char *pickName)
{
    QGroupBox *box = group(name, title);
    edit = framebuild::edit(editName);
    pick = picker(pickName);
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(edit, 1);
    layout->addWidget(pick);
    return box;
}

// A page with a displayed-fields group over two columns of settings; the save button ends the right column.
QWidget *fields_page(QGroupBox *fields, QVBoxLayout *left, int leftStretch, QVBoxLayout *right, int rightStretch,
                     QPushButton *save)
{
    // Both columns end in a stretch, so their groups pack to the top. The save button is added
    // after the right column's stretch, so it sits at that column's bottom right. The stretch
    // factors split the width between the columns: 3 to 2 on the database page.
    auto *page = new QWidget;
    left->addStretch(1);
    right->addStretch(1);
    right->addWidget(save, 0, Qt::AlignRight);
    auto *lower = new QHBoxLayout;
    lower->addLayout(left, leftStretch);
    lower->addLayout(right, rightStretch);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fields, 1);
    layout->addLayout(lower);
    return page;
}

QSpinBox *spin(const char *name, int low, int high)
{
    auto *box = named(new QSpinBox, name);
    box->setRange(low, high);
    return box;
}

// The digit count of generated serial numbers: 3 to 6, or 0 for numbers of any width, which the box shows in words.
// 1 and 2 are no choice: the arrows step over them and typing them is not taken.
class SerialDigitsSpin : public QSpinBox
{
public:
    SerialDigitsSpin()
    {
        // Together with the special value text, 0 is shown as "any" instead of a number.
        setRange(0, 6);
        setSpecialValueText(QStringLiteral("any"));
        setToolTip(QStringLiteral("3 to 6 digits, or \"any\" for numbers of any width"));
    }

    void stepBy(int steps) override
    {
        // Stepping treats 1 and 2 as absent. From "any", one step up gives 1, which the first
        // branch turns into 3. One step down from 3 gives 2, which becomes 0. A jump of 3 up from
        // "any" gives 2 + 3 = 5, with 3 counted as the first choice. The clamp keeps the result
        // within 0 to 6.
        int next = value() + steps;
        if (next > 0 && next < 3)
            next = steps > 0 ? 3 : 0;
        else if (value() == 0 && steps > 0)
            next = 2 + steps;
        setValue(std::clamp(next, minimum(), maximum()));
    }

protected:
    QValidator::State validate(QString &text, int &pos) const override
    {
        // The base check runs first, so out-of-range text keeps its own state. A typed 1 or 2 is
        // downgraded only from Acceptable to Intermediate, so it is never accepted as a value.
        // "any" does not parse as a number and keeps the base state.
        const QValidator::State state = QSpinBox::validate(text, pos);
        bool number = false;
        const int typed = text.trimmed().toInt(&number);
        return state == QValidator::Acceptable && number && typed > 0 && typed < 3 ? QValidator::Intermediate : state;
    }

    void fixup(QString &text) const override
    {
        bool number = false;
        const int typed = text.trimmed().toInt(&number);
        // A leftover 1 or 2 is replaced with 3, the smallest real choice; any other text gets the
        // spin box's usual fixup.
        if (number && typed > 0 && typed < 3)
            text = QString::number(3);
        else
            QSpinBox::fixup(text);
    }
};

// The widgets are packed to the left, and the trailing stretch takes any spare width.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QHBoxLayout;
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

}  // namespace

QWidget *TFrame1::build_database_page()
{
    GroupBox1 = fields_group("GroupBox1", "Displayed Fields for Edit Gage Data", cxGageFieldsGrid1DBTableView1,
                             "cxGageFieldsGrid1DBTableView1", AddGageFieldButton, "AddGageFieldButton",
                             DeleteGageFieldButton, "DeleteGageFieldButton");

    AdvGroupBox5 = group("AdvGroupBox5", "Database Type");
    AccessRadio = radio("AccessRadio", "Access");
    ODBCRadio = radio("ODBCRadio", "ODBC");
    // Both radios end up in the same group box, so they are mutually exclusive; Access is the
    // starting choice.
    AccessRadio->setChecked(true);
    // The layout is not kept in a variable. It is reached again through the group box's layout(),
    // which it became by being given the box as parent.
    new QHBoxLayout(AdvGroupBox5);
    AdvGroupBox5->layout()->addWidget(AccessRadio);
    AdvGroupBox5->layout()->addWidget(ODBCRadio);
    AdvGroupBox6 = file_group("AdvGroupBox6", "Access Database File", AccessDatabaseFile, "AccessDatabaseFile",
                              AeroSpeedButton1, "AeroSpeedButton1");
    AdvGroupBox7 = file_group("AdvGroupBox7", "DSN File", DSNFile, "DSNFile", AeroSpeedButton2, "AeroSpeedButton2");
    Label33 = label("Label33", "Driver:");
    Label22 = label("Label22", "");
    // Driver text can be long; with word wrap and a 100 px minimum width, it wraps within the
    // connection column instead of widening the page.
    Label22->setWordWrap(true);
    Label22->setMinimumWidth(100);

    GroupBox2 = group("GroupBox2", "Serial Number");
    Label24 = label("Label24", "Prefix:");
    Prefix = edit("Prefix");
    Label25 = label("Label25", "#Digits");
    // Serial digits use the spin that allows "any", while the suffix below uses a plain 2 to 6
    // range with no "any".
    SNDigitsSpin = named(new SerialDigitsSpin, "SNDigitsSpin");
    auto *serial = new QFormLayout(GroupBox2);
    serial->addRow(Label24, Prefix);
    serial->addRow(Label25, SNDigitsSpin);

    AdvGroupBox9 = group("AdvGroupBox9", "Serial Number Suffix");
    Label34 = label("Label34", "#Digits");
    SuffixDigitsSpin = spin("SuffixDigitsSpin", 2, 6);
    IncrementWhenCopy = check("IncrementWhenCopy", "Increment When Copy");
    auto *suffix = new QFormLayout(AdvGroupBox9);
    suffix->addRow(Label34, SuffixDigitsSpin);
    // A row with a single widget spans both columns of the form.
    suffix->addRow(IncrementWhenCopy);

    SettingsDatabaseSaveButton = save_button("SettingsDatabaseSaveButton");

    auto *connection = new QVBoxLayout;
    connection->addWidget(AdvGroupBox5);
    connection->addWidget(AdvGroupBox6);
    connection->addWidget(AdvGroupBox7);
    connection->addLayout(row({Label33, Label22}));
    auto *numbers = new QVBoxLayout;
    numbers->addWidget(GroupBox2);
    numbers->addWidget(AdvGroupBox9);
    // The connection settings get three parts of the lower width and the serial number groups two.
    return fields_page(GroupBox1, connection, 3, numbers, 2, SettingsDatabaseSaveButton);
}

QWidget *TFrame1::build_calibration_page()
{
    AdvGroupBox10 = fields_group("AdvGroupBox10", "Displayed Fields for Edit Calibration data",
                                 cxCalibrationFieldsDBTableView1, "cxCalibrationFieldsDBTableView1",
                                 AddCalibrationFieldButton, "AddCalibrationFieldButton", DeleteCalibrationFieldButton,
                                 "DeleteCalibrationFieldButton");

    AdvGroupBox11 = group("AdvGroupBox11", "Display as Overdue Before");
    OneDayBeforeRadio = radio("OneDayBeforeRadio", "1 Day");
    oneWeekBeforeRadio = radio("oneWeekBeforeRadio", "1 Week");
    OneMonthBeforeRadio = radio("OneMonthBeforeRadio", "1 Month");
    auto *horizon = new QHBoxLayout(AdvGroupBox11);
    for (QRadioButton *choice : {OneDayBeforeRadio, oneWeekBeforeRadio, OneMonthBeforeRadio})
        horizon->addWidget(choice);

    AdvGroupBox12 = group("AdvGroupBox12", "S/N Display");
    SNCombo = named(new QComboBox, "SNCombo");
    SN2Combo = named(new QComboBox, "SN2Combo");
    for (QComboBox *combo : {SNCombo, SN2Combo})
        combo->setMinimumWidth(120);
    auto *display = new QHBoxLayout(AdvGroupBox12);
    display->addWidget(label("Label26", "S/N="));
    display->addWidget(SNCombo);
    display->addWidget(label("Label27", "+"));
    display->addWidget(SN2Combo);
    display->addStretch(1);

    OverdueByUses = check("OverdueByUses", "Use Overdue by Number of Uses");

    AdvGroupBox2 = group("AdvGroupBox2", "Auto Send Email Overdue List:");
    SMTPEdit = edit("SMTPEdit");
    SMTPUserEdit = edit("SMTPUserEdit");
    SMTPPassEdit = edit("SMTPPassEdit");
    SMTPPassEdit->setEchoMode(QLineEdit::Password);   // never shown in clear
    AddressesEdit = edit("AddressesEdit");
    AddressesEdit->setPlaceholderText(QStringLiteral("Separated with ;"));
    AddressesEdit->setToolTip(QStringLiteral("Separated with ;"));
    PortEdit = edit("PortEdit");
    // The member is named PortLabel, but its component name is Label35, and that is the name the
    // permissions and interface texts find it by.
    PortLabel = label("Label35", "Port:");
    SendEmailButton = button("SendEmailButton", "Send Now");
    auto *mail = new QFormLayout(AdvGroupBox2);
    // These labels are not kept as members, but they still carry names, so the interface texts
    // reach them.
    mail->addRow(label("Label36", "SMTP Server:"), SMTPEdit);
    mail->addRow(label("Label37", "User:"), SMTPUserEdit);
    mail->addRow(label("Label38", "Password:"), SMTPPassEdit);
    mail->addRow(label("Label39", "To Addresses:"), AddressesEdit);
    mail->addRow(PortLabel, PortEdit);
    SendResultLabel = label("SendResultLabel", "");
    SendResultLabel->setWordWrap(true);
    SendResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mail->addRow(SendEmailButton, SendResultLabel);   // the result beside the button, wrapped to the group's width
    // The port row is built so its controls can be found by name, then hidden.
    PortLabel->hide();
    PortEdit->hide();

    CalibrationSaveButton = save_button("CalibrationSaveButton");

    // One column, so the page fits the window's default width in every language: the groups one under the
    // other, the check box beside the save button.
    AdvGroupBox10->findChild<GridView *>()->setMinimumHeight(110);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(AdvGroupBox10, 1);
    // The groups are stacked in the order given: the overdue horizon, then the S/N display, then
    // the e-mail group.
    for (QGroupBox *box : {AdvGroupBox11, AdvGroupBox12, AdvGroupBox2})
        layout->addWidget(box);
    auto *last = new QHBoxLayout;
    last->addWidget(OverdueByUses);
    last->addStretch(1);
    last->addWidget(CalibrationSaveButton);
    layout->addLayout(last);
    return page;
}

QWidget *TFrame1::build_tables_page()
{
    auto *page = new QWidget;
    CleanDatabaseButton = button("CleanDatabaseButton", "Clean Database");

    AdvGroupBox20 = group("AdvGroupBox20", "Table");
    GageDataTableRadio = radio("GageDataTableRadio", "Gage Data Table");
    CalibrationDataTableRadio = radio("CalibrationDataTableRadio", "Calibration Data Table");
    // Gage data is the starting table.
    GageDataTableRadio->setChecked(true);
    auto *tables = new QVBoxLayout(AdvGroupBox20);
    tables->addWidget(GageDataTableRadio);
    tables->addWidget(CalibrationDataTableRadio);

    Label28 = label("Label28", "Field Name:");
    GageDataFieldName = edit("GageDataFieldName");

    AdvGroupBox21 = group("AdvGroupBox21", "Add Field");
    AddDatabaseFieldButton = button("AddDatabaseFieldButton", "Add Field");
    IntegerFieldRadio = radio("IntegerFieldRadio", "Integer");
    TextFieldRadio = radio("TextFieldRadio", "Text(50)");
    TextField255Radio = radio("TextField255Radio", "Text(255)");
    MemoFieldRadio = radio("MemoFieldRadio", "Memo");
    DateFieldRadio = radio("DateFieldRadio", "Date");
    DecimalFieldRadio = radio("DecimalFieldRadio", "Decimal");
    BooleanFieldRadio = radio("BooleanFieldRadio", "Boolean");
    // Text(50) is the starting field type.
    TextFieldRadio->setChecked(true);
    auto *types = new QGridLayout(AdvGroupBox21);
    types->addWidget(AddDatabaseFieldButton, 0, 0);
    QRadioButton *const order[] = {IntegerFieldRadio, TextFieldRadio, TextField255Radio, MemoFieldRadio,
                                   DateFieldRadio, DecimalFieldRadio, BooleanFieldRadio};
    // Four types go on each row below the Add Field button. Integer, Text(50), Text(255) and Memo
    // fill row 1, and Date, Decimal and Boolean fill columns 0 to 2 of row 2.
    for (int i = 0; i < 7; ++i)
        types->addWidget(order[i], 1 + i / 4, i % 4);

    DeleteDatabaseFieldButton = button("DeleteDatabaseFieldButton", "Delete Field");

    AdvGroupBox19 = group("AdvGroupBox19", "Add or Delete Fields");
    auto *fields = new QVBoxLayout(AdvGroupBox19);
    fields->addWidget(label("Label40", "Restart program for changes to show"));
    fields->addWidget(AdvGroupBox20);
    fields->addLayout(row({Label28, GageDataFieldName}));
    fields->addWidget(AdvGroupBox21);
    fields->addWidget(DeleteDatabaseFieldButton, 0, Qt::AlignLeft);

    auto *layout = new QVBoxLayout(page);
    // The clean-database button shares a row with its caption label, and the stretch from row
    // keeps both at the left.
    layout->addLayout(row({label("Label41", "Remove dead links"), CleanDatabaseButton}));
    layout->addWidget(AdvGroupBox19);
    layout->addStretch(1);
    return page;
}
