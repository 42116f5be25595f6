#pragma once

#include "platform/ini/IniFile.h"

#include <QString>

#include <array>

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
class GridLayouts
{
public:
    static constexpr int FileCount = 4;
    static bool storesFilter(int number) { return number != 3; }

    explicit GridLayouts(const std::array<GridView *, FileCount> &views);

    // Reads the user's files into the views, creating and deleting no column. A user without a file for a view gets
    // the view as it was designed, not the layout the previous user left on the screen.
    void restore(const QString &userName);
    // Writes each view to its file anew (whatever the file held before is gone), in file order. False when a file
    // could not be written (`error` tells the first reason); the other files are still written.
    bool store(const QString &userName, QString *error = nullptr) const;

private:
    void takeDesignSnapshot();

    std::array<GridView *, FileCount> views_;
    std::array<IniFile, FileCount> design_;
    bool haveDesign_ = false;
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
