#pragma once

// The one script engine with the engine's own built-ins: compiles the default calibration script after the login,
// compiles and runs the scripts that follow a calibration, and is freed when the main window closes. It sets the
// hooks of ScriptAfterCalibration and the start-up hooks compile_default_script and free_script_engine; the host
// library, which adds the application's routines, takes these hooks over when it is installed after this.
void install_builtin_script_engine();
