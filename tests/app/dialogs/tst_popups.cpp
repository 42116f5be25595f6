// The right-click menus of the grids and the Edit Gage editor in the running program: which items a field's kind
// shows and the permissions enable; double clicks on memo and picture cells; the memo dialog (it posts only on OK
// of an editable memo), the picture dialog with substituted Windows paths, and the about box.
#include "tests/app/editgage/WindowFixture.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/ui/settings/AboutUnit.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/dialogs/FieldDialogs.h"
#include "app/ui/dialogs/MemoUnit.h"
#include "app/ui/dialogs/Popups.h"
#include "app/ui/dialogs/SingleImageUnit.h"
#include "platform/grid/GridView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace TarnwickTypes;
using editgagefixture::Window;

namespace {

// Setup statements passed to Window::start by every test. A-1 carries a picture at a Windows path,
// the memo "first memo" and a manual hyperlink. A-2 has no picture or memo and is marked checked
// out. The one calibration row, for gage 1, stores "x" as its certificate link. Several tests
// compare against these stored values to tell whether anything was written.
const QStringList kGages{
    "ALTER TABLE gagemaster ADD COLUMN ManualHyperlink VARCHAR(255)",
    "ALTER TABLE calibrationheader ADD COLUMN CertHyperlink VARCHAR(255)",
    "ALTER TABLE calibrationheader ADD COLUMN CalMemo MEMO",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, active, frequency, picturelink, gagememo, ManualHyperlink) "
    "VALUES ('A-1', 'Caliper', '2020-01-01 00:00:00', -1, 12, 'C:\\Pics\\a1.png', 'first memo', 'C:\\Docs\\m.pdf')",
    "INSERT INTO gagemaster (gagesn, GageType, duedate, active, frequency, checkedout) "
    "VALUES ('A-2', 'Micrometer', '2020-02-01 00:00:00', -1, 12, 1)",
    "INSERT INTO calibrationheader (gage_id, calibrationdate, CertHyperlink) VALUES (1, '2019-01-01 00:00:00', 'x')"};

// The captions of the menu's visible items; with `enabledOnly` only those also enabled.
QStringList items(const QMenu *menu, bool enabledOnly)
{
    // Captions are collected in the menu's own order, so comparisons below also check item order.
    QStringList captions;
    // Visibility is tested first, so a hidden item never counts even when enabled; the enabled
    // list is therefore always a subset of the shown list.
    for (const QAction *item : menu->actions())
        if (item->isVisible() && (!enabledOnly || item->isEnabled()))
            captions << item->text();
    // A menu with no visible items gives an empty list.
    return captions;
}

// Looks a menu up by object name anywhere below MainForm; returns nullptr when no menu has that
// name.
QMenu *menu(const char *name)
{
    // QLatin1String converts the plain C string that the tests pass.
    return MainForm->findChild<QMenu *>(QLatin1String(name));
}

// A click with `button` on the first row's cell of the field.
void click_cell(GridView *view, const QString &field, Qt::MouseButton button, bool twice = false)
{
    // columnOfField gives a negative column for a field the view does not show; the field name
    // becomes the failure text.
    const int column = view->columnOfField(field);
    QVERIFY2(column >= 0, qPrintable(field));
    QTreeView *tree = view->treeView();
    // Row 0 is always the row acted on, so each test's expectations are about the first record the
    // grid shows.
    const QModelIndex index = tree->model()->index(0, column);
    // Scrolling first keeps visualRect inside the viewport; a column off screen would give a
    // rectangle outside it, and the click would miss the cell.
    tree->scrollTo(index);
    const QPoint at = tree->visualRect(index).center();
    // A double click goes through mouseDClick instead of two separate clicks, so the view receives
    // a real double-click event.
    if (twice)
        QTest::mouseDClick(tree->viewport(), button, {}, at);
    else
        QTest::mouseClick(tree->viewport(), button, {}, at);
}

}  // namespace

