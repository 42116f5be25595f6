// How the main window looks to a new user, in each theme, at the default size and in a narrow window: no ribbon
// caption is cut, every themed text is readable, and a screenshot of every page is saved to look at
// (main-<theme>-<width>-<page>.png in the test output folder, tests/support/TestOutput.h).
#include "../../support/Contrast.h"
#include "tests/support/TestOutput.h"
#include "../DataModuleFixture.h"

#include "app/common/ProductCodes.h"
#include "app/data/DataUnit1.h"
#include "app/data/TarnwickTypes.h"
#include "app/ui/calibration/CalibrationPage.h"
#include "app/ui/editgage/EditGagePage.h"
#include "app/ui/layouts/GridBinding.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainUnit.h"
#include "app/ui/settings/Themes.h"
#include "platform/grid/FilterBox.h"
#include "platform/grid/GridTheme.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupByBox.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// Three gages, one for each checkedout value 0, 1 and 2, plus a calibration row for gage_id 1, so
// every grid has rows in the screenshots.
const QStringList kRows{
    "INSERT INTO gagemaster (gagesn, GageDescription, GageType, duedate, checkedout) VALUES"
    " ('CAL-0001', 'Digital caliper 0-150 mm', 'Caliper', '2025-01-10 00:00:00', 0)",
    "INSERT INTO gagemaster (gagesn, GageDescription, GageType, duedate, checkedout) VALUES"
    " ('MIC-0001', 'Outside micrometer 0-25 mm', 'Micrometer', '2025-03-01 00:00:00', 1)",
    "INSERT INTO gagemaster (gagesn, GageDescription, GageType, duedate, checkedout) VALUES"
    " ('TW-0001', 'Torque wrench 20-100 Nm', 'Torque wrench', '2027-02-01 00:00:00', 2)",
    "INSERT INTO calibrationheader (gage_id, calibrationdate) VALUES (1, '2024-01-10 00:00:00')"};

// Indexed directly by the theme value in themedWindow_data, from thBlue to thBlack, so the names
// must stay in that order.
const char *const kThemeNames[] = {"blue", "silver", "black"};

// Class name and the "text" property, e.g. QToolButton "Refresh"; a widget without that property
// gives empty quotes. Used only in failure messages.
QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->property("text").toString());
}

}  // namespace

class TestMainLook : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    // Both are made in init and destroyed in cleanup, so each test function and data row starts on
    // a new form and data module.
    std::unique_ptr<TDataModule1> dm_;
    std::unique_ptr<TMainForm> form_;

    // Every text of the ribbon page keeps the width it needs, and the page fits without scrolling.
    void checkRibbonPage(int page)
    {
        RibbonBar *ribbon = form_->AdvToolBarPager1;
        QWidget *content = ribbon->page(page);
        // All descendants are searched, not only direct children, because buttons and labels sit
        // inside the ribbon groups.
        for (QWidget *w : content->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(content)
                || !(qobject_cast<QToolButton *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QLabel *>(w)))
                continue;
            // A size below the size hint means the text is cut or elided.
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(describe(w)));
            QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(describe(w)));
            // Inside the page (which scrolls), never cut by its group.
            const QRect inPage(w->mapTo(content, QPoint(0, 0)), w->size());
            // The rectangle is mapped into the page's own coordinates, so a widget pushed past the
            // page's edge fails here even though its group still shows it.
            QVERIFY2(content->rect().contains(inPage), qPrintable(describe(w)));
        }
        // The cast assumes pageArea returns a RibbonPageArea for every page index.
        auto *area = static_cast<RibbonPageArea *>(ribbon->pageArea(page));
        QVERIFY2(!area->needsScrolling(), qPrintable(ribbon->pageCaption(page)));
        // The viewport's height must be at least the content's size hint, so the page needs no
        // vertical scroll.
        QVERIFY(area->viewport()->height() >= content->sizeHint().height());
        QTabBar *tabs = ribbon->tabBar();
        // Each tab is checked against its text's advance in the tab bar's own font.
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(tabs->tabRect(i).width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
    }

    static void readable(const QColor &text, const QColor &background, const QString &what)
    {
        // Fails below contrast::kReadable; the message gives both colour names and the ratio to
        // two decimals.
        const double ratio = contrast::ratio(text, background);
        QVERIFY2(ratio >= contrast::kReadable,
                 qPrintable(QStringLiteral("%1: %2 on %3, contrast %4").arg(what, text.name(), background.name())
                                .arg(ratio, 0, 'f', 2)));
    }

    static QColor background(QWidget *w)
    {
        // Polishing first applies the style and theme, so the palette read next is the one the
        // widget is drawn with.
        w->ensurePolished();
        return w->palette().color(w->backgroundRole());
    }

    static QColor foreground(QWidget *w)
    {
        w->ensurePolished();
        return w->palette().color(w->foregroundRole());
    }

