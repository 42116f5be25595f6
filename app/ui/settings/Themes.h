#pragma once

#include <QColor>

class MainWindowServices;

// The three colour themes (TTheme, the settings key Style): thBlue 0, thSilver 1, thBlack 2.
enum TTheme { thBlue = 0, thSilver = 1, thBlack = 2 };

// Applies a theme to the ribbon, the four grid views, the status bar, the record editors (the Edit Gage editor and
// the calibration inspector: their caption column), the page panels and the settings frame; selects it in the
// settings frame's ThemeCombobox. Outside 0 to 2 nothing changes. The grids' filter row keeps its own colour in
// every theme.
void apply_theme(MainWindowServices &form, int theme);
// True when `theme` is the one the ribbon shows now.
bool theme_matches(const MainWindowServices &form, int theme);
// The colour of the page panels and the settings frame in a theme; black text stays readable on it.
QColor panel_color(int theme);
