// The scan window: its controls, the keys a scanner types wherever the focus is, and Enter, Clear and Exit.
#include "app/ui/scan/ScanUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/ui/Commands.h"
#include "app/ui/PendingEdits.h"
#include "platform/db/DbError.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A key that types text into the edit box: printable characters without Ctrl, Alt or Meta (those are commands,
// and Enter, Tab, Backspace and Escape type control characters, which keep their meaning for the control).
bool types_text(const QKeyEvent *key)
{
    if (key->text().isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : key->text())
        if (!c.isPrint())
            return false;
    return true;
}

}  // namespace

TScanForm::TScanForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanForm"));
    beep = [] { QApplication::beep(); };
    build();
    install_scanned_code();
}

TScanForm::~TScanForm()
{
    remove_scanned_code();
}

void TScanForm::build()
{
    setWindowTitle(QStringLiteral("Scan Barcode"));
    // A dialog border, always on top; Qt centres a dialog on its parent (the main window) when first shown.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(363, 135);
    setModal(false);

    Label1 = named(new QLabel(QStringLiteral("Barcode:"), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label1->setBuddy(Edit1);
    ScanFind = named(new QRadioButton(QStringLiteral("Find"), this), "ScanFind");
    ScanCheckin = named(new QRadioButton(QStringLiteral("Check-In"), this), "ScanCheckin");
    ScanCheckout = named(new QRadioButton(QStringLiteral("Check-Out"), this), "ScanCheckout");
    ScanEdit = named(new QRadioButton(QStringLiteral("Edit"), this), "ScanEdit");
    ScanCalibrate = named(new QRadioButton(QStringLiteral("Calibrate"), this), "ScanCalibrate");
    ScanFind->setChecked(true);
    BitBtn3 = named(new QPushButton(QStringLiteral("Enter"), this), "BitBtn3");
    BitBtn1 = named(new QPushButton(QStringLiteral("&Clear"), this), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("E&xit"), this), "BitBtn2");
    BitBtn3->setDefault(true);   // Enter presses it wherever the focus is, but on another button
    ScriptMemo = named(new QPlainTextEdit(this), "ScriptMemo");
    ScriptMemo->setVisible(false);
    Label2 = named(new QLabel(this), "Label2");
    Label2->setStyleSheet(QStringLiteral("color: red;"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextInteractionFlags(Qt::NoTextInteraction);

    // Left: the code, the result line and the buttons; right: the five actions.
    auto *left = new QVBoxLayout;
    auto *code = new QHBoxLayout;
    code->addWidget(Label1);
    code->addWidget(Edit1, 1);
    left->addLayout(code);
    left->addWidget(Label2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn3, BitBtn1, BitBtn2})
        buttons->addWidget(b);
    left->addLayout(buttons);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    for (QRadioButton *r : {ScanFind, ScanCheckin, ScanCheckout, ScanEdit, ScanCalibrate})
        right->addWidget(r);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    QWidget *order[] = {Edit1, ScanFind, ScanCheckin, ScanCheckout, ScanEdit, ScanCalibrate, BitBtn3, BitBtn1,
                        BitBtn2, ScriptMemo};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Key preview: every control but the edit box hands typed characters over to the edit box.
    for (QWidget *w : {static_cast<QWidget *>(ScanFind), static_cast<QWidget *>(ScanCheckin),
                       static_cast<QWidget *>(ScanCheckout), static_cast<QWidget *>(ScanEdit),
                       static_cast<QWidget *>(ScanCalibrate), static_cast<QWidget *>(BitBtn3),
                       static_cast<QWidget *>(BitBtn1), static_cast<QWidget *>(BitBtn2)})
        w->installEventFilter(this);

    commands::connect(BitBtn3, this, [this] { BitBtn3Click(); });
    commands::connect(BitBtn1, this, [this] { BitBtn1Click(); });
    commands::connect(BitBtn2, this, [this] { BitBtn2Click(); });
    Edit1->setFocus();
}

QString TScanForm::scan_script_name(int mode)
{
    switch (mode) {
    case smCheckIn:
        return QStringLiteral("scancheckin.bas");
    case smCheckOut:
        return QStringLiteral("scancheckout.bas");
    case smCalibrate:
        return QStringLiteral("scancalibration.bas");
    case smEdit:
        return QStringLiteral("scanedit.bas");
    case smFind:
        return QStringLiteral("scanfind.bas");
    default:
        return QString();
    }
}

int TScanForm::scan_mode() const
{
    const std::pair<QRadioButton *, int> buttons[] = {
        {ScanFind, smFind}, {ScanCheckin, smCheckIn}, {ScanCheckout, smCheckOut}, {ScanEdit, smEdit},
        {ScanCalibrate, smCalibrate}};
    for (const auto &[button, mode] : buttons)
        if (button->isChecked())
            return mode;
    return smCheckIn;
}

void TScanForm::do_scan(int x)
{
    const QString code = Edit1->text();   // as typed: no trimming
    if (run_scan_script(x))
        return;   // the script replaces the built-in action, and nothing beeps
    // Every built-in action loads the Calibration page again or leaves it: its typed work is settled first.
    if (!pending_edits::settle_calibration_editor())
        return;
    if (run_builtin_action(x, code) && beep)
        beep();
}

void TScanForm::show_scan()
{
    const bool shown = isVisible();
    show();
    if (shown)
        raise();   // already open behind another window
    activateWindow();
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers.

void TScanForm::BitBtn3Click()
{
    Label2->clear();
    // A failed post or query ends the scan with the data layer's message; the window is ready for the next code.
    // What was typed is stored first (the command table's step); the Edit Gage rows are asked about when the scan
    // moves their gage.
    try {
        do_scan(scan_mode());
    } catch (const DbError &error) {
        message_box(QStringLiteral("Database Error"), error.message(), mkInformation);
    }
    Edit1->clear();
    Edit1->setFocus();
}

void TScanForm::BitBtn1Click()
{
    Edit1->clear();
    Edit1->setFocus();
}

void TScanForm::BitBtn2Click()
{
    hide();
}

// ---------------------------------------------------------------------------------------------------------------
// Focus and keys.

void TScanForm::focus_edit()
{
    Edit1->setFocus();
    Edit1->end(false);   // the caret after the last character; the text stays
}

bool TScanForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        focus_edit();
    return QDialog::event(event);
}

void TScanForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focus_edit();
}

// The window has no Escape key of its own: Escape does not hide it (a dialog's default), "E&xit" does.
void TScanForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TScanForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched != Edit1) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (types_text(key)) {
            Edit1->setFocus();
            Edit1->setText(Edit1->text() + key->text());
            Edit1->end(false);
            return true;   // the character went to the edit box, not to the control
        }
    }
    return QDialog::eventFilter(watched, event);
}
