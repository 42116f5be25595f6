#pragma once

// The host's built-ins as the engine sees them: one key per routine, in the fixed order scripts and the
// documentation rely on, and the engine's message boxes routed through the program's message seam.

#include "script/dbasic3.h"

#include <QStringList>

namespace CalibrationScript {

// Appends the 32 host keys with their routines.
void add_host_functions(TFuncList &list);
// The keys alone, in registration order.
QStringList host_function_keys();

// The engine's message box, input box and clipboard go through the program's seam and the system clipboard.
void install_script_ui();

}  // namespace CalibrationScript
