/*
 * Keeps one shared script engine with its host routine list, query and print buffer, and runs
 * calibration scripts on it. A gage record's own script, from the "calscriptmemo" field and then
 * "calscript", takes the place of the default script read from the user data folder. Because both
 * compile into the same engine, recompile_default_script records whether the engine still holds
 * the default program. Freeing the engine while a script runs is put off until the run returns in
 * run_script.
 */
#include "script/host/CalibrationScript.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/StartupHooks.h"
#include "platform/db/Dataset.h"
#include "script/host/HostFunctions.h"
#include "script/host/ScriptRunWatch.h"

#include <QFile>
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

void create_script_engine()
{
    install_script_ui();
    if (ScriptEngine)
        return;   // one engine per login; a second start keeps the first
    ScriptEngine = new TDBasic;
    register_script_functions();
}

void register_script_functions()
{
    delete ScriptFunctions;
    ScriptFunctions = new TFuncList;
    add_host_functions(*ScriptFunctions);
}

int compile_script(const QString &text)
{
    if (!ScriptEngine)
        create_script_engine();
    // "\r\n" is tried first so a CRLF makes one break, not two: "a\r\nb" gives ["a", "b"] and no
    // empty line between them.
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
    if (!PrintBuffer)
        PrintBuffer = new QStringList;
    if (ScriptEngine->Running()) {
        ScriptEngine->Execute(PrintBuffer);   // refused by the engine with its message; the running one goes on
        return;
    }
    {
        // The watch is scoped so that it ends before the deferred free below can delete the engine
        // it watches.
        ScriptRunWatch watch(ScriptEngine);
        ScriptEngine->Execute(PrintBuffer);
    }
    // A free asked for during this run, which only set free_after_run, is carried out here once
    // the engine has stopped.
    if (free_after_run && !ScriptEngine->Running())
        free_script_engine();
}

bool script_running()
{
    return ScriptEngine && ScriptEngine->Running();
}

void free_script_engine()
{
    // Deleting now would pull the engine out from under its own Execute, so only the flag is set.
    if (script_running()) {
        free_after_run = true;
        return;
    }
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

void compile_default_script()
{
    create_script_engine();
    DefaultScriptText.clear();
    QFile file(default_script_path());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    DefaultScriptText = QString::fromLatin1(file.readAll());
    if (DefaultScriptText.isEmpty())
        return;
    const int result = compile_script(DefaultScriptText);
    if (result == 0)
        return;
    // The engine holds no default program now: the next calibration must try the compile again.
    TarnwickTypes::recompile_default_script = true;
    message_box(QStringLiteral("Error in default calibration script"), QStringLiteral("Line ") + QString::number(-result),
                mkInformation);
}

int run_calibration_script()
{
    using TarnwickTypes::recompile_default_script;
    Dataset *gage = DataModule1 ? DataModule1->MasterDataSource.dataset() : nullptr;
    for (const QString &name : {QStringLiteral("calscriptmemo"), QStringLiteral("calscript")}) {
        const Field field = gage && gage->isActive() && !gage->isEmpty() ? gage->findField(name) : Field();
        if (!field.isValid() || field.asString().isEmpty())
            continue;
        const QString own = field.asString();
        // Set before compiling, so even a failed compile marks the default program as no longer in
        // the engine.
        recompile_default_script = true;
        const int result = compile_script(own);
        if (result == 0)
            run_script();
        // A gage with its own script never falls back to the default, whether or not its script
        // compiled.
        return result;
    }
    if (DefaultScriptText.isEmpty())
        return 0;
    // Without the flag the engine still holds the default program from the last compile, so it is
    // run as it is.
    const int result = recompile_default_script ? compile_script(DefaultScriptText) : 0;
    if (result == 0) {
        run_script();
        recompile_default_script = false;
    }
    return result;
}

int save_default_script(const QString &text)
{
    QFile file(default_script_path());
    // Written as Latin-1, the same encoding compile_default_script reads it back with.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toLatin1()) < 0)
        return 1;
    file.close();
    DefaultScriptText = text;
    const int result = compile_script(text);
    TarnwickTypes::recompile_default_script = result != 0;
    return result;
}

void install_calibration_script()
{
    install_script_ui();
    // A hook already set is kept; only empty ones are filled.
    if (!startup_hooks::compile_default_script)
        startup_hooks::compile_default_script = [] { compile_default_script(); };
    if (!startup_hooks::free_script_engine)
        startup_hooks::free_script_engine = [] { free_script_engine(); };
}

}  // namespace CalibrationScript
