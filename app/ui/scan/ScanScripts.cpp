// The scan scripts: a file of the user data folder named after the action (scancheckin.bas, scancheckout.bas,
// scancalibration.bas, scanedit.bas, scanfind.bas) replaces the built-in action. It is read again at every scan,
// compiled into the program's one script engine and, when it compiles, run; the script reads the code with scan$,
// because the edit box is emptied only after the scan.
#include "app/ui/scan/ScanUnit.h"

#include "app/common/ProductCodes.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/CalibrationScript.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/ui/PendingEdits.h"
#include "platform/db/Connection.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

bool TScanForm::run_scan_script(int mode)
{
    const QString name = scan_script_name(mode);
    if (name.isEmpty())
        return false;
    const QString path = Connection::findFileWithoutCase(ProductCodes::UserDataPath + name);
    if (!QFileInfo::exists(path))
        return false;
    QString text;
    QString why;
    if (!CalibrationScript::read_script_file(path, &text, &why)) {
        Label2->setText(QStringLiteral("Could not read script \n") + path + QStringLiteral("\n") + why);
        return true;   // it is there: the built-in action must not run in its place
    }
    // A script may move to any gage and stores what was typed before it runs: the typed Edit Gage rows are asked
    // about first, as a scan that moves their gage asks, never stored without the question.
    if (!pending_edits::store_edits(pending_edits::GageRows::Ask))
        return true;
    ScriptMemo->setPlainText(text);
    // The engine no longer holds the default calibration program: the next calibration compiles it again.
    TarnwickTypes::recompile_default_script = true;
    // The one engine of the program takes the scan script's program in place of the one it held.
    if (CalibrationScript::compile_script(ScriptMemo->toPlainText()) == 0)
        CalibrationScript::run_script();
    else
        Label2->setText(QStringLiteral("Could not compile script \n") + path);
    return true;
}

void TScanForm::install_scanned_code()
{
    script_hooks::scanned_code = [this] { return Edit1->text(); };
}

void TScanForm::remove_scanned_code()
{
    script_hooks::scanned_code = {};
}
