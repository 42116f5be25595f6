#pragma once

// The program started in-process on gages with calibration histories and test points, and the user's ways into
// the Calibration page: typing into the editor, its memo dialog and file choice, the test point results and the
// history; picking a date; clicking history rows with and without Ctrl; the commands that load the page again.
// Shared by the table tests of unsaved calibration input and by the random walk over the main window.
#include "tests/app/editgage/WindowFixture.h"

#include "app/data/DataUnit1.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/scan/ScanUnit.h"
#include "platform/db/Field.h"
#include "platform/grid/DateText.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace calibrationwalk {

using namespace TarnwickTypes;

// Five gages due in 2031; G-0003 has test points "Span" and "Zero" and two calibrations (1 June 2022 with a
// result, 4 March 2020); G-0004 one calibration (2 February 2021). The editor: the date, the use count, a text,
// a memo and a hyperlink.
inline const QStringList kSql = {
    "INSERT INTO gagemaster (gagesn, GageLocation, GageDescription, frequency, duedate) VALUES "
    "('G-0001', 'Shop', 'One', 12, '2031-01-01 00:00:00'), ('G-0002', 'Shop', 'Two', 12, '2031-01-01 00:00:00'), "
    "('G-0003', 'Shop', 'Three', 12, '2031-01-01 00:00:00'), ('G-0004', 'Shop', 'Four', 12, '2031-01-01 00:00:00'), "
    "('G-0005', 'Shop', 'Five', 12, '2031-01-01 00:00:00')",
    "ALTER TABLE calibrationheader ADD COLUMN Remarks VARCHAR(50)",
    "ALTER TABLE calibrationheader ADD COLUMN Notes MEMO",
    "ALTER TABLE calibrationheader ADD COLUMN CertHyperlink VARCHAR(200)",
    "INSERT INTO calibrationcolumns (\"order\", fieldname, heading) VALUES (5, 'Remarks', 'Remarks'), "
    "(6, 'Notes', 'Notes'), (7, 'CertHyperlink', 'Certificate')",
    "INSERT INTO calibrationheader (gage_id, calibrationdate, NumUses, Remarks) VALUES "
    "(3, '2020-03-04 00:00:00', 1, 'old'), (3, '2022-06-01 00:00:00', 2, 'mid'), (4, '2021-02-02 00:00:00', 0, 'four')",
    "INSERT INTO testpoints (gage_id, test_point) VALUES (3, 'Zero'), (3, 'Span'), (4, 'Level')",
    "INSERT INTO testpointresults (calibration_id, testpoint_id, result) VALUES (2, 2, '9.99')"};

inline QVariant stored(const QString &sql, const QVariantList &values = {})
{
    return DataModule1->ADOConnection1.scalar(sql, values);
}

inline QToolButton *button(const char *name)
{
    return MainForm->findChild<QToolButton *>(QLatin1String(name));
}

inline QLineEdit *focused_line()
{
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

inline void click_tab(int page)
{
    QTabBar *tabs = MainForm->AdvToolBarPager1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
}

inline InspectorBar *bar()
{
    return CalibrationPage->CalibrationInspectorBar;
}

inline GridView *history()
{
    return MainForm->cxCalibrationHistoryGridDBTableView1;
}

// Types into the editor item of `field` as the user does; the item's editor keeps the focus.
inline void type_item(const QString &field, const QString &text)
{
    const int row = bar()->rowOfField(field);
    QVERIFY2(row >= 0, qPrintable(field));
    QWidget *editor = bar()->editor(row);
    auto *edit = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Picks `date` in the calendar of the date item.
inline void pick_date(const QDate &date)
{
    const int row = bar()->rowOfField(QStringLiteral("calibrationdate"));
    QVERIFY(row >= 0);
    auto *calendar = bar()->editor(row)->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    calendar->setSelectedDate(date);
    emit calendar->clicked(date);
}

// Focus into the date item and out again, as Tab through the editor does.
inline void tab_through_date()
{
    const int row = bar()->rowOfField(QStringLiteral("calibrationdate"));
    QVERIFY(row >= 0);
    auto *edit = bar()->editor(row)->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    emit edit->editingFinished();
}

// The memo item's button; the memo dialog answers through the message seam with the text the test gives.
inline void memo_item(const QString &field)
{
    const int row = bar()->rowOfField(field);
    QVERIFY(row >= 0);
    emit bar()->editButtonClicked(row);
}

// A double click on the hyperlink item; the file chooser answers as the fixture's window was told.
inline void file_item(const QString &field)
{
    const int row = bar()->rowOfField(field);
    QVERIFY(row >= 0);
    emit bar()->itemDoubleClicked(row);
}

// Opens the editor of a result cell and types; the editor stays open.
inline void type_result(int row, const QString &text)
{
    QTableWidget *grid = CalibrationPage->CalibrationTestPointGrid;
    QVERIFY(row < grid->rowCount());
    grid->setFocus();
    grid->setCurrentCell(row, 1);
    grid->editItem(grid->item(row, 1));
    QLineEdit *editor = focused_line();
    QVERIFY2(editor, "no result editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// A click on a history row's date cell, with or without Ctrl.
inline void click_history(int row, bool ctrl)
{
    QTreeView *tree = history()->treeView();
    const int column = history()->columnOfField(QStringLiteral("calibrationdate"));
    QVERIFY(column >= 0);
    const QModelIndex index = tree->model()->index(row, column);
    QVERIFY(index.isValid());
    tree->scrollTo(index);
    const QRect cell = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, cell.center());
}

// Switches the history's Edit Grid on or off from its popup.
inline void history_edit_grid(bool on)
{
    QAction *editGrid = CalibrationPage->CalibrationHistoryEditGridPopup;
    if (editGrid->isChecked() == on)
        return;
    editGrid->setChecked(on);
    emit editGrid->triggered(on);
}

// Opens the editor of the focused history row's cell of `field` and types; the editor stays open.
inline void type_history(const QString &field, const QString &text)
{
    const int column = history()->columnOfField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    QTreeView *tree = history()->treeView();
    const QModelIndex cell = tree->currentIndex().siblingAtColumn(column);
    QVERIFY(cell.isValid());
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    QLineEdit *editor = focused_line();
    QVERIFY2(editor, "no history cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// A scan of `serial` in the Find mode.
inline void scan_find(const QString &serial)
{
    ScanForm->show_scan();
    ScanForm->ScanFind->setChecked(true);
    ScanForm->Edit1->setText(serial);
    ScanForm->BitBtn3->click();
    ScanForm->hide();
    // The user goes back to the main window.
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
}

}  // namespace calibrationwalk
