/*
 * Keeps one engine, made by the first compile, and one PRINT buffer every run appends to;
 * installing fills only empty hooks with compile, run, default compile and free.
 */
#include "app/ui/BuiltinScriptEngine.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/data/ScriptAfterCalibration.h"
#include "app/ui/StartupHooks.h"
#include "script/dbasic.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

namespace {

std::unique_ptr<TDBasic> engine;
QStringList print_buffer;   // PRINT output of every run, kept until a script clears it

int compile(const QString &source)
{
    if (!engine)
        engine = std::make_unique<TDBasic>();
    // CR LF is tried first so it counts as one line break, not a break plus an empty line.
    return engine->Compile(source.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))), nullptr);
}

void run()
{
    // Before any compile there is no engine, so nothing runs.
    if (engine)
        engine->Execute(&print_buffer);
}

void compile_default()
{
    QFile file(ProductCodes::UserDataPath + QStringLiteral("calscript.bas"));
    // No readable calscript.bas: default_script keeps its value and nothing compiles.
    if (!file.open(QIODevice::ReadOnly))
        return;
    ScriptAfterCalibration::default_script = QString::fromUtf8(file.readAll());
    if (ScriptAfterCalibration::default_script.isEmpty())
        return;
    const int result = compile(ScriptAfterCalibration::default_script);
    if (result != 0)
        message_box(QStringLiteral("Error in default calibration script"),
                    QStringLiteral("Line ") + QString::number(-result), mkInformation);
}

}  // namespace

void install_builtin_script_engine()
{
    // Hooks set already (a host library, a test) are theirs to keep.
    if (!ScriptAfterCalibration::compile_script)
        ScriptAfterCalibration::compile_script = compile;
    if (!ScriptAfterCalibration::run_script)
        ScriptAfterCalibration::run_script = run;
    if (!startup_hooks::compile_default_script)
        startup_hooks::compile_default_script = compile_default;
    if (!startup_hooks::free_script_engine)
        startup_hooks::free_script_engine = [] {
            // The next compile after this builds a fresh engine; the PRINT output is gone.
            engine.reset();
            print_buffer.clear();
        };
}
