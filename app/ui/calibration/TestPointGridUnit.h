#pragma once

#include <QObject>

class GridView;
class MainWindowServices;
class QAction;
class QMenu;
class QPoint;

// The Edit Gage page's list of the gage's test points: one column "Test Point", a popup to add and delete rows.
// Deleting a test point deletes its results in every calibration with it, in one transaction.
class TTestPointGrid : public QObject
{
    Q_OBJECT
public:
    explicit TTestPointGrid(MainWindowServices &form);

    // Binds the grid to the test points of the current gage (after the connection is made).
    void bind();

    // True when the gage shown has a key; otherwise says the gage must be saved first.
    static bool check_gage_saved();
    void TestPointAddRowPopupClick();
    void TestPointDeleteRowPopupClick();
    void TestPointGridCellClick();
    // The popup, from a right click anywhere in the grid (a new gage's grid has no row to click): "Delete Row" only
    // when there is a row to delete, both items as the permissions allow. `pos` is in the grid's own coordinates.
    void TestPointGridPopupAt(const QPoint &pos);

    GridView *TestPointGrid = nullptr;
    QMenu *TestPointGridPopup = nullptr;
    QAction *TestPointDeleteRowPopup = nullptr, *TestPointAddRowPopup = nullptr;
};