// Data-driven tests of the context menus and the dialogs they open. w_ owns the test window
// fixture of the running test and is rebuilt by each test.
class TestPopups : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;

    // Creates a fresh fixture, sets the user before start, and loads kGages with optional settings
    // text. The rows run as "tester" or "viewer" to compare permission sets.
    void startAs(const QString &user, const QString &settings = {})
    {
        w_ = std::make_unique<Window>();
        w_->user = user;
        QVERIFY(w_->start(kGages, settings));
        // The window must be exposed before any click, or QTest clicks would reach an unmapped
        // viewport.
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

private slots:
    // Runs after every test row. It hides any menu still open, then drops the fixture.
    void cleanup()
    {
        // MainForm is checked for null because a failed start can leave no main form; in that case
        // the loop runs over an empty list.
        for (QMenu *m : MainForm ? MainForm->findChildren<QMenu *>() : QList<QMenu *>())
            m->hide();
        // Hiding comes first, while MainForm and its menus still exist.
        w_.reset();
    }

    // Each row names the user, page, clicked field and expected menu, then the visible captions
    // and the enabled subset in menu order.
    void rightClickOnGrids_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("enabled");
        // The Find Gage menu for a field of no special kind. A memo field gives the same list,
        // because this grid menu has no memo item.
        const QStringList findAll{"Delete Row", "Edit Gage", "Check Out", "Out for Calibration", "Edit Grid",
                                  "Refresh Grid", "Check-In"};
        QTest::newRow("Find Gage, ordinary field") << "tester" << int(mpFindGage) << "GageType" << "FindGagePopup"
                                                   << findAll << findAll;
        // A picture field adds Show Picture between Edit Grid and Refresh Grid.
        const QStringList findPicture{"Delete Row", "Edit Gage", "Check Out", "Out for Calibration", "Edit Grid",
                                      "Show Picture", "Refresh Grid", "Check-In"};
        QTest::newRow("Find Gage, picture") << "tester" << int(mpFindGage) << "picturelink" << "FindGagePopup"
                                            << findPicture << findPicture;
        // A hyperlink field adds Run Hyperlink at the end.
        const QStringList findLink = findAll + QStringList{"Run Hyperlink"};
        QTest::newRow("Find Gage, hyperlink") << "tester" << int(mpFindGage) << "ManualHyperlink" << "FindGagePopup"
                                              << findLink << findLink;
        QTest::newRow("Find Gage, memo") << "tester" << int(mpFindGage) << "gagememo" << "FindGagePopup" << findAll
                                         << findAll;
        // For "viewer" every item still shows, but only Show Picture and Refresh Grid are enabled.
        QTest::newRow("Find Gage, no permissions") << "viewer" << int(mpFindGage) << "picturelink" << "FindGagePopup"
                                                   << findPicture << QStringList{"Show Picture", "Refresh Grid"};
        // The Overdue menu has its own order; its picture item is captioned "Picture", not "Show
        // Picture".
        const QStringList overdueAll{"Edit Gage", "Refresh Grid", "Calibration", "Check Out", "Out for Calibration"};
        QTest::newRow("Overdue, ordinary field") << "tester" << int(mpOverdue) << "gagesn" << "OverdueGridPopup"
                                                 << overdueAll << overdueAll;
        const QStringList overduePicture{"Edit Gage", "Picture", "Refresh Grid", "Calibration", "Check Out",
                                         "Out for Calibration"};
        QTest::newRow("Overdue, picture") << "tester" << int(mpOverdue) << "picturelink" << "OverdueGridPopup"
                                          << overduePicture << overduePicture;
        const QStringList overdueLink{"Edit Gage", "Refresh Grid", "Calibration", "Run Hyperlink", "Check Out",
                                      "Out for Calibration"};
        // Without permissions on Overdue, only Refresh Grid, Calibration and Run Hyperlink stay
        // enabled.
        QTest::newRow("Overdue, hyperlink, no permissions")
            << "viewer" << int(mpOverdue) << "ManualHyperlink" << "OverdueGridPopup" << overdueLink
            << QStringList{"Refresh Grid", "Calibration", "Run Hyperlink"};
        // The test never turns editing on, so the history grid is in its starting state. Delete
        // Row and Get Filename show but stay disabled even for "tester".
        QTest::newRow("history, hyperlink, editing off")
            << "tester" << int(mpCalibration) << "CertHyperlink" << "CalibrationHistoryPopup"
            << QStringList{"Delete Row", "Edit Grid", "Run Hyperlink", "Get Filename"}
            << QStringList{"Edit Grid", "Run Hyperlink"};
        QTest::newRow("history, ordinary field") << "tester" << int(mpCalibration) << "calibrationdate"
                                                 << "CalibrationHistoryPopup" << QStringList{"Delete Row", "Edit Grid"}
                                                 << QStringList{"Edit Grid"};
    }

    // Right-clicks the first row's cell of the field on the chosen page. It then checks that the
    // named menu opened, that the clicked field was recorded, and the visible and enabled
    // captions.
    void rightClickOnGrids()
    {
        QFETCH(QString, user);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, menuName);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, enabled);
        startAs(user);
        MainForm->go_to_page(page);
        // Any page other than Overdue and Find Gage falls through to the calibration history grid.
        GridView *view = page == mpOverdue ? MainForm->cxOverdueGridDBTableView1
                         : page == mpFindGage ? MainForm->cxFindGageGridDBTableView1
                                              : MainForm->cxCalibrationHistoryGridDBTableView1;
        click_cell(view, field, Qt::RightButton);
        QMenu *m = menu(qPrintable(menuName));
        QVERIFY(m);
        // QTRY_VERIFY polls, because the menu may open only after the event loop runs.
        QTRY_VERIFY(m->isVisible());
        // current_field_name is the global the menu items read to decide which field they act on.
        QCOMPARE(current_field_name, field);
        QCOMPARE(items(m, false), shown);
        QCOMPARE(items(m, true), enabled);
    }

    // A left click on a picture cell must neither open the Find Gage menu nor change
    // current_field_name.
    void leftClickOpensNoMenu()
    {
        startAs(QStringLiteral("tester"));
        MainForm->go_to_page(mpFindGage);
        // The sentinel value shows whether the click wrote current_field_name at all.
        current_field_name = QStringLiteral("before");
        click_cell(MainForm->cxFindGageGridDBTableView1, QStringLiteral("picturelink"), Qt::LeftButton);
        QVERIFY(!menu("FindGagePopup")->isVisible());
        QCOMPARE(current_field_name, QStringLiteral("before"));
    }

    // The Edit Gage editor opens its menu on picture and hyperlink rows only.
    void rightClickInEditGage_data()
    {
        // An empty "shown" list means no menu is expected.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("picture") << "tester" << "picturelink" << QStringList{"Get Filename", "Show Picture"}
                                 << QStringList{"Get Filename", "Show Picture"};
        // Without permissions Get Filename is shown but disabled, while Show Picture stays
        // enabled.
        QTest::newRow("picture, no permissions") << "viewer" << "picturelink"
                                                 << QStringList{"Get Filename", "Show Picture"}
                                                 << QStringList{"Show Picture"};
        QTest::newRow("memo: no menu") << "tester" << "gagememo" << QStringList() << QStringList();
        QTest::newRow("ordinary: no menu") << "tester" << "GageType" << QStringList() << QStringList();
    }

    // Right-clicks the caption label of the field's row in the Edit Gage vertical grid.
    void rightClickInEditGage()
    {
        QFETCH(QString, user);
        QFETCH(QString, field);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, enabled);
        startAs(user);
        MainForm->go_to_page(mpEditGage);
        TEditGageGrid *grid = EditGagePage->cxDBVerticalGrid1;
        const int row = grid->rowOfField(field);
        QVERIFY(row >= 0);
        // The click goes to the row's caption label, not its value editor;
        // rightClickOnValueInEditGage covers the value.
        QTest::mouseClick(grid->captionLabel(row), Qt::RightButton);
        // The clicked field is recorded even for rows that open no menu; this is checked before
        // the early return.
        QCOMPARE(current_field_name, field);
        QMenu *m = menu("EditGageInspectorPopup");
        // This check is immediate, not polled; it confirms only that no menu is visible right
        // after the click.
        if (shown.isEmpty()) {
            QVERIFY(!m->isVisible());
            return;
        }
        QTRY_VERIFY(m->isVisible());
        QCOMPARE(items(m, false), shown);
        QCOMPARE(items(m, true), enabled);
    }

    // A right click on a row's value opens the same menu as on its caption, and the value's text editor does not
    // put its own menu (Undo, Redo...) over it; a row without a menu keeps the editor's own.
    void rightClickOnValueInEditGage_data()
    {
        // These rows run only as "tester".
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("shown");   // empty: the editor's own menu
        // A hyperlink row shows Get Filename and Run Hyperlink, with no Show Picture.
        QTest::newRow("hyperlink") << "ManualHyperlink" << QStringList{"Get Filename", "Run Hyperlink"};
        QTest::newRow("picture") << "picturelink" << QStringList{"Get Filename", "Show Picture"};
        QTest::newRow("ordinary") << "GageType" << QStringList();
    }

    // Right-clicks inside the value editor of an Edit Gage row and checks which popup ends up
    // active.
    void rightClickOnValueInEditGage()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, shown);
        // Builds the fixture by hand so an extra gagecolumns entry for ManualHyperlink goes in
        // before start; the hyperlink row looks up that field's row.
        w_ = std::make_unique<Window>();
        w_->user = QStringLiteral("tester");
        QVERIFY(w_->start(kGages + QStringList{"INSERT INTO gagecolumns (\"order\", fieldname, heading) VALUES "
                                               "(40, 'ManualHyperlink', 'Manual')"}));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->go_to_page(mpEditGage);
        TEditGageGrid *grid = EditGagePage->cxDBVerticalGrid1;
        const int row = grid->rowOfField(field);
        QVERIFY2(row >= 0, qPrintable(field));
        QWidget *editor = grid->editor(row);
        // An editor is either a QLineEdit itself or a widget holding one; the click target is the
        // line edit in both cases.
        QWidget *value = qobject_cast<QLineEdit *>(editor) ? editor : editor->findChild<QLineEdit *>();
        QVERIFY(value);
        // The centre point is used both for the press and for the synthesized context menu event.
        const QPoint at = value->rect().center();
        // Only a press is sent; whether the press alone opens a menu depends on the platform.
        QTest::mousePress(value, Qt::RightButton, {}, at);
        // Where the platform sends the context menu on release or not at all, it comes now.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, value->mapToGlobal(at));
        // The event is sent by hand when no popup is active yet or when the active one is the
        // inspector menu. An editor's own menu already open is left as it is.
        if (qobject_cast<QMenu *>(QApplication::activePopupWidget()) == menu("EditGageInspectorPopup")
            || !QApplication::activePopupWidget())
            QApplication::sendEvent(value, &menuEvent);
        // Whatever popup is now active is the menu under test; QApplication tracks it as
        // activePopupWidget.
        auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(open);
        if (shown.isEmpty()) {
            // Any menu other than the inspector's counts as the editor's own menu.
            QVERIFY(open != menu("EditGageInspectorPopup"));
        } else {
            QCOMPARE(open, menu("EditGageInspectorPopup"));
            QCOMPARE(items(open, false), shown);
        }
        // Both branches must record the field, so the editor's own menu also follows the field
        // bookkeeping.
        QCOMPARE(current_field_name, field);
        // Closes every stacked popup, so the next row and cleanup start with none open.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    // popup_for_field alone, on a menu holding one item of every word.
    void popupForFieldKind_data()
    {
        // popup_for_field decides by the field name alone. Upper-case "PICTURELINK" and lower-case
        // "certhyperlink" are still recognised, so the match ignores case.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("shown");
        // A picture field keeps Show Picture and Get Filename and hides Run Hyperlink and Open
        // Memo.
        QTest::newRow("picture") << "ToolPicture" << QStringList{"Delete", "Show Picture", "Get Filename"};
        QTest::newRow("gage picture") << "PICTURELINK" << QStringList{"Delete", "Show Picture", "Get Filename"};
        QTest::newRow("hyperlink") << "certhyperlink" << QStringList{"Delete", "Run Hyperlink", "Get Filename"};
        // A memo field keeps Open Memo but not Get Filename, which is shown only for picture or
        // hyperlink fields.
        QTest::newRow("memo") << "GageMemo" << QStringList{"Delete", "Open Memo"};
        // A name that qualifies as both keeps the items of both kinds.
        QTest::newRow("picture and hyperlink") << "PictureHyperlink"
                                               << QStringList{"Delete", "Show Picture", "Run Hyperlink", "Get Filename"};
        // Delete is tied to no field kind, so it stays visible in every row, including the empty
        // name.
        QTest::newRow("ordinary") << "GageType" << QStringList{"Delete"};
        QTest::newRow("empty") << "" << QStringList{"Delete"};
    }

    // Works on a standalone menu with no main window, calling popup_for_field directly; items are
    // matched by caption text.
    void popupForFieldKind()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, shown);
        QMenu m;
        for (const char *caption : {"Delete", "Show Picture", "Run Hyperlink", "Open Memo", "Get Filename"})
            m.addAction(QLatin1String(caption));
        // The call shows the menu at the given point as well as hiding items, as the isVisible
        // check proves.
        popup_for_field(&m, field, QPoint(10, 10));
        QCOMPARE(items(&m, false), shown);
        QVERIFY(m.isVisible());
        // Hidden before the local menu goes out of scope.
        m.hide();
    }

    void doubleClickOpensDialogs_data()
    {
        // An empty "dialog" means no dialog may open. "message" is the title of the single
        // expected message box, or empty for none.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message");
        QTest::newRow("Find Gage memo, editable grid") << int(mpFindGage) << "gagememo" << "MemoForm" << false << "";
        // The Check-In grid opens the memo read-only.
        QTest::newRow("Check-In memo, read-only grid") << int(mpCheckIn) << "gagememo" << "MemoForm" << true << "";
        QTest::newRow("Find Gage picture") << int(mpFindGage) << "picturelink" << "SingleImage" << false << "";
        // Gage A-2 has no picture link, so the picture double click reports "File not found"
        // instead of opening a dialog.
        QTest::newRow("Check-In picture, file missing") << int(mpCheckIn) << "picturelink" << "" << false
                                                        << "File not found";
        QTest::newRow("Find Gage, other field") << int(mpFindGage) << "GageType" << "" << false << "";
        QTest::newRow("history memo, read-only grid") << int(mpCalibration) << "CalMemo" << "MemoForm" << true << "";
    }

    // Double-clicks a cell and records every dialog that opens, the read-only state of any memo
    // dialog, and message box titles.
    void doubleClickOpensDialogs()
    {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, dialog);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        w_ = std::make_unique<Window>();
        // The picture A-1 points at is created in the fixture directory; the settings map C:\Pics
        // to that directory so the stored Windows path resolves.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(w_->path(QStringLiteral("a1.png"))));
        QVERIFY(w_->start(kGages, QStringLiteral("SubstitutePaths=1\r\nSubstitutePathFrom1=C:\\Pics\r\n"
                                                 "SubstitutePathTo1=%1\r\n").arg(w_->path(QString()))));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QStringList opened;
        bool memoReadOnly = false;
        // The hook replaces each modal run. It records the object name, then rejects so the test
        // never blocks.
        w_->dialogs = [&](QDialog &d) {
            opened << d.objectName();
            if (auto *memo = qobject_cast<TMemoForm *>(&d))
                memoReadOnly = memo->isReadOnly();
            return int(QDialog::Rejected);
        };
        if (page == mpCheckIn)
            DataModule1->ADOConnection1.exec(QStringLiteral("UPDATE gagemaster SET gagememo = 'checked' WHERE gage_id = 2"));
        MainForm->go_to_page(page);
        MainForm->refresh_grid(page, false);
        GridView *view = page == mpFindGage ? MainForm->cxFindGageGridDBTableView1
                         : page == mpCheckIn ? MainForm->cxCheckinGridDBTableView1
                                             : MainForm->cxCalibrationHistoryGridDBTableView1;
        click_cell(view, field, Qt::LeftButton, true);
        // Exactly one dialog opens, or none at all.
        QCOMPARE(opened, dialog.isEmpty() ? QStringList() : QStringList{dialog});
        if (dialog == QLatin1String("MemoForm"))
            QCOMPARE(memoReadOnly, readOnly);
        // titles() lists the message boxes shown, so rows that expect no message also prove none
        // appeared.
        QCOMPARE(w_->titles(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // OK stores an edited memo; OK on a read-only memo and the close box store nothing.
    void memoPostsOnlyOnOk_data()
    {
        // "editable" is passed to show_memo_field; "ok" chooses between the OK button and a
        // rejection standing in for the close box.
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::newRow("editable, OK") << true << true << "typed memo";
        QTest::newRow("editable, closed") << true << false << "first memo";
        QTest::newRow("read-only, OK") << false << true << "first memo";
    }

    // Opens the memo dialog on A-1's gagememo and checks the caption, the text shown, and what
    // reaches the database.
    void memoPostsOnlyOnOk()
    {
        QFETCH(bool, editable);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        startAs(QStringLiteral("tester"));
        // The memo dialog reads the current record of MasterTable, so A-1 is made current first.
        DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")});
        QString caption, shownText;
        w_->dialogs = [&](QDialog &d) {
            auto &memo = static_cast<TMemoForm &>(d);
            caption = memo.windowTitle();
            // The text is captured before anything is typed, so it shows what the dialog loaded.
            shownText = memo.DBMemo1->toPlainText();
            // Typing happens only when the dialog is editable; the read-only row pushes OK without
            // changing the text.
            if (!memo.isReadOnly())
                memo.DBMemo1->setPlainText(QStringLiteral("typed memo"));
            if (ok)
                memo.BitBtn1->click();
            else
                memo.reject();
            // Returning the dialog's own result lets show_memo_field see OK or rejection as if the
            // dialog had run.
            return memo.result();
        };
        show_memo_field(&DataModule1->MasterDataSource, QStringLiteral("gagememo"), editable);
        QCOMPARE(caption, QStringLiteral("Gage Memo"));   // the field's heading in the ready-made settings
        QCOMPARE(shownText, QStringLiteral("first memo"));
        // The value is read straight from the database, so a change left only in the dataset does
        // not count as stored.
        QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT gagememo FROM gagemaster WHERE gagesn = 'A-1'"))
                     .toString(),
                 stored);
        // In every row the table ends outside edit mode, whether the memo was posted or dropped.
        QVERIFY(!DataModule1->MasterTable.isEditing());
    }

    // The Calibration page's "Memo" writes the gage memo only for a user who may edit gages; for others it only
    // shows, and the dialog's own read-only switch is left as it was.
    void gageMemoNeedsEditGage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("stored");
        QTest::newRow("with Edit Gage") << "tester" << false << "typed memo";
        QTest::newRow("without") << "viewer" << true << "first memo";
    }

    // Clicks the Calibration page's Memo button as the given user. It checks the read-only state
    // the dialog was shown with, the state after, and what was stored.
    void gageMemoNeedsEditGage()
    {
        QFETCH(QString, user);
        QFETCH(bool, readOnly);
        QFETCH(QString, stored);
        startAs(user);
        DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")});
        // Starts the shared MemoForm as editable, so the check after the click shows the button
        // restored this setting.
        MemoForm->setReadOnly(false);
        bool shownReadOnly = false;
        w_->dialogs = [&](QDialog &d) {
            auto &memo = static_cast<TMemoForm &>(d);
            shownReadOnly = memo.isReadOnly();
            // The hook types and presses OK unconditionally; whether the text reaches the database
            // then depends only on the user's permission.
            memo.DBMemo1->setPlainText(QStringLiteral("typed memo"));
            memo.BitBtn1->click();
            return memo.result();
        };
        MainForm->findChild<QPushButton *>(QStringLiteral("MemoButton"))->click();
        QCOMPARE(shownReadOnly, readOnly);
        // Even after a read-only showing for "viewer", MemoForm ends editable again.
        QVERIFY(!MemoForm->isReadOnly());
        QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT gagememo FROM gagemaster WHERE gagesn = 'A-1'"))
                     .toString(),
                 stored);
    }

    // The picture dialog: caption with the path as stored, the picture from the substituted Windows path.
    void pictureDialog_data()
    {
        // "substitution" switches path substitution on or off; "shown" says whether the picture
        // dialog is expected.
        QTest::addColumn<bool>("substitution");
        QTest::addColumn<bool>("shown");
        QTest::newRow("substituted Windows path") << true << true;
        QTest::newRow("without substitution") << false << false;
    }

    void pictureDialog()
    {
        QFETCH(bool, substitution);
        QFETCH(bool, shown);
        w_ = std::make_unique<Window>();
        // The picture lives in a subdirectory, and the settings map C:\Pics to it only when
        // substitution is on.
        const QString pictures = w_->path(QStringLiteral("pictures"));
        QDir().mkpath(pictures);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(pictures + QStringLiteral("/a1.png")));
        QVERIFY(w_->start(kGages, QStringLiteral("SubstitutePaths=%1\r\nSubstitutePathFrom1=C:\\Pics\r\nSubstitutePathTo1=%2\r\n")
                                      .arg(substitution ? 1 : 0).arg(pictures)));
        QString caption;
        QSize picture;
        w_->dialogs = [&](QDialog &d) {
            caption = d.windowTitle();
            // The loaded picture's size proves the file was read: 40x20 matches the image saved
            // here.
            picture = static_cast<TSingleImage &>(d).picture().size();
            return int(QDialog::Accepted);
        };
        DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")});
        show_picture_field(&DataModule1->MasterDataSource, QStringLiteral("picturelink"));
        if (shown) {
            // The caption keeps the path as stored, C:\Pics\a1.png, while the picture comes from
            // the substituted directory.
            QCOMPARE(caption, QStringLiteral("Picture C:\\Pics\\a1.png"));
            QCOMPARE(picture, QSize(40, 20));
            QVERIFY(w_->questions.isEmpty());
        } else {
            // Without substitution no dialog opens. One "File not found" message names the stored
            // path in its body.
            QVERIFY(caption.isEmpty());
            QCOMPARE(w_->titles(), QStringList{"File not found"});
            QCOMPARE(w_->questions.at(0).body, QStringLiteral("C:\\Pics\\a1.png"));
        }
    }

    // The ribbons' "Show Picture" shows the first picture field in field order, whichever cell was clicked; the
    // Calibration page's "Memo" the gage memo captioned with the serial number.
    void showPictureAndMemoButtons()
    {
        // Adds zpicture, a second picture field after picturelink, pointing at a file that does
        // not exist. The picture must therefore come from picturelink.
        w_ = std::make_unique<Window>();
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QVERIFY(image.save(w_->path(QStringLiteral("first.png"))));
        QVERIFY(w_->start(kGages + QStringList{"ALTER TABLE gagemaster ADD COLUMN zpicture VARCHAR(255)",
                                              "UPDATE gagemaster SET zpicture = 'nothing.png'",
                                              QStringLiteral("UPDATE gagemaster SET picturelink = '%1'")
                                                  .arg(w_->path(QStringLiteral("first.png")))}));
        QStringList captions;
        w_->dialogs = [&](QDialog &d) {
            captions << d.windowTitle();
            return int(QDialog::Rejected);
        };
        DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")});
        // The current field is zpicture, yet both buttons must ignore it.
        current_field_name = QStringLiteral("zpicture");
        // The Show Picture button and the toolbar button behave alike; each opens the picturelink
        // image once.
        for (const char *name : {"ShowPictureButton", "AdvToolBarButton2"})
            MainForm->findChild<QToolButton *>(QLatin1String(name))->click();
        MainForm->findChild<QPushButton *>(QStringLiteral("MemoButton"))->click();
        QCOMPARE(captions, QStringList({"Picture " + w_->path(QStringLiteral("first.png")),
                                        "Picture " + w_->path(QStringLiteral("first.png")), "Memo A-1"}));
        // No message appeared, so nothing.png was never tried.
        QVERIFY(w_->questions.isEmpty());
    }

    // The Edit Gage menu acts on the clicked row's field; Get Filename writes the chosen file's full path and posts.
    void inspectorItemsActOnClickedField()
    {
        // zpicture points at second.png and picturelink at first.png, so the caption tells which
        // field the inspector item used.
        w_ = std::make_unique<Window>();
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::gray);
        for (const char *name : {"first.png", "second.png"})
            QVERIFY(image.save(w_->path(QLatin1String(name))));
        QVERIFY(w_->start(kGages + QStringList{"ALTER TABLE gagemaster ADD COLUMN zpicture VARCHAR(255)",
                                              QStringLiteral("UPDATE gagemaster SET zpicture = '%1', picturelink = '%2'")
                                                  .arg(w_->path(QStringLiteral("second.png")),
                                                       w_->path(QStringLiteral("first.png")))}));
        QStringList captions;
        w_->dialogs = [&](QDialog &d) {
            captions << d.windowTitle();
            return int(QDialog::Rejected);
        };
        DataModule1->MasterTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-1")});
        current_field_name = QStringLiteral("zpicture");
        // Unlike the ribbon buttons, the inspector item follows current_field_name and shows
        // zpicture's file.
        Popups->InspectorShowPicturePopup->trigger();
        QCOMPARE(captions, QStringList{"Picture " + w_->path(QStringLiteral("second.png"))});
        // chosenFiles holds the answer the file chooser returns on its next use.
        w_->chosenFiles = {w_->path(QStringLiteral("first.png"))};
        Popups->InspectorGetFilenamePopup->trigger();
        // filterAsked records the filter of each chooser call; a picture field asks with a filter
        // that includes *.png.
        QCOMPARE(w_->filterAsked.size(), 1);
        QVERIFY(w_->filterAsked.at(0).contains(QStringLiteral("*.png")));
        // The full chosen path is written and posted, as the direct database read shows.
        QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT zpicture FROM gagemaster WHERE gagesn = 'A-1'"))
                     .toString(),
                 w_->path(QStringLiteral("first.png")));
        // A hyperlink field gets any file; the chooser cancelled writes nothing.
        current_field_name = QStringLiteral("ManualHyperlink");
        Popups->InspectorGetFilenamePopup->trigger();
        QCOMPARE(w_->filterAsked.size(), 2);
        // A hyperlink field asks with an empty filter.
        QCOMPARE(w_->filterAsked.at(1), QString());
        QCOMPARE(DataModule1->ADOConnection1.scalar(
                     QStringLiteral("SELECT ManualHyperlink FROM gagemaster WHERE gagesn = 'A-1'")).toString(),
                 QStringLiteral("C:\\Docs\\m.pdf"));
        QVERIFY(w_->questions.isEmpty());
    }

    // Get Filename in the calibration history writes only while the history may be edited.
    void historyGetFilename_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("editing on") << true;
        QTest::newRow("editing off") << false;
    }

    // Triggers the history menu's Get Filename on CertHyperlink with history editing switched on
    // or off.
    void historyGetFilename()
    {
        QFETCH(bool, editing);
        startAs(QStringLiteral("tester"));
        MainForm->go_to_page(mpCalibration);
        MainForm->cxCalibrationHistoryGridDBTableView1->setEditingEnabled(editing);
        w_->chosenFiles = {w_->path(QStringLiteral("cert.pdf"))};
        current_field_name = QStringLiteral("CertHyperlink");
        // With editing off the chooser is never opened; filterAsked stays empty and the stored "x"
        // is kept.
        Popups->GetFilename1->trigger();
        QCOMPARE(w_->filterAsked.size(), editing ? 1 : 0);
        // cert.pdf is never created; with editing on, the chosen path is written as it is.
        QCOMPARE(DataModule1->ADOConnection1.scalar(QStringLiteral("SELECT CertHyperlink FROM calibrationheader")).toString(),
                 editing ? w_->path(QStringLiteral("cert.pdf")) : QStringLiteral("x"));
    }

    // The Overdue and Find Gage menus' own commands: Edit Gage opens the row's gage, Refresh Grid reads again.
    void editGageAndRefreshItems()
    {
        // Inserts a gage behind the datasets' back, then checks that each Refresh Grid item
        // reloads its own table and that Edit Gage opens the clicked gage.
        startAs(QStringLiteral("tester"));
        MainForm->go_to_page(mpOverdue);
        // The count is taken before the insert; the datasets do not see the new row until
        // refreshed.
        const int overdue = DataModule1->OverDueTable.recordCount();
        DataModule1->ADOConnection1.exec(QStringLiteral(
            "INSERT INTO gagemaster (gagesn, duedate, active, frequency) VALUES ('A-3', '2020-03-01 00:00:00', -1, 12)"));
        Popups->OverdueRefreshGridPopup->trigger();
        // Refreshing Overdue picks up A-3, which was inserted with the same active flag and
        // frequency as the other gages.
        QCOMPARE(DataModule1->OverDueTable.recordCount(), overdue + 1);
        const int gages = DataModule1->MasterTable.recordCount();
        // The Find Gage item reloads MasterTable separately; the Overdue refresh alone is not
        // relied on for it.
        Popups->FindGageRefreshGridPopup->trigger();
        QCOMPARE(DataModule1->MasterTable.recordCount(), gages + 1);
        // A-2 becomes Overdue's current row, which Edit Gage acts on.
        QVERIFY(DataModule1->OverDueTable.locate(QStringLiteral("gagesn"), {QStringLiteral("A-2")}));
        Popups->OverdueEditGagePopup->trigger();
        // Edit Gage switches the notebook to the Edit Gage page and moves MasterTable to the same
        // serial number.
        QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpEditGage));
        QCOMPARE(DataModule1->MasterTable.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("A-2"));
    }

    // The small dialogs carry their own captions until a caller sets one.
    void dialogCaptions_data()
    {
        // Dialogs are found by object name among MainForm's children, with the caption each has
        // before any caller sets one.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::newRow("about box") << "AboutBox" << "About";
        // The memo dialog's own caption is "Memo"; show_memo_field replaces it with the field's
        // heading, as in memoPostsOnlyOnOk.
        QTest::newRow("memo") << "MemoForm" << "Memo";
        QTest::newRow("plain memo") << "BlankMemoForm" << "Memo";
        QTest::newRow("picture") << "SingleImage" << "Image";
        QTest::newRow("inactive gage") << "ActiveForm" << "Active Gage";
    }

    void dialogCaptions()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        startAs(QStringLiteral("tester"));
        // The dialog name doubles as the failure message when no child has it.
        auto *found = MainForm->findChild<QDialog *>(dialog);
        QVERIFY2(found, qPrintable(dialog));
        QCOMPARE(found->windowTitle(), caption);
    }

    // Opens the about box twice. The first label shows at once; the second starts empty and hidden
    // and is filled with the version later.
    void aboutBoxLines()
    {
        startAs(QStringLiteral("tester"));
        QVERIFY(AboutBox);
        for (int round = 0; round < 2; ++round) {   // a second opening replays both lines from the start
            AboutBox->show();
            QCOMPARE(AboutBox->JvBehaviorLabel1->text(), ProductCodes::ProductTitle + QStringLiteral("\nBy ")
                                                             + ProductCodes::CompanyTitle + QLatin1Char('\n')
                                                             + ProductCodes::TrademarksText);
            // Right after show, the version line is still empty, so the two lines appear in
            // sequence.
            QVERIFY(AboutBox->JvBehaviorLabel2->text().isEmpty());
            QVERIFY(!AboutBox->JvBehaviorLabel2->isVisible());
            QVERIFY(AboutBox->JvBehaviorLabel1->isVisible());
            // Polled, because the version line is filled only after the event loop has run.
            QTRY_COMPARE(AboutBox->JvBehaviorLabel2->text(), QStringLiteral("Version ") + ProductCodes::VersionString);
            QTRY_VERIFY(AboutBox->JvBehaviorLabel2->isVisible());
            QVERIFY(!ProductCodes::VersionString.isEmpty());
            QCOMPARE(AboutBox->windowTitle(), QStringLiteral("About"));
            // BitBtn1 closes the box. Its labels then report not visible because their parent is
            // hidden, which lets the second round start from scratch.
            AboutBox->BitBtn1->click();
            QVERIFY(!AboutBox->isVisible());
            QVERIFY(!AboutBox->JvBehaviorLabel1->isVisible());
        }
    }
};

// QTEST_MAIN creates the QApplication the widget tests need and runs every private slot in
// TestPopups.
QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
