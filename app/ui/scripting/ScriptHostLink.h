#pragma once

// app/ui/scripting: shared - what the window lends the scripts. Uses the top of app/ui and the other shared
// folders, never a page.

// Connects the script host to the main window (pages, refreshes, grid rows) and fills the start and close hooks
// with the script engine's life cycle. Called once at start, before the main window is created.
void install_script_host();
