#pragma once

class MainWindowServices;

// The three colour themes (TTheme, the settings key Style): thBlue 0, thSilver 1, thBlack 2.
enum TTheme { thBlue = 0, thSilver = 1, thBlack = 2 };

// Applies a theme to the ribbon, the four grid views, the status bar, the Edit Gage editor, the calibration
// inspector and the settings frame; selects it in the settings frame's ThemeCombobox. Outside 0 to 2 nothing
// changes. The grids' filter row keeps its own colour in every theme.
//
// Widgets that draw their own theme (the Edit Gage editor, the inspector, the settings frame) receive it as the
// property "Theme" (an int), which a Q_PROPERTY of that name picks up.
void apply_theme(MainWindowServices &form, int theme);
// True when `theme` is the one the ribbon shows now.
bool theme_matches(const MainWindowServices &form, int theme);
