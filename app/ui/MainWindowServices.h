#pragma once

#include "app/data/SettingsFile.h"

#include <QMainWindow>
#include <QString>

class GridView;
class QStackedWidget;
class RibbonBar;
class TFrame1;

// What the pages, frames and commands of the main window see of it: its components, the settings in effect and the
// few services they call (navigation, refreshing a grid, the status bar and its gage count, help, unsaved Edit Gage
// changes). TMainForm implements it and hands itself to each page as this, so a page never includes MainUnit.h: the
// main window sits on top of its pages, and a page builds (and can be tested) on any window that implements these.
class MainWindowServices : public QMainWindow
{
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;
    ~MainWindowServices() override = default;

    // --- navigation and refresh (page numbers are TMainPage)
    virtual void go_to_page(int page) = 0;
    virtual void refresh_grid(int page, bool reopen) = 0;
    // Panel numbers count from 1; the bar is repainted at once.
    virtual void set_status_text(int panel, const QString &text) = 0;
    virtual void show_gage_count() = 0;
    virtual void show_help() = 0;
    // Unsaved Edit Gage changes before the gage changes under them: saved, or dropped when the user says No.
    virtual void save_or_discard_gage_edits(const QString &title, const QString &body) = 0;

    // The settings in effect: read at start, then kept by the settings frame's controls as they change (the file
    // only at a save). The operations read them here.
    TarnwickSettings Settings;

    // --- components
    RibbonBar *AdvToolBarPager1 = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    TFrame1 *Frame11 = nullptr;   // the settings frame shown by the File button
    GridView *cxOverdueGridDBTableView1 = nullptr;
    GridView *cxFindGageGridDBTableView1 = nullptr;
    QWidget *cxDBVerticalGrid1 = nullptr;   // the Edit Gage editor
    GridView *cxCalibrationHistoryGridDBTableView1 = nullptr;
    GridView *cxCheckinGridDBTableView1 = nullptr;
};

// The application's main window as its pages see it: set and cleared together with MainForm.
inline MainWindowServices *MainWindow = nullptr;
