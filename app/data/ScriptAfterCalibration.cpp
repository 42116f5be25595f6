#include "app/data/ScriptAfterCalibration.h"

#include "app/data/TarnwickTypes.h"

namespace ScriptAfterCalibration {

namespace {

int compile(const QString &source)
{
    return compile_script ? compile_script(source) : -1;
}

void run()
{
    if (run_script)
        run_script();
}

}  // namespace

Ran run_after_calibration(const QString &calscriptmemo, const QString &calscript)
{
    for (const QString *own : {&calscriptmemo, &calscript}) {
        if (own->isEmpty())
            continue;
        TarnwickTypes::recompile_default_script = true;
        if (compile(*own) == 0)
            run();
        return Ran::GageScript;
    }
    if (default_script.isEmpty())
        return Ran::None;
    int result = 0;
    if (TarnwickTypes::recompile_default_script)
        result = compile(default_script);
    // A default script that did not compile is not in the engine: it is compiled again before the next run.
    if (result == 0) {
        run();
        TarnwickTypes::recompile_default_script = false;
    }
    return Ran::DefaultScript;
}

}  // namespace ScriptAfterCalibration
