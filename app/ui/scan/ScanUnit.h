#pragma once

// app/ui/scan: the barcode scan window, its actions and its script. Uses the top of app/ui and the shared folders;
// the check-out commands only through the hooks of app/ui/PageLinks.h.

// The barcode scan window. A hand-held scanner types a gage's serial number followed by Enter; the window looks the
// number up and does the chosen action at once (find, check in, check out, edit, calibrate), or runs the scan script
// of that action when the user data folder holds one. It is not modal and stays on top, so the main window stays
// usable and the window acts on whatever page the main window shows at the moment of the scan.
//
// The window itself (controls, keys, Enter/Clear/Exit) is ScanUnit.cpp; the built-in actions are ScanActions.cpp;
// the scan scripts are ScanScripts.cpp.

#include <QDialog>
#include <QString>

#include <functional>

class Dataset;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The action of a scan: the number do_scan is given. 3 and 4 are not used.
enum TScanMode { smCheckIn = 0, smCheckOut = 1, smCalibrate = 2, smEdit = 5, smFind = 6 };

class TScanForm : public QDialog
{
    Q_OBJECT
public:
    explicit TScanForm(QWidget *parent = nullptr);
    ~TScanForm() override;

    // --- scanning
    // Does mode `x` on the code in Edit1: its scan script when the file exists, else the built-in action. Errors of
    // the data layer pass to the caller (BitBtn3Click shows them).
    void do_scan(int x);
    // The mode of the checked radio button (Find, Check-In, Check-Out, Edit, Calibrate tested in that order); 0 when
    // none is checked.
    int scan_mode() const;
    // True when a gage whose serial number equals `code` (bound, without regard to case) meets `condition`, a
    // condition text of the program's own (never typed by anybody). Raises DbError.
    bool gage_exists_where(const QString &code, const QString &condition);
    // "scancheckin.bas" and so on; empty for a value that is no mode.
    static QString scan_script_name(int mode);

    // Shows the window (not modal), in front and active; the Scan button and Ctrl+F of the main window call it.
    void show_scan();

    // --- handlers
    void BitBtn3Click();   // "Enter"
    void BitBtn1Click();   // "&Clear"
    void BitBtn2Click();   // "E&xit"

    // The system's default beep after a built-in action that succeeded; tests replace it.
    std::function<void()> beep;

    // --- components
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QRadioButton *ScanFind = nullptr, *ScanCheckin = nullptr, *ScanCheckout = nullptr, *ScanEdit = nullptr,
                 *ScanCalibrate = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QPlainTextEdit *ScriptMemo = nullptr;   // hidden: receives the text of a scan script
    QLabel *Label2 = nullptr;               // the red result line

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void focus_edit();

    // ScanScripts.cpp: true when the mode's script file exists (it was compiled and, on success, run).
    bool run_scan_script(int mode);
    // The scripts' scan$ reads the edit box of this window while it exists.
    void install_scanned_code();
    void remove_scanned_code();

    // ScanActions.cpp: the built-in actions; each answers true when the gage was found and its steps done.
    bool run_builtin_action(int mode, const QString &code);
    bool scan_check_in(const QString &code);
    bool scan_check_out(const QString &code);
    bool scan_open_page(const QString &code, int page);   // Edit and Calibrate
    bool scan_find(const QString &code);
    bool locate_code(Dataset &dataset, const QString &code);
    bool locate_master(const QString &code);
    void switch_to_page(int page);
    bool not_found(const QString &code);
};

// Created once at start, after the main window; lives until the process ends.
inline TScanForm *ScanForm = nullptr;
