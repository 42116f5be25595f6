/*
 * Drives the process-wide BASIC engine held in the header's globals. create_script_engine makes it
 * and its host function list, compile_script and run_script use it, and free_script_engine deletes
 * it together with the query and print buffer. compile_script creates a missing engine itself, so
 * it may come before create_script_engine. free_after_run carries a free asked for during a run to
 * that run's end. compile_default_script and save_default_script keep
 * ScriptAfterCalibration::default_script and the recompile flag in step with calscript.bas.
 */
#include "app/scripting/CalibrationScript.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/data/TarnwickTypes.h"
#include "app/scripting/HostFunctions.h"
#include "app/scripting/ScriptHostHooks.h"
#include "app/scripting/ScriptRunWatch.h"
#include "platform/db/Dataset.h"
#include "platform/ini/ReadFile.h"
#include "platform/ini/ReplaceFile.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QRegularExpression>

namespace CalibrationScript {

namespace {

// Set when free_script_engine was asked for under a running script: the run's end frees the engine.
bool free_after_run = false;

QString default_script_path()
{
    return ProductCodes::UserDataPath + QStringLiteral("calscript.bas");
}

}  // namespace

QString script_file_text(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Any invalid UTF-8 sequence sends the whole file to Latin-1, one character per byte, so
    // nothing becomes a replacement mark.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

void create_script_engine()
{
    // Installed before the early return, so every call sets the message boxes even when the engine
    // already exists.
    install_script_ui();
    if (ScriptEngine)
        return;   // one engine per login; a second start keeps the first
    ScriptEngine = new TDBasic;
    register_script_functions();
}

void register_script_functions()
{
    // Any earlier list is deleted first, so a second registration replaces it rather than leaving
    // a second copy.
    delete ScriptFunctions;
    ScriptFunctions = new TFuncList;
    add_host_functions(*ScriptFunctions);
}

int compile_script(const QString &text)
{
    if (!ScriptEngine)
        create_script_engine();
    // CR LF is tried before a lone CR, so "a\r\nb" splits into two lines, not three with an empty
    // one.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const int result = ScriptEngine->Compile(lines, ScriptFunctions);
    if (!PrintBuffer)
        PrintBuffer = new QStringList;
    return result;
}

void run_script()
{
    if (!ScriptEngine)
        return;
    // The hook is asked only when no run is in progress; a false answer cancels the run without a
    // message.
    if (!ScriptEngine->Running() && script_hooks::before_run && !script_hooks::before_run())
        return;
    if (!PrintBuffer)
        PrintBuffer = new QStringList;
    if (ScriptEngine->Running()) {
        ScriptEngine->Execute(PrintBuffer);   // refused by the engine with its message; the running one goes on
        return;
    }
    {
        // The watch ends when the block closes, before the deferred free below can delete the
        // engine it watches.
        ScriptRunWatch watch(ScriptEngine);
        ScriptEngine->Execute(PrintBuffer);
    }
    // A free_script_engine call made during the run was deferred; it happens now.
    if (free_after_run && !ScriptEngine->Running())
        free_script_engine();
}

bool script_running()
{
    return ScriptEngine && ScriptEngine->Running();
}

void free_script_engine()
{
    if (script_running()) {
        free_after_run = true;
        return;
    }
    // Every pointer is left null, so create_script_engine and compile_script rebuild from nothing.
    free_after_run = false;
    delete ScriptEngine;
    ScriptEngine = nullptr;
    delete ScriptFunctions;
    ScriptFunctions = nullptr;
    delete ScriptQuery;
    ScriptQuery = nullptr;
    delete PrintBuffer;
    PrintBuffer = nullptr;
}

bool read_script_file(const QString &path, QString *text, QString *error)
{
    QByteArray bytes;
    if (!readfile::read(path, &bytes, error))
        return false;
    *text = script_file_text(bytes);
    return true;
}

void compile_default_script()
{
    create_script_engine();
    // Cleared first, so a missing, unreadable or empty file leaves no default script behind.
    ScriptAfterCalibration::default_script.clear();
    const QString path = default_script_path();
    if (!QFileInfo::exists(path))
        return;
    QString why;
    if (!read_script_file(path, &ScriptAfterCalibration::default_script, &why)) {
        message_box(QStringLiteral("Calibration Script Not Readable"),
                    QStringLiteral("%1 exists but cannot be read (%2).\r\nNo script runs after a calibration.")
                        .arg(path, why),
                    mkInformation);
        return;
    }
    if (ScriptAfterCalibration::default_script.isEmpty())
        return;
    const int result = compile_script(ScriptAfterCalibration::default_script);
    if (result == 0)
        return;
    // The engine holds no default program now: the next calibration must try the compile again.
    TarnwickTypes::recompile_default_script = true;
    message_box(QStringLiteral("Error in default calibration script"), QStringLiteral("Line ") + QString::number(-result),
                mkInformation);
}

int save_default_script(const QString &text)
{
    // A failed write returns 1 and leaves the kept text and the compiled program as they were.
    if (!replace_file(default_script_path(), text.toUtf8(), false, nullptr))
        return 1;
    ScriptAfterCalibration::default_script = text;
    const int result = compile_script(text);
    TarnwickTypes::recompile_default_script = result != 0;
    return result;
}

void install_calibration_script()
{
    install_script_ui();
    // Only empty hooks are filled, so hooks set before this call stay.
    if (!ScriptAfterCalibration::compile_script)
        ScriptAfterCalibration::compile_script = compile_script;
    if (!ScriptAfterCalibration::run_script)
        ScriptAfterCalibration::run_script = run_script;
}

}  // namespace CalibrationScript
