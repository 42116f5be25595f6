// Layout files per user, the window and splitter section, the splitter bounds on the real window, and themes.
#include "app/common/ProductCodes.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/layouts/GridLayouts.h"
#include "app/ui/layouts/MainLayouts.h"
#include "app/ui/MainUnit.h"
#include "app/ui/layouts/PageSplitter.h"
#include "app/ui/settings/Themes.h"
#include "platform/grid/FilterHeader.h"
#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"
#include "platform/ribbon/RibbonBar.h"
#include "tests/app/layouts/LayoutFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A model whose columns are the given fields, with a few rows of text.
std::unique_ptr<QStandardItemModel> model_of(const QStringList &fields)
{
    // Three rows per column; each cell holds the field's first two letters plus the row number, so
    // "gagesn" gives "ga0", "ga1", "ga2", and the header text is the field name itself.
    auto model = std::make_unique<QStandardItemModel>(3, int(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, fields[c], Qt::DisplayRole);
        for (int r = 0; r < 3; ++r)
            model->setData(model->index(r, c), QStringLiteral("%1%2").arg(fields[c].left(2)).arg(r));
    }
    return model;
}

QByteArray bytes_of(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QColor pixel_at(QWidget *widget, QPoint point)
{
    // The widget is rendered into an image first, so the colour is what it actually paints; the
    // point is in the widget's own coordinates.
    return widget->grab().toImage().pixelColor(point);
}

}  // namespace

