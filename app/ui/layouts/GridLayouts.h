#pragma once

#include "platform/ini/IniFile.h"

#include <QString>

#include <array>
#include <functional>

class GridView;

// Where each user's grids, window size and splitter bars are kept: four layout files in the user data folder,
// `TarnwickGrid1` … `TarnwickGrid4` followed by the login name and ".ini". A login name may hold any character, so
// every character outside [A-Za-z0-9._-] is percent-encoded: no name can reach outside the folder. An encoding too
// long for a file name is shortened to its first 183 characters or so, "~" and 16 hexadecimal digits of the SHA-256
// of the whole name, the same at every start.

// The login name as it appears in a layout file name.
QString layout_user_part(const QString &userName);
// UserDataPath + "TarnwickGrid<number>" + encoded user name + ".ini"; number 1 to 4.
QString layout_file_path(int number, const QString &userName);

// The four grid views in file order: Find Gage (1), Overdue (2), Calibration History (3), Check-In (4). Each view is
// stored under its component name; the filter goes with it for files 1, 2 and 4 only.
//
// A view is bound once its rows are read and its columns set up (a view's columns follow its data, which the start
// may read later, or fail to read). Only a bound view takes its design layout and the user's layout; a view not
// bound yet gets both when its owner says it is (viewBound), and meanwhile its file is left as it is.
class GridLayouts
{
public:
    static constexpr int FileCount = 4;
    static bool storesFilter(int number) { return number != 3; }

    // Without `isBound`, a view is bound when it has columns.
    explicit GridLayouts(const std::array<GridView *, FileCount> &views,
                         std::function<bool(const GridView *)> isBound = {});

    // Reads the user's files into the bound views, creating and deleting no column; the views not bound yet get
    // them in viewBound. A user without a file for a view gets the view as it was designed, not the layout the
    // previous user left on the screen.
    void restore(const QString &userName);
    // The view is bound and its columns set up: the first time, its design is taken; then the layout of the user
    // logged in last is applied, unless the view has it already.
    void viewBound(GridView *view);
    // The view's rows were read again: a view set up before whose columns are back (after a failed read) gets the
    // layout still to be applied.
    void viewReset(GridView *view);
    // Writes each view to its file anew (whatever the file held before is gone), in file order. A view not bound,
    // or not given the user's layout yet, leaves its file as it is: it shows no layout of the user's. False when a
    // file could not be written (`error` tells the first reason); the other files are still written.
    bool store(const QString &userName, QString *error = nullptr) const;

private:
    bool bound(int index) const;
    void apply(int index);

    std::array<GridView *, FileCount> views_;
    std::function<bool(const GridView *)> isBound_;
    std::array<IniFile, FileCount> design_;
    std::array<bool, FileCount> haveDesign_{};
    std::array<bool, FileCount> pending_{};   // the user's layout is still to be applied
    QString user_;
    bool userKnown_ = false;
};

// Section `Splitter` of file 1: the window and the three splitter bars as the user left them.
struct WindowLayout
{
    int WindowWidth = 676;
    int WindowHeight = 626;
    bool WindowMax = false;
    int CalDataSplitter = 289;
    int CalHistorySplitter = 291;
    int EditGageSplitter = 300;
    int EditGageCaptionWidth = 60;
    int CalDataCaptionWidth = 60;
};

// The narrowest row caption of the Edit Gage editor and the calibration inspector.
constexpr int kMinCaptionWidth = 20;

// Missing or unreadable keys, and values beyond int, give the defaults above; the width is at least 500 and the
// height at least 480; a caption width lies between kMinCaptionWidth and the width less 100. The window's side bounds the size by the screen (window_size_on_screen).
WindowLayout read_window_layout(const QString &userName);
// Adds the section to file 1 (keeping the grid sections), keys in their fixed order.
bool write_window_layout(const QString &userName, const WindowLayout &layout, QString *error = nullptr);
