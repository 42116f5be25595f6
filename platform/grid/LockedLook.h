#pragma once

class QWidget;

// What the user may not change looks it: the window's colour behind its text instead of the editing white. One look
// for every place: a locked editor row, a grid whose cells the user may not edit (its viewport). Unlocked, the
// widget takes its parent's colours again.
void show_locked(QWidget *widget, bool locked);