// Each test function gets its own user data folder from init, so files written by one case are
// never seen by the next; the grid views are created on the stack per case and point at models
// built with model_of.
class TestLayouts : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row; assigning dir_
        // destroys the previous QTemporaryDir, which removes its folder.
        dir_ = layoutfixture::freshUserData();
    }

    void userNameStaysInsideTheFolder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("part");
        QTest::newRow("plain") << "chief" << "chief";
        QTest::newRow("dots, dash, underscore") << "j.doe_2-b" << "j.doe_2-b";
        // Characters outside letters, digits, dot, dash and underscore are percent-encoded: "/"
        // becomes %2F and the blank %20, so "../x y" cannot name a parent folder.
        QTest::newRow("parent folder and blank") << "../x y" << "..%2Fx%20y";
        QTest::newRow("backslash") << "..\\..\\x" << "..%5C..%5Cx";
        // The percent sign itself becomes %25, so an encoded name never collides with a user name
        // that literally contains "%2F".
        QTest::newRow("percent itself") << "100%" << "100%25";
        // Each UTF-8 byte is encoded on its own: "ë" is the two bytes C3 AB.
        QTest::newRow("accented") << QString::fromUtf8("Zoë") << "Zo%C3%AB";
        QTest::newRow("empty") << "" << "";
    }
    void userNameStaysInsideTheFolder()
    {
        QFETCH(QString, user);
        QFETCH(QString, part);
        QCOMPARE(layout_user_part(user), part);
        const QString path = layout_file_path(2, user);
        // The path is the user data folder, "TarnwickGrid", the file number, the encoded user and
        // ".ini"; for "chief" and file 2 that ends in "TarnwickGrid2chief.ini".
        QCOMPARE(path, ProductCodes::UserDataPath + QStringLiteral("TarnwickGrid2") + part + QStringLiteral(".ini"));

        // Written for real: the four files land in the folder and nowhere else.
        GridView a, b, c, d;
        const auto model = model_of({QStringLiteral("gagesn")});
        for (GridView *v : {&a, &b, &c, &d})
            v->setModel(model.get());
        // Only the first view gets a name; the other three keep an empty object name and still get
        // a file each.
        a.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
        QVERIFY(GridLayouts({&a, &b, &c, &d}).store(user));
        QVERIFY(write_window_layout(user, WindowLayout()));
        const QStringList files = QDir(ProductCodes::UserDataPath).entryList(QDir::Files);
        // Exactly four files: the window layout goes into one of the grid files rather than a
        // fifth.
        QCOMPARE(files.size(), 4);
        for (int n = 1; n <= 4; ++n)
            QVERIFY2(files.contains(QFileInfo(layout_file_path(n, user)).fileName()), qPrintable(files.join(u',')));
        // The fixture folder itself stays empty, so none of the names above climbed out of the
        // user data folder.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList());
    }

    // Stored with fields a layout knows, restored into a table that dropped one field and gained another.
    void roundTripWithFieldAddedAndDropped()
    {
        const auto before = model_of({"gagesn", "GageType", "duedate", "frequency", "GageLocation"});
        GridView find, overdue, history, checkin;
        find.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
        history.setObjectName(QStringLiteral("cxCalibrationHistoryGridDBTableView1"));
        for (GridView *v : {&find, &overdue, &history, &checkin})
            v->setModel(before.get());
        find.setColumnWidth(0, 123);
        // The order becomes duedate, gagesn, GageType, frequency, GageLocation; the sort and group
        // calls below still use the model's column numbers.
        find.moveColumn(2, 0);                                   // duedate first
        find.sortByColumn(3, Qt::DescendingOrder);               // frequency
        find.groupByColumn(1);                                   // GageType
        find.setColumnVisible(4, false);                         // GageLocation hidden (as the column chooser does)
        find.setColumnFilter(0, QStringLiteral("GA"));
        history.setColumnFilter(0, QStringLiteral("GA"));
        QVERIFY(GridLayouts({&find, &overdue, &history, &checkin}).store(QStringLiteral("A")));

        // GageType dropped, Label added at the front.
        const auto after = model_of({"Label", "gagesn", "duedate", "frequency", "GageLocation"});
        GridView find2, overdue2, history2, checkin2;
        find2.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
        history2.setObjectName(QStringLiteral("cxCalibrationHistoryGridDBTableView1"));
        for (GridView *v : {&find2, &overdue2, &history2, &checkin2})
            v->setModel(after.get());
        // The restoring table lacks GageType and has Label in front, so every column must be found
        // by field name, not by index.
        GridLayouts(std::array<GridView *, 4>{&find2, &overdue2, &history2, &checkin2}).restore(QStringLiteral("A"));

        // Restore only rearranges the columns the model already has; it adds none for stored
        // fields and removes none the file does not know.
        QCOMPARE(find2.columnCount(), 5);                         // nothing created, nothing deleted
        QCOMPARE(find2.columnWidth(find2.columnOfField("gagesn")), 123);
        QCOMPARE(find2.columnPosition(find2.columnOfField("duedate")), 0);
        QCOMPARE(find2.columnPosition(find2.columnOfField("gagesn")), 1);
        // Stored order without GageType is duedate 0, gagesn 1, frequency 2, GageLocation 3;
        // Label, unknown to the file, takes the next place, 4.
        QCOMPARE(find2.columnPosition(find2.columnOfField("Label")), 4);   // unknown to the file: after the stored ones
        QVERIFY(!find2.isColumnVisible(find2.columnOfField("GageLocation")));
        QVERIFY(find2.isColumnVisible(find2.columnOfField("Label")));
        // The sort is matched by field: frequency is column 3 of the new model and keeps its
        // descending order.
        const QList<QPair<int, Qt::SortOrder>> sorting{{find2.columnOfField("frequency"), Qt::DescendingOrder}};
        QCOMPARE(find2.sortColumns(), sorting);
        // Grouping was on GageType, which the new model lacks, so no group is left rather than a
        // group on some other column.
        QVERIFY(find2.groupColumns().isEmpty());                  // the grouped field is gone
        QCOMPARE(find2.columnFilter(find2.columnOfField("gagesn")), QStringLiteral("GA"));
        // Both views had the filter "GA" when stored; only the Find Gage file brought it back.
        QVERIFY(history2.columnFilter(history2.columnOfField("gagesn")).isEmpty());   // file 3 keeps no filter
    }

    void filterStoredForFilesOneTwoAndFour_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("stored");
        QTest::newRow("Find Gage") << 1 << true;
        QTest::newRow("Overdue") << 2 << true;
        QTest::newRow("Calibration History") << 3 << false;
        QTest::newRow("Check-In") << 4 << true;
    }
    void filterStoredForFilesOneTwoAndFour()
    {
        QFETCH(int, number);
        QFETCH(bool, stored);
        const auto model = model_of({"gagesn"});
        std::array<std::unique_ptr<GridView>, 4> views;
        std::array<GridView *, 4> raw{};
        for (int i = 0; i < 4; ++i) {
            views[i] = std::make_unique<GridView>();
            // Views are named View1 to View4, so file n holds the section "Viewn/gagesn" and the
            // check below can name it from the row number alone.
            views[i]->setObjectName(QStringLiteral("View%1").arg(i + 1));
            views[i]->setModel(model.get());
            views[i]->setColumnFilter(0, QStringLiteral("x"));
            raw[i] = views[i].get();
        }
        // Every view has the same filter "x", so a difference between files can only come from the
        // file number.
        GridLayouts(raw).store(QStringLiteral("u"));
        const IniFile file(layout_file_path(number, QStringLiteral("u")));
        // Sections are named after the view and the field, joined by "/"; the Filter key is
        // present in files 1, 2 and 4 only.
        QCOMPARE(file.hasKey(QStringLiteral("View%1/gagesn").arg(number), QStringLiteral("Filter")), stored);
    }

    // User B closing writes B's files; A's stay byte for byte. A new user C gets the design, not A's layout.
    void otherUsersFilesUntouched()
    {
        const auto model = model_of({"gagesn", "duedate"});
        GridView find, overdue, history, checkin;
        find.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
        overdue.setObjectName(QStringLiteral("cxOverdueGridDBTableView1"));
        history.setObjectName(QStringLiteral("cxCalibrationHistoryGridDBTableView1"));
        checkin.setObjectName(QStringLiteral("cxCheckinGridDBTableView1"));
        for (GridView *v : {&find, &overdue, &history, &checkin})
            v->setModel(model.get());
        // The width the view has before any restore is taken as the design width.
        const int designWidth = find.columnWidth(0);
        GridLayouts layouts({&find, &overdue, &history, &checkin});

        // With no file for A yet, restore leaves the design layout in place.
        layouts.restore(QStringLiteral("A"));   // nothing stored yet: the design
        find.setColumnWidth(0, designWidth + 77);
        QVERIFY(layouts.store(QStringLiteral("A")));
        WindowLayout mine;
        mine.EditGageSplitter = 444;
        QVERIFY(write_window_layout(QStringLiteral("A"), mine));
        // A's four files are kept byte for byte before any other user touches the folder.
        QByteArray filesOfA[4];
        for (int n = 1; n <= 4; ++n)
            filesOfA[n - 1] = bytes_of(layout_file_path(n, QStringLiteral("A")));

        // C has no files, so restore resets the width to the design, not to A's design + 77 still
        // showing on the view.
        layouts.restore(QStringLiteral("C"));
        QCOMPARE(find.columnWidth(0), designWidth);
        find.setColumnWidth(0, designWidth + 5);
        // B stores from the same views after C's restore, with its own width, into its own files
        // only.
        QVERIFY(layouts.store(QStringLiteral("B")));
        QVERIFY(write_window_layout(QStringLiteral("B"), WindowLayout()));

        for (int n = 1; n <= 4; ++n) {
            // Each of A's files is unchanged while B's files now exist beside them.
            QCOMPARE(bytes_of(layout_file_path(n, QStringLiteral("A"))), filesOfA[n - 1]);
            QVERIFY(QFile::exists(layout_file_path(n, QStringLiteral("B"))));
        }
        QCOMPARE(read_window_layout(QStringLiteral("A")).EditGageSplitter, 444);
        layouts.restore(QStringLiteral("A"));
        // Restoring A again brings back A's stored width, not B's design + 5.
        QCOMPARE(find.columnWidth(0), designWidth + 77);
    }

    // Storing writes a file anew; the window section is added afterwards and keeps the grid sections.
    void storeRewritesTheFileAndSplitterIsAdded()
    {
        const QString path = layout_file_path(1, QStringLiteral("u"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An older file with an unrelated section and a stale window section, in CRLF lines.
        f.write("[Junk]\r\nOld=1\r\n[Splitter]\r\nWindowWidth=900\r\n");
        f.close();
        const auto model = model_of({"gagesn"});
        GridView find;
        find.setObjectName(QStringLiteral("cxFindGageGridDBTableView1"));
        find.setModel(model.get());
        // Views 2 to 4 are null; store still succeeds with only the first view.
        QVERIFY(GridLayouts({&find, nullptr, nullptr, nullptr}).store(QStringLiteral("u")));
        IniFile stored(path);
        QVERIFY(!stored.hasSection(QStringLiteral("Junk")));
        // Both old sections are gone: storing replaces the whole file instead of merging into it,
        // the window section included.
        QVERIFY(!stored.hasSection(QStringLiteral("Splitter")));

        WindowLayout layout;
        layout.WindowWidth = 800;
        layout.WindowMax = true;
        // The window section is written after the grid store into the same file 1.
        QVERIFY(write_window_layout(QStringLiteral("u"), layout));
        // The file is read again so the check sees what write_window_layout left on disk.
        stored = IniFile(path);
        QVERIFY(stored.hasSection(QStringLiteral("cxFindGageGridDBTableView1/gagesn")));
        // All eight keys are written, in this fixed order, even those left at their defaults.
        QCOMPARE(stored.keys(QStringLiteral("Splitter")),
                 QStringList({"WindowWidth", "WindowHeight", "WindowMax", "CalDataSplitter", "CalHistorySplitter",
                              "EditGageSplitter", "EditGageCaptionWidth", "CalDataCaptionWidth"}));
        // A boolean is written as "1".
        QCOMPARE(stored.readString(QStringLiteral("Splitter"), QStringLiteral("WindowMax")), QStringLiteral("1"));
    }

    void windowLayoutDefaultsAndFloors_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QList<int>>("expected");   // width, height, max, cal data, cal history, edit gage, captions
        // Defaults with no file: 676 by 626, not maximised, splitters 289, 291 and 300, both
        // captions 60.
        QTest::newRow("no file") << QByteArray() << QList<int>{676, 626, 0, 289, 291, 300, 60, 60};
        // Width and height are raised to at least 500 and 480.
        QTest::newRow("too small") << QByteArray("WindowWidth=300\r\nWindowHeight=200\r\n")
                                   << QList<int>{500, 480, 0, 289, 291, 300, 60, 60};
        QTest::newRow("all given") << QByteArray("WindowWidth=900\r\nWindowHeight=700\r\nWindowMax=1\r\n"
                                                 "CalDataSplitter=10\r\nCalHistorySplitter=20\r\nEditGageSplitter=30\r\n"
                                                 "EditGageCaptionWidth=40\r\nCalDataCaptionWidth=50\r\n")
                                   << QList<int>{900, 700, 1, 10, 20, 30, 40, 50};
        // A value that is not a number, or is empty, falls back to its default.
        QTest::newRow("unreadable values") << QByteArray("WindowWidth=wide\r\nEditGageSplitter=\r\n")
                                           << QList<int>{676, 626, 0, 289, 291, 300, 60, 60};
        // Captions keep 20 pixels and leave the window 100 for the values.
        QTest::newRow("captions wider than the window") << QByteArray("WindowWidth=900\r\nEditGageCaptionWidth=2147483647\r\n"
                                                                      "CalDataCaptionWidth=5000\r\n")
                                                        << QList<int>{900, 626, 0, 289, 291, 300, 800, 800};
        // Both captions are raised to 20, from the lowest int as from 0, with no overflow.
        QTest::newRow("captions below nothing") << QByteArray("EditGageCaptionWidth=-2147483648\r\nCalDataCaptionWidth=0\r\n")
                                                << QList<int>{676, 626, 0, 289, 291, 300, 20, 20};
    }
    void windowLayoutDefaultsAndFloors()
    {
        QFETCH(QByteArray, section);
        QFETCH(QList<int>, expected);
        // The "no file" row writes nothing; init's fresh folder ensures no earlier row's file is
        // left.
        if (!section.isEmpty()) {
            QFile f(layout_file_path(1, QStringLiteral("u")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The QFile is closed when this block ends, so the contents are on disk before the
            // read below.
            f.write("[Splitter]\r\n" + section);
        }
        const WindowLayout l = read_window_layout(QStringLiteral("u"));
        // The fields are gathered in the same order as the expected list, with WindowMax as 0 or
        // 1.
        QCOMPARE((QList<int>{l.WindowWidth, l.WindowHeight, int(l.WindowMax), l.CalDataSplitter, l.CalHistorySplitter,
                             l.EditGageSplitter, l.EditGageCaptionWidth, l.CalDataCaptionWidth}),
                 expected);
    }

    void splitterBounds_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("placed");
        // Edit Gage bar: at least 279 and at most extent − 30; 50 in 800 becomes 279.
        QTest::newRow("edit gage: floor") << "edit" << 50 << 800 << 279;
        QTest::newRow("edit gage: free") << "edit" << 500 << 800 << 500;
        // 790 is past 800 − 30, so the bar goes to 770.
        QTest::newRow("edit gage: last 30 pixels") << "edit" << 790 << 800 << 770;
        // With extent 290 the right bound 260 lies below the floor 279, and the right bound wins.
        QTest::newRow("edit gage: right bound beats floor") << "edit" << 100 << 290 << 260;
        // The upright calibration bar has a floor of 229 and the same 30-pixel right margin.
        QTest::newRow("calibration upright: floor") << "left-right" << 100 << 800 << 229;
        QTest::newRow("calibration upright: free") << "left-right" << 400 << 800 << 400;
        QTest::newRow("calibration upright: last 30 pixels") << "left-right" << 780 << 800 << 770;
        // Extent 240 gives a right bound of 210, again below the floor, and 210 is placed.
        QTest::newRow("calibration upright: right bound beats floor") << "left-right" << 100 << 240 << 210;
        QTest::newRow("calibration level: free") << "up-down" << 400 << 700 << 400;
        // The level bar keeps 120 pixels below it: 650 in 700 becomes 580.
        QTest::newRow("calibration level: below height - 120") << "up-down" << 650 << 700 << 580;
        QTest::newRow("calibration level: floor") << "up-down" << 100 << 700 << 279;
        // Extent 380 gives an upper bound of 260, under the floor 279; here the floor wins, unlike
        // the upright bars.
        QTest::newRow("calibration level: low notebook, floor wins") << "up-down" << 300 << 380 << 279;
        QTest::newRow("inspector caption: room enough") << "caption" << 60 << 300 << 60;
        QTest::newRow("inspector caption: exactly 100 left") << "caption" << 200 << 300 << 200;
        // A caption leaves 100 pixels of the extent for the values: 300 − 100 caps 250 at 200.
        QTest::newRow("inspector caption: narrowed") << "caption" << 250 << 300 << 200;
    }
    void splitterBounds()
    {
        QFETCH(QString, bar);
        QFETCH(int, asked);
        QFETCH(int, extent);
        QFETCH(int, placed);
        if (bar == QLatin1String("edit"))
            QCOMPARE(edit_gage_splitter_bound(asked, extent), placed);
        else if (bar == QLatin1String("left-right"))
            QCOMPARE(calibration_left_right_bound(asked, extent), placed);
        else if (bar == QLatin1String("up-down"))
            QCOMPARE(calibration_up_down_bound(asked, extent), placed);
        else
            QCOMPARE(inspector_caption_width(asked, extent), placed);
    }

    // The bars of the real window: placed from the file, pushed back into range, dragged, and written at closing.
    void barsOfTheWindow()
    {
        // An empty user name selects the file the form itself reads at show and writes at save.
        QFile f(layout_file_path(1, QString()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // EditGageSplitter is under its floor, and both calibration bars ask for far more than any
        // window has.
        f.write("[Splitter]\r\nWindowWidth=900\r\nWindowHeight=700\r\nEditGageSplitter=50\r\n"
                "CalDataSplitter=5000\r\nCalHistorySplitter=5000\r\nCalDataCaptionWidth=70\r\n");
        f.close();
        TMainForm form;
        form.show();   // the show handler reads the window and the bars
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(900, 700));
        auto *edit = form.findChild<PageSplitter *>(QStringLiteral("EditGageSplitter"));
        auto *upright = form.findChild<PageSplitter *>(QStringLiteral("CalibrationEditSplitter"));
        auto *level = form.findChild<PageSplitter *>(QStringLiteral("CalibrationHistorySplitter"));
        QVERIFY(edit && upright && level);

        form.Notebook1->setCurrentIndex(mpEditGage);
        // The bar is placed when its page shows, hence the wait; 50 is raised to the floor 279.
        QTRY_COMPARE(edit->position(), 279);
        QCOMPARE(edit->sizes().at(0), 279);
        QCOMPARE(edit->handle(1)->geometry().x(), 279);
        // The handle is 9 pixels wide and starts exactly at the bar's position.
        QCOMPARE(edit->handle(1)->width(), 9);
        form.Notebook1->setCurrentIndex(mpCalibration);
        // Asked to go past its bound, the bar stops there, or sooner where the results' least width holds it: its
        // position is where it stands.
        QTRY_COMPARE(upright->position(), upright->handle(1)->geometry().x());
        QVERIFY(upright->position() <= upright->extent() - 30);
        QVERIFY(upright->position() > 229);
        // 5000 is cut to extent − 120, or to 279 if that is less.
        QCOMPARE(level->position(), qMax(279, level->extent() - 120));

        // A drag lands within the bounds as well; a bar on a hidden page is bounded when its page shows.
        form.Notebook1->setCurrentIndex(mpEditGage);
        // (The picture and test points keep a least width: the bar stops there, and its position is where it stands.)
        edit->place(edit->extent() + 100);
        // A drag past the end is held as well, and the reported position is where the handle is.
        QCOMPARE(edit->position(), edit->handle(1)->geometry().x());
        QVERIFY(edit->position() <= edit->extent() - 30);
        // A position inside the bounds is taken exactly.
        adjust_edit_gage_items_splitter(form, 320);
        QCOMPARE(edit->position(), 320);
        QCOMPARE(edit->handle(1)->geometry().x(), 320);

        // A smaller window brings the bar back into range.
        edit->place(800);
        QCOMPARE(edit->position(), edit->handle(1)->geometry().x());
        // Shrinking the window leaves the bar at 800, beyond the new range, until the resize
        // brings it back.
        form.resize(650, 620);
        // 830 is 800 plus the 30-pixel margin: below it, a bar at 800 is out of range.
        QTRY_VERIFY(edit->extent() < 830);
        QTRY_COMPARE(edit->position(), edit->handle(1)->geometry().x());
        QVERIFY(edit->position() <= edit->extent() - 30);
        form.resize(900, 700);
        QTRY_VERIFY(edit->extent() > 830);
        // The bar is set to 320 again after growing back, so the saved value is known.
        adjust_edit_gage_items_splitter(form, 320);

        QVERIFY(save_window_layout(form));
        const WindowLayout saved = read_window_layout(QString());
        QCOMPARE(saved.EditGageSplitter, 320);
        // The calibration bars are saved where they stand, not the 5000 the file asked for.
        QCOMPARE(saved.CalDataSplitter, upright->position());
        QCOMPARE(saved.CalHistorySplitter, level->position());
        QCOMPARE(saved.WindowWidth, 900);
        QCOMPARE(saved.WindowMax, false);
        // The caption width read as 70 is never saved wider.
        QVERIFY(saved.CalDataCaptionWidth <= 70);
    }

    void savedBarIsWhereItStands_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("rightPane");   // the least width of the picture and test points
        // At 600 wide, 628 is past the range and the 260-pixel right pane pushes the bar further
        // left.
        QTest::newRow("narrow window, wide test points") << 600 << 628 << 260;
        QTest::newRow("narrow window, bar in range") << 600 << 300 << 200;
        QTest::newRow("wide window") << 1100 << 628 << 260;
    }
    // The Edit Gage bar held back by the panes' least widths: what is saved is where the bar stands, not where the
    // layout file asked for it.
    void savedBarIsWhereItStands()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, stored);
        QFETCH(int, rightPane);
        QFile f(layout_file_path(1, QString()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Splitter]\r\nWindowWidth=%1\r\nWindowHeight=620\r\nEditGageSplitter=%2\r\n")
                    .arg(windowWidth).arg(stored).toLatin1());
        f.close();
        TMainForm form;
        auto *edit = form.findChild<PageSplitter *>(QStringLiteral("EditGageSplitter"));
        QVERIFY(edit && edit->count() == 2);
        // The least width is set before show, so the first layout already honours it.
        edit->widget(1)->setMinimumWidth(rightPane);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Notebook1->setCurrentIndex(mpEditGage);
        // Waiting until the page is visible and the right pane has reached its least width.
        QTRY_VERIFY(edit->isVisible() && edit->widget(1)->width() >= rightPane);
        // A short wait lets pending layout passes finish before the handle is read.
        QTest::qWait(20);
        const int standing = edit->handle(1)->geometry().x();
        QVERIFY(edit->widget(1)->width() >= rightPane);
        QCOMPARE(edit->position(), standing);
        QVERIFY(save_window_layout(form));
        // The saved value is the standing handle position, e.g. less than 628 in the first row.
        QCOMPARE(read_window_layout(QString()).EditGageSplitter, standing);
    }

    // The calibration editor grows with the window (half of what the page gains goes to it, half to the history),
    // and the bar comes back to its stored place when the window does.
    void calibrationEditorGrowsWithTheWindow()
    {
        QFile f(layout_file_path(1, QString()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the history bar is given, at 291, in a window of the default size 676 by 626.
        f.write("[Splitter]\r\nWindowWidth=676\r\nWindowHeight=626\r\nCalHistorySplitter=291\r\n");
        f.close();
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Notebook1->setCurrentIndex(mpCalibration);
        auto *level = form.findChild<PageSplitter *>(QStringLiteral("CalibrationHistorySplitter"));
        QVERIFY(level);
        // The page must show before the bar is placed.
        QTRY_COMPARE(level->position(), 291);
        const int extent = level->extent();
        form.resize(1280, 1024);
        QTRY_VERIFY(level->extent() > extent + 300);
        const int gained = level->extent() - extent;
        // The bar moves down by half of what the page gains: a gain of 400 puts it at 491, with
        // one pixel of rounding allowed.
        QVERIFY2(qAbs(level->position() - (291 + gained / 2)) <= 1, qPrintable(QString::number(level->position())));
        // The lower pane still keeps more than the 120 pixels the bar's bound reserves.
        QVERIFY(level->sizes().at(1) > 120);
        form.resize(676, 626);
        QTRY_COMPARE(level->extent(), extent);
        // Back at the old size, the bar returns to exactly 291, so the halving is undone without
        // drift.
        QCOMPARE(level->position(), 291);
    }

    // The "Custom Reports" toolbar works only when there is room for it.
    void customReportsToolbarNeedsRoom_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("enabled");
        // 150 pixels is the limit: 149 disables the toolbar and 150 enables it.
        QTest::newRow("149") << 149 << false;
        QTest::newRow("150") << 150 << true;
        QTest::newRow("300") << 300 << true;
    }
    void customReportsToolbarNeedsRoom()
    {
        QFETCH(int, width);
        QFETCH(bool, enabled);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Switching the ribbon page makes the toolbar visible; its enabled state then depends on
        // its width alone.
        form.AdvToolBarPager1->setCurrentIndex(mpCheckIn);   // its page shown (pages stay disabled: nothing loads)
        QWidget *toolbar = form.findChild<QWidget *>(QStringLiteral("AdvToolBar19"));
        QVERIFY(toolbar && toolbar->isVisible());
        // The ribbon never squeezes a group: the toolbar keeps its 150 pixels and is usable as the window opens.
        QVERIFY(toolbar->width() >= 150);
        QVERIFY(toolbar->isEnabled());
        // Without clearing the minimum width, the resize below could not go under 150.
        toolbar->setMinimumWidth(0);   // the rule itself, for a toolbar made narrower all the same
        // A first resize to the other side of the limit makes the second one cross it: for 150 it
        // goes to 149 first, for the others to 150.
        toolbar->resize(width == 150 ? 149 : 150, toolbar->height());   // from the other side of the limit
        toolbar->resize(width, toolbar->height());
        QCOMPARE(toolbar->isEnabled(), enabled);
        // The three page globals outlive the form; setting them all to mpOverdue gives the next
        // test a known starting page.
        TarnwickTypes::current_page = TarnwickTypes::previous_page = TarnwickTypes::new_page = mpOverdue;
    }

    void windowSizeFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("stored size") << QByteArray("WindowWidth=820\r\nWindowHeight=640\r\n") << QSize(820, 640) << false;
        // Raised to 500 x 480 by the reading, then to the window's own minimum.
        QTest::newRow("too small") << QByteArray("WindowWidth=300\r\nWindowHeight=200\r\n") << QSize(600, 600) << false;
        // With WindowMax set, the size stored is not checked, only that the window is maximised.
        QTest::newRow("maximised") << QByteArray("WindowWidth=300\r\nWindowHeight=200\r\nWindowMax=1\r\n") << QSize() << true;
    }
    void windowSizeFromTheFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(QSize, size);
        QFETCH(bool, maximized);
        QFile f(layout_file_path(1, QString()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Splitter]\r\n" + section);
        f.close();
        TMainForm form;
        // The layout is applied without showing the form.
        load_window_layout(form);
        QCOMPARE(form.isMaximized(), maximized);
        if (!maximized)
            QCOMPARE(form.size(), size);
    }

    // Blue gives the grid headers their sky blue; Silver takes it away. The filter row keeps its colour.
    void themeChangesHeadersNotTheFilterRow()
    {
        TMainForm form;
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto model = model_of({"gagesn", "duedate"});
        // All four grids get a model, so each has a header to theme.
        GridView *grids[] = {form.cxFindGageGridDBTableView1, form.cxOverdueGridDBTableView1,
                             form.cxCheckinGridDBTableView1, form.cxCalibrationHistoryGridDBTableView1};
        for (GridView *grid : grids)
            grid->setModel(model.get());
        // Sky blue is the header colour under Blue; the pale yellow is the filter row's own colour
        // under every theme.
        const QColor skyBlue(166, 202, 240), filterRow(255, 245, 190);

        apply_theme(form, thBlue);
        // theme_matches tells whether the form is in the given theme.
        QVERIFY(theme_matches(form, thBlue));
        form.Notebook1->setCurrentIndex(mpFindGage);
        GridView *find = form.cxFindGageGridDBTableView1;
        // Ten pixels into the first header section and four down, inside its painted area.
        const QPoint inHeader(find->header()->sectionViewportPosition(0) + 10, 4);
        QCOMPARE(pixel_at(find->header(), inHeader), skyBlue);
        // The header carries one filter editor per column; the first must be shown on the visible
        // Find Gage page.
        QLineEdit *editor = find->header()->filterEditor(0);
        QVERIFY(editor && editor->isVisible());
        const QPoint inEditor(editor->width() / 2, editor->height() / 2);
        // The middle of the editor is sampled, away from its frame.
        QCOMPARE(pixel_at(editor, inEditor), filterRow);

        apply_theme(form, thSilver);
        QVERIFY(theme_matches(form, thSilver));
        QVERIFY(!theme_matches(form, thBlue));
        // Silver reaches the ribbon pager as well as every grid.
        QCOMPARE(form.AdvToolBarPager1->theme(), int(thSilver));
        for (GridView *grid : grids)
            QCOMPARE(grid->theme(), int(thSilver));
        // The header loses the sky blue while the filter editor below keeps its yellow.
        QVERIFY(pixel_at(find->header(), inHeader) != skyBlue);
        QCOMPARE(pixel_at(editor, inEditor), filterRow);
    }

    void themeOutsideTheRangeChangesNothing_data()
    {
        QTest::addColumn<int>("theme");
        // -1 and 3 lie outside the themes the form accepts.
        QTest::newRow("-1") << -1;
        QTest::newRow("3") << 3;
    }
    void themeOutsideTheRangeChangesNothing()
    {
        QFETCH(int, theme);
        TMainForm form;
        apply_theme(form, theme);
        // The pager keeps its design theme, thBlue.
        QCOMPARE(form.AdvToolBarPager1->theme(), int(thBlue));   // the design look
        // The grids keep -1, a theme never set.
        QCOMPARE(form.cxFindGageGridDBTableView1->theme(), -1);
        // theme_matches also rejects a theme outside the range.
        QVERIFY(!theme_matches(form, theme));
    }
};

// QTEST_MAIN builds a full QApplication, which the widget and pixel tests need.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
