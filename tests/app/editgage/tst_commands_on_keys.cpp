// Commands over gages work on the gages the user chose, by their keys, whatever moves the rows in between (a cell
// editor handing its value over, the question, the rows read again); a gage just added is found again by its key.
#include "tests/app/editgage/WindowFixture.h"

#include "app/data/DataUnit1.h"
#include "app/ui/editgage/EditGagePage.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"

#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace TarnwickTypes;
using editgagefixture::click_tab;
using editgagefixture::type_in_row;
using editgagefixture::Window;

namespace {

// Seven gages; G-0001 and G-0007 with a calibration and a test point each; G-0003 with a picture.
QStringList gages(const QString &picture)
{
    return {"INSERT INTO gagemaster (gagesn, GageLocation, GageDescription, frequency, duedate) VALUES "
            "('G-0001', 'Shop', 'One', 12, '2031-01-01 00:00:00'), ('G-0002', 'Shop', 'Two', 12, '2031-01-01 00:00:00'), "
            "('G-0003', 'Shop', 'Three', 12, '2031-01-01 00:00:00'), ('G-0004', 'Shop', 'Four', 12, '2031-01-01 00:00:00'), "
            "('G-0005', 'Shop', 'Five', 12, '2031-01-01 00:00:00'), ('G-0006', 'Shop', 'Six', 12, '2031-01-01 00:00:00'), "
            "('G-0007', 'Shop', 'Seven', 12, '2031-01-01 00:00:00')",
            QStringLiteral("UPDATE gagemaster SET picturelink = '%1' WHERE gagesn = 'G-0003'").arg(picture),
            "INSERT INTO calibrationheader (gage_id, calibrationdate, NumUses) VALUES (1, '2020-03-04 00:00:00', 1), "
            "(7, '2020-03-05 00:00:00', 1)",
            "INSERT INTO testpoints (gage_id, test_point) VALUES (1, 'P1'), (7, 'P7')"};
}

QVariant stored(const QString &sql)
{
    return DataModule1->ADOConnection1.scalar(sql);
}

QToolButton *button(const char *name)
{
    return MainForm->findChild<QToolButton *>(QLatin1String(name));
}


int row_of(const QString &serial)
{
    Dataset &master = DataModule1->MasterTable;
    const int column = master.fieldIndex(QStringLiteral("gagesn"));
    for (int row = 0; row < master.recordCount(); ++row)
        if (master.valueAt(row, column).toString() == serial)
            return row;
    return -1;
}

QString serial_at(int row)
{
    Dataset &master = DataModule1->MasterTable;
    return row < 0 ? QString() : master.valueAt(row, master.fieldIndex(QStringLiteral("gagesn"))).toString();
}


}  // namespace

class TestCommandsOnKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;

    void start()
    {
        w_ = std::make_unique<Window>();
        QVERIFY(w_->start(gages(QString())));
        MainForm->show();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        click_tab(mpFindGage);
    }

private slots:
    void cleanup() { w_.reset(); }

    void deleteRowDeletesTheChosenGages_data();
    void deleteRowDeletesTheChosenGages();
    void newGageIsFoundAgainByItsKey_data();
    void newGageIsFoundAgainByItsKey();
};

void TestCommandsOnKeys::deleteRowDeletesTheChosenGages_data()
{
    QTest::addColumn<QString>("typedOn");       // the gage whose cell editor is left open, typed into
    QTest::addColumn<QStringList>("selected");  // the gages selected when Delete Row is clicked
    QTest::newRow("editor open on another gage") << "G-0001" << QStringList{"G-0007"};
    QTest::newRow("editor open on another gage, two selected") << "G-0001" << QStringList{"G-0003", "G-0007"};
    QTest::newRow("editor open on a gage after the chosen") << "G-0007" << QStringList{"G-0001"};
}

