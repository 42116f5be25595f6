// The scan scripts: a file of the user data folder named after the action (scancheckin.bas, scancheckout.bas,
// scancalibration.bas, scanedit.bas, scanfind.bas) replaces the built-in action. It is read again at every scan,
// compiled into the program's one script engine and, when it compiles, run; the script reads the code with scan$,
// because the edit box is emptied only after the scan.
#include "app/ui/ScanUnit.h"

#include "app/common/ProductCodes.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringDecoder>

namespace {

// Script files are written as UTF-8; older ones in an 8-bit code page read one character per byte.
QString script_text(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// The one engine of the program compiles and runs through the hooks its owner set (the engine with its own
// built-ins, or the host library with the application's): the scan script takes the engine's program like any
// other script.
int compile_scan_script(const QString &text)
{
    return ScriptAfterCalibration::compile_script ? ScriptAfterCalibration::compile_script(text) : -1;
}

void run_compiled_script()
{
    if (ScriptAfterCalibration::run_script)
        ScriptAfterCalibration::run_script();
}

}  // namespace

bool TScanForm::run_scan_script(int mode)
{
    const QString name = scan_script_name(mode);
    if (name.isEmpty())
        return false;
    const QString path = Connection::findFileWithoutCase(ProductCodes::UserDataPath + name);
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Label2->setText(QStringLiteral("Could not read script \n") + path);
        return true;   // it is there: the built-in action must not run in its place
    }
    ScriptMemo->setPlainText(script_text(file.readAll()));
    // The engine no longer holds the default calibration program: the next calibration compiles it again.
    TarnwickTypes::recompile_default_script = true;
    if (compile_scan_script(ScriptMemo->toPlainText()) == 0)
        run_compiled_script();
    else
        Label2->setText(QStringLiteral("Could not compile script \n") + path);
    return true;
}
