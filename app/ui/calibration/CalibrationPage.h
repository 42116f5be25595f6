#pragma once

// app/ui/calibration: the Calibration page, its commands and its test point grid. Uses the top of app/ui and the
// shared folders; another page only through the hooks of app/ui/PageLinks.h, where it answers for its history
// grid and its editor rows.

#include "app/data/TestPoints.h"

#include <QObject>
#include <QVariant>

#include <functional>

class GridView;
class InspectorBar;
class MainWindowServices;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// The Calibration page: the current gage with its calibration history (newest first), the calibration editor, the
// results per test point, and "Save New Calibration". It fills the placeholders the main window builds for the
// page, binds its handlers, and provides the routines other pages call (the page switch, the scan dialog).
class TCalibrationPage : public QObject
{
    Q_OBJECT
public:
    explicit TCalibrationPage(MainWindowServices &form);

    // --- loading the page
    void set_calibration_inspector_bar();   // editor rows from calibrationcolumns, history captions
    void load_calibration_headers();        // date items to today, history of the current gage
    void show_calibration_gage();           // gage labels, empty editor, serial and colour labels
    void show_calibration_values();         // the current history row's values into the editor
    void clear_calibration_inspector();
    void reset_calibration_inspector();
    void load_test_points();
    void load_test_point_results();
    void show_gage_label();

    // --- commands
    enum class SaveResult { Saved, NotAllowed, Declined, NothingEntered, Refused };
    SaveResult save_new_calibration();
    void SaveNewCalibrationButtonClick();
    void CalibrationBackButtonClick();
    void CalibrationForwardButtonClick();
    void RecalibrateButtonClick();
    void history_cell_clicked(int sourceRow, int column, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void DeleteRowCalibrationHistoryPopupClick();
    void CalibrationHistoryEditGridPopupClick();
    void blank_memo(int item);
    void CalibrationInspectorBarItemDblClick(int item);
    void CalibrationInspectorBarItemRightClick(int item);

    // The test point rows as the grid shows them (results as typed).
    QList<TestPoints::Row> test_point_rows() const;

    // What the user put into the editor and the results since they were last filled, cleared or saved.
    void hand_over_results();        // an open result cell editor hands its text to the grid
    void discard_calibration();      // the editor's texts and the results emptied, nothing left unsaved
    // Before anything empties or reloads the editor: what was put there is asked about ("Calibration changes have
    // not been saved"), saved as a new calibration or dropped. False when the save was refused (what was typed
    // stays, still unsaved) and the command must not go on.
    bool settle_unsaved();
    // The gage the editor and the results were loaded for: a new calibration belongs to it, wherever the
    // master has moved since.
    QVariant shown_gage_id() const { return shownGageId_; }

    // Choosing a file for picture and hyperlink items; tests replace it.
    std::function<QString(bool picture)> choose_file;

    // Components.
    InspectorBar *CalibrationInspectorBar = nullptr;
    QTableWidget *CalibrationTestPointGrid = nullptr;
    QPushButton *FocusCalibrationButton = nullptr;
    QLabel *Label2 = nullptr;   // the serial label
    QLabel *GageDescriptionLabel = nullptr, *GageLocationLabel = nullptr, *GageFrequencyLabel = nullptr,
           *GageDueDateLabel = nullptr;
    QFrame *LabelShape = nullptr;
    QLabel *MonthLabel = nullptr;
    QMenu *CalibrationHistoryPopup = nullptr;
    QAction *DeleteRowCalibrationHistoryPopup = nullptr, *CalibrationHistoryEditGridPopup = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *build_gage_data(QWidget *parent);
    void connect_handlers();
    void step(bool forward);
    void after_save_locate();
    void run_guarded(const std::function<void()> &handler);

    MainWindowServices &form_;
    GridView *history_;
    bool testPointColumnsSized_ = false;
    bool fillingResults_ = false;   // the program fills the results: not the user's input
    bool resultsEntered_ = false;   // a result typed since the results were last filled, emptied or saved
    QVariant shownGageId_;
};

// The page of the main window, created by install_calibration_page.
inline TCalibrationPage *CalibrationPage = nullptr;

// Builds the page into the window and sets the hooks it provides (show_calibration, setup_grids).
TCalibrationPage *install_calibration_page(MainWindowServices &form);