void TestCommandsOnKeys::deleteRowDeletesTheChosenGages()
{
    QFETCH(QString, typedOn);
    QFETCH(QStringList, selected);
    start();
    GridView *view = MainForm->cxFindGageGridDBTableView1;
    QTreeView *tree = view->treeView();
    view->setFocusedSourceRow(row_of(typedOn), true);
    const QModelIndex cell = tree->currentIndex().siblingAtColumn(view->columnOfField(QStringLiteral("GageLocation")));
    QVERIFY(cell.isValid());
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(editor, "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Typed7"));
    // The chosen rows, the editor left open on its own row.
    tree->selectionModel()->clearSelection();
    for (const QString &serial : selected) {
        QVERIFY(row_of(serial) >= 0);
        view->selectSourceRow(row_of(serial));
    }
    QStringList nowSelected;
    for (int row : view->selectedSourceRows())
        nowSelected << serial_at(row);
    nowSelected.sort();
    QCOMPARE(nowSelected, selected);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));   // still typing

    w_->answer = 6;   // Yes
    button("DeleteRowButton")->click();
    QCOMPARE(w_->questions.size(), 1);

    for (const char *serial : {"G-0001", "G-0002", "G-0003", "G-0004", "G-0005", "G-0006", "G-0007"}) {
        const bool gone = selected.contains(serial);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE gagesn = '%1'").arg(serial)).toInt(),
                 gone ? 0 : 1);
    }
    // The calibrations and test points of the deleted gages went with them; the others' stay.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 1")).toInt(),
             selected.contains("G-0001") ? 0 : 1);
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM calibrationheader WHERE gage_id = 7")).toInt(),
             selected.contains("G-0007") ? 0 : 1);
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM testpoints WHERE gage_id = 1")).toInt(),
             selected.contains("G-0001") ? 0 : 1);
    // What was typed is stored on the gage it was typed on, and on no other.
    QCOMPARE(stored(QStringLiteral("SELECT GageLocation FROM gagemaster WHERE gagesn = '%1'").arg(typedOn)).toString(),
             QStringLiteral("Typed7"));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM gagemaster WHERE GageLocation = 'Typed7'")).toInt(), 1);
}

void TestCommandsOnKeys::newGageIsFoundAgainByItsKey_data()
{
    QTest::addColumn<QString>("saved");   // how the new gage is stored
    QTest::addColumn<bool>("picture");    // a picture chosen for it first
    QTest::newRow("Save Changes") << "Save Changes" << false;
    QTest::newRow("Save Changes, picture chosen") << "Save Changes" << true;
    QTest::newRow("page left, Yes") << "page" << false;
}

// Find Gage, Edit Gage, Add New Gage, typed, saved: the page stays on the new gage - the master table, the Find Gage
// rows and the picture box - so that what the user does next is done to it.
void TestCommandsOnKeys::newGageIsFoundAgainByItsKey()
{
    QFETCH(QString, saved);
    QFETCH(bool, picture);
    w_ = std::make_unique<Window>();
    Window *w = w_.get();
    QImage oldImage(16, 16, QImage::Format_RGB32);
    oldImage.fill(Qt::red);
    QImage newImage(16, 16, QImage::Format_RGB32);
    newImage.fill(Qt::green);
    QVERIFY(oldImage.save(w->path(QStringLiteral("old.png"))));
    QVERIFY(newImage.save(w->path(QStringLiteral("new.png"))));
    QVERIFY(w->start(gages(w->path(QStringLiteral("old.png"))), QStringLiteral("UsePictures=1\r\n")));
    MainForm->show();
    MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(MainForm));
    click_tab(mpFindGage);
    GridView *view = MainForm->cxFindGageGridDBTableView1;
    Dataset &master = DataModule1->MasterTable;
    QVERIFY(master.locate(QStringLiteral("gagesn"), {QStringLiteral("G-0003")}));
    view->setFocusedSourceRow(master.recNo(), true);
    button("EditGageButton")->click();
    QCOMPARE(MainForm->Notebook1->currentIndex(), int(mpEditGage));
    QVERIFY(!EditGagePage->Image1->pixmap().isNull());   // G-0003's picture

    button("AddNewGageButton")->click();
    QCOMPARE(master.state(), Dataset::State::Insert);
    type_in_row(QStringLiteral("gagesn"), QStringLiteral("N-1"));
    type_in_row(QStringLiteral("GageDescription"), QStringLiteral("New caliper"));
    if (picture) {
        w->chosenFiles = {w->path(QStringLiteral("new.png"))};
        InspectorBar *rows = EditGagePage->cxDBVerticalGrid1;
        const int pictureRow = rows->rowOfField(QStringLiteral("picturelink"));
        QVERIFY(pictureRow >= 0);
        QTest::mouseDClick(rows->captionLabel(pictureRow), Qt::LeftButton);
    }
    if (saved == "page") {
        w->answer = 6;
        click_tab(mpFindGage);
    } else {
        button("SaveChangesButton")->click();
    }
    const QVariant key = stored(QStringLiteral("SELECT gage_id FROM gagemaster WHERE gagesn = 'N-1'"));
    QVERIFY(key.isValid() && !key.isNull());
    QCOMPARE(master.fieldByName(QStringLiteral("gagesn")).asString(), QStringLiteral("N-1"));
    QCOMPARE(serial_at(view->focusedSourceRow()), QStringLiteral("N-1"));
    if (saved == "page")
        return;
    // The picture box shows the new gage's picture, or none: never the gage shown before.
    const QImage shown = EditGagePage->Image1->pixmap().toImage();
    QCOMPARE(shown.isNull(), !picture);
    if (picture)
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
}

QTEST_MAIN(TestCommandsOnKeys)
#include "tst_commands_on_keys.moc"
