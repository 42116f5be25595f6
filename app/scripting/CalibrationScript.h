#pragma once

// The script host: the one BASIC engine of the program and the built-ins through which scripts reach the gage
// application (the current gage record, SQL on the main connection, values kept between runs, printed lines, the
// main window, reports, the scanned code, files). It offers the application four operations — create the engine,
// compile a text, run the compiled program, free the engine — and the life cycle around them: the default
// calibration script (calscript.bas in the user data folder) compiled after the login, a gage's own script or the
// default one run after each calibration, the engine freed when the main window closes.
//
// Built-ins are plain routines (the engine's TFuncList holds no context), so the host's state is process-wide.

#include "script/dbasic.h"

#include <QString>
#include <QDateTime>
#include <QStringList>

#include <array>

class Dataset;

namespace CalibrationScript {

inline TDBasic *ScriptEngine = nullptr;       // from the login to the closing of the main window
inline TFuncList *ScriptFunctions = nullptr;  // the 32 host built-ins, handed to every compile
inline std::array<QString, 11> ScriptGlobalStrings;   // getglobal$/setglobal$, indices 1 to 10 (0 unused)
inline std::array<double, 11> ScriptGlobalNumbers{};  // getglobalnum/setglobalnum, indices 1 to 10 (0 unused)
inline Dataset *ScriptQuery = nullptr;        // the scripts' own query, from the first dosql or select
inline QStringList *PrintBuffer = nullptr;    // PRINT and CLS of every run, from the first compile_script on

// Milliseconds a run goes on before its Stop window appears (tests lower it).
inline int StopWindowDelayMs = 400;

// ---- the four operations ---------------------------------------------------------------------------------------
// A new engine (errors shown, no host object, no progress event of its own) with the host's built-ins.
void create_script_engine();
// The 32 host built-ins in their fixed order.
void register_script_functions();
// Compiles `text` (lines split at CR, LF or CR LF). Answers the engine's result unchanged: 0, minus the line of the
// error, -1 for a block left open (also when refused because a script is running). Creates PrintBuffer.
int compile_script(const QString &text);
// Runs the program of the last successful compile, PRINT going to PrintBuffer. A run already in progress refuses
// it. While it runs, a Stop window lets the user end it; what it wrote so far stays.
void run_script();
// Frees the engine, its function list, the query and PrintBuffer. Called under a running script, it waits: the
// engine is freed when that run ends.
void free_script_engine();
// True while a script runs.
bool script_running();

// ---- the life cycle --------------------------------------------------------------------------------------------
// After the login: creates the engine, loads calscript.bas from the user data folder and compiles it. A compile error
// shows "Error in default calibration script" with "Line " and the line, and marks the script to be compiled again
// before the next calibration. The text is kept in ScriptAfterCalibration::default_script, where the calibration
// save finds it.
void compile_default_script();
// The settings page saved a new default script: writes calscript.bas (replacing it: never through a link, a pipe
// or a device) and compiles it; answers the compile result, or 1 when the file could not be written.
int save_default_script(const QString &text);

// Fills the calibration save's compile and run hooks (only those still empty) and installs the engine's message
// boxes. The main window's start and close hooks are filled by the window's side (app/ui/scripting/ScriptHostLink).
void install_calibration_script();

// ---- shared by the built-ins -----------------------------------------------------------------------------------
// Day numbers: whole days since 30 December 1899, the time of day as the fraction.
double day_number(const QDateTime &when);
QDateTime date_of_day_number(double day);
// `name` in the user data folder when it has no folder part, else as given.
QString in_user_data_folder(const QString &name);
// The text of a script file: UTF-8, or one character per byte for older files in an 8-bit code page.
QString script_file_text(const QByteArray &bytes);
// Reads a script file (calscript.bas, the scan scripts) into `text` by script_file_text. A file that is not a regular
// file of a sane size (a named pipe, a device, more than 4 MB) or that this user may not read gives false and why,
// at once, without waiting on it.
bool read_script_file(const QString &path, QString *text, QString *error);

}  // namespace CalibrationScript
