#pragma once

class MainWindowServices;

// Copies every interface text into the controls that show it (app/common/Translations.h names them): captions of
// buttons, labels, group boxes, check boxes, radio buttons, the settings list's items, menu items, the ribbon's tabs
// and File button, and the column headers of the settings frame's displayed-fields grids ("<grid name><field>").
// A control the window does not have is skipped.
void apply_translations(MainWindowServices &form);

// Fills the start's language hook: after the login the language list is filled, the chosen language loaded, and
// applied when the list shows another entry than "Default - English". A hook set already is left alone.
void install_languages();
