#pragma once

// app/ui/calibration: the Calibration page, its commands and its test point grid. Uses the top of app/ui and the
// shared folders; another page only through the hooks of app/ui/PageLinks.h, where it answers for its history
// grid and its editor rows.

#include "app/data/TestPoints.h"

#include <QObject>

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
};

// The page of the main window, created by install_calibration_page.
inline TCalibrationPage *CalibrationPage = nullptr;

// Builds the page into the window and sets the hooks it provides (show_calibration, setup_grids).
TCalibrationPage *install_calibration_page(MainWindowServices &form);
