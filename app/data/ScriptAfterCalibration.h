#pragma once

#include <QString>

#include <functional>

// What runs after a calibration is stored: the gage's own script (`calscriptmemo`, else `calscript`) or the default
// calibration script. The choice lives here; compiling and running go through two hooks that the unit owning the
// script engine sets (the engine with its built-ins today, the host library with the application's routines once
// it takes over), so this rule never changes with the engine behind it.
namespace ScriptAfterCalibration {

// Compiles a script text into the one engine: 0 on success (the program is loaded), else the compiler's result
// (the engine has shown its own message). Unset: nothing can be compiled.
inline std::function<int(const QString &source)> compile_script;
// Runs the program of the last successful compile.
inline std::function<void()> run_script;
// The default calibration script's text: calscript.bas as loaded at start or saved, and from then on the settings
// page's script memo as it stands (the memo keeps it up to date).
inline QString default_script;

// Which script ran: none, the gage's own, the default one.
enum class Ran { None, GageScript, DefaultScript };

// The rule, first match wins: a non-empty `calscriptmemo`, else a non-empty `calscript`, is compiled and on 0 run,
// and `recompile_default_script` is set (the engine no longer holds the default program); else a non-empty
// default script is run, compiled again first only when `recompile_default_script` is set, which is cleared once
// the default script is in the engine (a default script that does not compile stays marked).
// Errors raised by a run pass to the caller.
Ran run_after_calibration(const QString &calscriptmemo, const QString &calscript);

}  // namespace ScriptAfterCalibration