private slots:
    void init()
    {
        // Overdue, Find Gage and Check-In are all bound to the master data source and the history
        // grid to the calibration header, so every grid shows fixture rows.
        dm_ = open_fixture_data_module(dir_.path(), kRows);
        form_ = std::make_unique<TMainForm>();
        bind_grid(form_->cxFindGageGridDBTableView1, &dm_->MasterDataSource);
        bind_grid(form_->cxOverdueGridDBTableView1, &dm_->MasterDataSource);
        bind_grid(form_->cxCalibrationHistoryGridDBTableView1, &dm_->CalibrationHeaderDataSource);
        bind_grid(form_->cxCheckinGridDBTableView1, &dm_->MasterDataSource);
        form_->AdvToolBarPager1->setCaption(QStringLiteral("Tarnwick by Orvane Software ver.1.0.0.0"));
        // A process-wide flag; cleanup sets it back so the next test function starts with it off.
        TarnwickTypes::pages_enabled = true;
    }

    // The form goes before the data module its grids are bound to, and DataModule1 is cleared so
    // no global points at the freed module.
    void cleanup()
    {
        TarnwickTypes::pages_enabled = false;
        form_.reset();
        DataModule1 = nullptr;
        dm_.reset();
    }

    // The theme reaches the record editors' captions (rows made before and after it is chosen), every page panel
    // and the settings frame; each theme has its own colours there, and their texts stay readable.
    void themeReachesEditorsAndPanels_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("before");   // the theme chosen first: the colours must change with the second
        // Each row's earlier theme differs from its theme, which the colour-change checks below
        // rely on.
        QTest::newRow("blue after black") << int(thBlue) << int(thBlack);
        QTest::newRow("silver after blue") << int(thSilver) << int(thBlue);
        QTest::newRow("black after blue") << int(thBlack) << int(thBlue);
    }

    void themeReachesEditorsAndPanels()
    {
        QFETCH(int, theme);
        QFETCH(int, before);
        EditorRow serial, due;
        serial.caption = QStringLiteral("Serial Number");
        serial.fieldName = QStringLiteral("gagesn");
        due.caption = QStringLiteral("Due Date");
        due.fieldName = QStringLiteral("duedate");
        due.kind = EditorRow::Date;
        const EditorRows rows{serial, due};
        // The editors are reached through the page globals; the count check makes sure these are
        // the only InspectorBars in the form.
        QList<InspectorBar *> editors{EditGagePage->cxDBVerticalGrid1, CalibrationPage->CalibrationInspectorBar};
        QCOMPARE(form_->findChildren<InspectorBar *>().size(), editors.size());
        editors.first()->setRows(rows);   // rows made before the theme ...
        // Applying one theme after another proves the second replaces the first, not just a fresh
        // default.
        apply_theme(*form_, before);
        apply_theme(*form_, theme);
        editors.last()->setRows(rows);    // ... and after it
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QColor header = GridTheme::of(theme).rowHeader;
        QVERIFY(header != GridTheme::of(before).rowHeader);
        for (InspectorBar *editor : std::as_const(editors)) {
            QCOMPARE(editor->theme(), theme);
            for (int row = 0; row < editor->rowCount(); ++row) {
                QLabel *caption = editor->captionLabel(row);
                // Without autoFillBackground the palette's background colour compared next is
                // never painted.
                QVERIFY(caption->autoFillBackground());
                QCOMPARE(background(caption), header);
                readable(foreground(caption), background(caption), editor->objectName() + QStringLiteral(" caption"));
            }
        }
        QList<QWidget *> panels{form_->Frame11};
        // Page constants are taken to be consecutive and to equal Notebook1's widget indexes.
        for (int page = mpOverdue; page <= mpCheckIn; ++page)
            panels << form_->Notebook1->widget(page);
        QVERIFY(panel_color(theme) != panel_color(before));
        for (QWidget *panel : std::as_const(panels)) {
            QVERIFY2(panel->autoFillBackground(), qPrintable(panel->objectName()));
            QCOMPARE(background(panel), panel_color(theme));
            readable(foreground(panel), background(panel), panel->objectName());
        }
        // A locked row shows the panel's colour of the theme chosen later, not the one it was locked in.
        QWidget *locked = editors.first()->editor(0);
        editors.first()->setReadOnly(true);
        // Switching back to the first theme after locking proves the locked row follows whichever
        // theme is applied last.
        apply_theme(*form_, before);
        QCOMPARE(locked->palette().color(QPalette::Base), panel_color(before));
        readable(locked->palette().color(QPalette::Text), locked->palette().color(QPalette::Base), QStringLiteral("locked row"));
    }

    void themedWindow_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("width");
        for (int theme = thBlue; theme <= thBlack; ++theme) {
            // Each theme gets two rows, at the default width 676 and at 640, with the height
            // always 626.
            QTest::addRow("%s, default size", kThemeNames[theme]) << theme << 676;
            QTest::addRow("%s, 640 wide", kThemeNames[theme]) << theme << 640;
        }
    }

    void themedWindow()
    {
        QFETCH(int, theme);
        QFETCH(int, width);
        apply_theme(*form_, theme);
        form_->resize(width, 626);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->resize(width, 626);   // the first show may restore a stored size
        // QTRY_COMPARE waits, because the window system may apply the size after the call returns.
        QTRY_COMPARE(form_->width(), width);

        const QString shots = testoutput::folder();
        int notebookTop = -1;   // the same on every page: the ribbon does not change its height
        QDir().mkpath(shots);
        for (int page = mpOverdue; page <= mpCheckIn; ++page) {
            // Both the page command and the notebook index are set, so the notebook shows the page
            // whatever go_to_page does with it.
            form_->go_to_page(page);
            form_->Notebook1->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();   // layouts settle in two rounds (the ribbon, then the window)
            checkRibbonPage(page);
            const int top = form_->Notebook1->mapTo(form_.get(), QPoint(0, 0)).y();
            // On the first page notebookTop is -1, so top is compared with itself; later pages
            // must match the first page's value.
            QCOMPARE(top, notebookTop < 0 ? top : notebookTop);
            notebookTop = top;
            // A caption such as "Find Gage" becomes "findgage", giving e.g.
            // main-blue-676-findgage.png.
            const QString name = form_->AdvToolBarPager1->pageCaption(page).remove(u' ').remove(u'-').toLower();
            QVERIFY(form_->grab().save(shots + QStringLiteral("main-%1-%2-%3.png")
                                                   .arg(QLatin1String(kThemeNames[theme])).arg(width).arg(name)));
        }

        // Every themed text on the background it is drawn on, as the polished widgets have them.
        const RibbonBar::Colors ribbon = RibbonBar::colors(theme);
        RibbonBar *pager = form_->AdvToolBarPager1;
        QWidget *tabRow = pager->findChild<QWidget *>(QStringLiteral("RibbonTabRow"));
        const QColor barBackground = background(tabRow);
        // The tab row must carry the theme's bar colour, because the tab-row texts below are
        // checked against that colour and not each widget's own.
        QCOMPARE(barBackground, ribbon.bar);
        QToolButton *file = pager->fileButton();
        // The File button has its own background, so it is checked against that background and
        // skipped in the loop below.
        readable(foreground(file), background(file), QStringLiteral("File button"));
        for (QToolButton *b : tabRow->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            if (b != file)
                readable(foreground(b), barBackground, describe(b));
        readable(foreground(pager->findChild<QLabel *>(QStringLiteral("RibbonCaption"))), barBackground,
                 QStringLiteral("caption"));
        // This checks the theme table's own pair of colours, not a widget's palette.
        readable(ribbon.barText, barBackground, QStringLiteral("page tab"));
        // The Find Gage page's background stands for every ribbon page; its group texts are all
        // checked against it.
        const QColor pageBackground = background(pager->page(mpFindGage));
        QCOMPARE(pageBackground, ribbon.page);
        readable(ribbon.pageText, pageBackground, QStringLiteral("selected page tab"));
        // Disabled controls are skipped, since greyed text is not held to the contrast threshold.
        for (RibbonGroup *group : pager->findChildren<RibbonGroup *>()) {
            for (QWidget *w : group->findChildren<QWidget *>())
                if ((qobject_cast<QToolButton *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QLabel *>(w))
                    && w->isEnabled())
                    readable(foreground(w), pageBackground, group->caption() + QStringLiteral(": ") + describe(w));
        }
        QStatusBar *bar = form_->statusBar();
        readable(bar->palette().color(QPalette::WindowText), bar->palette().color(QPalette::Window), QStringLiteral("status bar"));
        const GridTheme grid = GridTheme::of(theme);
        for (GridView *view : {form_->cxOverdueGridDBTableView1, form_->cxFindGageGridDBTableView1,
                               form_->cxCalibrationHistoryGridDBTableView1, form_->cxCheckinGridDBTableView1}) {
            const QPalette tree = view->treeView()->palette();
            readable(tree.color(QPalette::HighlightedText), tree.color(QPalette::Highlight), QStringLiteral("selected row"));
            // Group rows are drawn on the grid theme's groupRow colour, so the text is checked
            // against that colour, not the palette base.
            readable(tree.color(QPalette::Text), grid.groupRow, QStringLiteral("group row"));
            readable(tree.color(QPalette::Text), tree.color(QPalette::Base), QStringLiteral("cell"));
            const QPalette header = view->treeView()->header()->palette();
            // When the grid theme sets no header colour (an invalid QColor), the header's palette
            // button colour is the background.
            readable(header.color(QPalette::ButtonText),
                     grid.header.isValid() ? grid.header : header.color(QPalette::Button), QStringLiteral("column header"));
            // Each view's group-by box and filter box are checked on their own palettes.
            for (QWidget *box : {static_cast<QWidget *>(view->groupByBox()), static_cast<QWidget *>(view->filterBox())})
                readable(box->palette().color(QPalette::WindowText), box->palette().color(QPalette::Window),
                         describe(box));
        }
    }
};

QTEST_MAIN(TestMainLook)
#include "tst_mainlook.moc"
