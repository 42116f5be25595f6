// Building the main window: the ribbon pages with their tool bars, the notebook pages with their grids, the status
// bar and the keys the window handles before its controls.
#include "app/ui/MainUnit.h"

#include "app/data/TarnwickTypes.h"
#include "app/ui/Commands.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/layouts/PageSplitter.h"
#include "app/ui/security/SecurityFormUnit.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One tool button of a ribbon group: its component name is what the permissions and the later pages find it by.
struct ButtonDef
{
    // The button's component name; add_group passes it as the third argument of addButton, and
    // button() and connect_button later look a QToolButton up by this same name, so the two
    // spellings must match exactly.
    const char *name;
    // The caption text is read with QString::fromLatin1, so it is taken byte for byte as Latin-1.
    const char *caption;
};

// Adds one group to ribbon page `page` with its buttons in list order. It returns the group as a
// QWidget so callers can add labels or radios to it, which they do by casting it back to
// RibbonGroup.
QWidget *add_group(RibbonBar *ribbon, int page, const QString &name, const QString &caption,
                   std::initializer_list<ButtonDef> buttons)
{
    RibbonGroup *group = ribbon->addGroup(page, caption);
    // An empty name leaves the group with whatever object name addGroup gave it. Only groups that
    // are looked up by name get one here: AdvToolBar8, AdvToolBar16, AdvToolBar17, AdvToolBar19
    // and AdvToolBar21.
    if (!name.isEmpty())
        group->setObjectName(name);
    // An empty list, as for the Insert group, gives a group with no buttons.
    for (const ButtonDef &def : buttons)
        group->addButton(QString::fromLatin1(def.caption), QIcon(), QString::fromLatin1(def.name));
    return group;
}

// `group` must be a RibbonGroup made by add_group, because the static_cast below does not check
// the type.
QLabel *add_label(QWidget *group, const QString &name)
{
    auto *label = new QLabel(group);
    label->setObjectName(name);
    static_cast<RibbonGroup *>(group)->addWidget(label);
    return label;
}

// A notebook page: a titled box around its content.
QWidget *framed(const QString &name, const QString &title, QWidget *content, const QString &boxName = {})
{
    // The outer page has no margins and holds only the group box. The box keeps a 2-pixel margin
    // around the content.
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *box = new QGroupBox(title, page);
    // With the default empty boxName the box has an empty object name. Only the Check-In page
    // passes one (AdvGroupBox6).
    box->setObjectName(boxName);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(content);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    return page;
}

// The "Tag" property holds the page number (TMainPage), so each grid carries the page it belongs
// to. For example, the Overdue grid gets mpOverdue.
GridView *grid_view(const QString &name, int tag)
{
    auto *view = new GridView;
    view->setObjectName(name);
    view->setProperty("Tag", tag);
    return view;
}

// Stands in for content a later page fills (editors, pictures): named so the code that fills it finds it.
QWidget *placeholder(const QString &name, QWidget *parent)
{
    // The placeholder becomes a child of `parent` at once, so it is found by name as a descendant
    // of the window before anything fills it.
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// The ribbon and the notebook are created first because every build_*_page call adds groups to a
// ribbon page and one widget to the notebook. Each notebook page's index therefore follows the
// order of those calls: Overdue 0, Find Gage 1, Edit Gage 2, Calibration 3, Check-In 4.
void TMainForm::build_window()
{
    AdvToolBarPager1 = new RibbonBar(this);
    AdvToolBarPager1->setObjectName(QStringLiteral("AdvToolBarPager1"));
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AdvToolBarPager1);
    // Stretch 1 gives the notebook all the extra height; the ribbon keeps its own size.
    layout->addWidget(Notebook1, 1);
    setCentralWidget(central);

    // The loop indexes this array directly with the page number. That only works while mpOverdue
    // is 0 and the pages run consecutively to mpCheckIn. The ribbon pages are named AdvPage1 to
    // AdvPage5 from page + 1.
    const char *captions[] = {"Overdue", "Find Gage", "Edit Gage", "Calibration", "Check-In"};
    for (int page = mpOverdue; page <= mpCheckIn; ++page)
        AdvToolBarPager1->page(AdvToolBarPager1->addPage(QString::fromLatin1(captions[page])))
            ->setObjectName(QStringLiteral("AdvPage%1").arg(page + 1));

    // These calls must come after the loop above, because add_group addresses ribbon pages by
    // number and those pages must already exist.
    build_overdue_page();
    build_find_gage_page();
    build_edit_gage_page();
    build_calibration_page();
    build_check_in_page();
    build_status_bar();
    build_shortcuts();

    // The File button opens the application menu with the settings frame.
    Frame11 = new TFrame1(*this);
    // Frame11 is handed to the ribbon as the view its application menu shows.
    AdvToolBarPager1->setApplicationMenuView(Frame11);
    AdvToolBarPager1->fileButton()->setObjectName(QStringLiteral("AdvShapeButton1"));
    // The quick-access Scan button runs the same handler, ScanButtonClick, as the hidden
    // AdvGlowButton2 on the Check-In page.
    auto *scan = AdvToolBarPager1->addQuickAccessButton(QStringLiteral("Scan"));
    scan->setObjectName(QStringLiteral("AdvToolBarButton1"));
    commands::connect(scan, this, [this] { ScanButtonClick(); });

    connect(AdvToolBarPager1, &RibbonBar::currentChanged, this, [this](int index) { AdvToolBarPager1Change(index); });
    // The file button's click arrives through the ribbon's fileButtonClicked signal rather than
    // through commands::connect. So it is passed to commands::mark_connected here, and its handler
    // runs through commands::run under the name AdvShapeButton1, inside run_guarded.
    commands::mark_connected(AdvToolBarPager1->fileButton());
    connect(AdvToolBarPager1, &RibbonBar::fileButtonClicked, this, [this] {
        run_guarded([this] { commands::run(QStringLiteral("AdvShapeButton1"), [this] { AdvShapeButton1Click(); }); });
    });
    // The window starts at 676 by 676 pixels and can shrink no further than 600 by 600.
    resize(676, 626);
    setMinimumSize(600, 600);
    // This is the last step, so every named control built above is already in the window when it
    // is registered. That includes the ribbon buttons, the shortcuts and the status panels.
    register_controls(this);   // the permissions find every named control of the window
}

void TMainForm::build_overdue_page()
{
    // The groups are added to the Overdue ribbon page in this order, and that order is the order
    // in which they appear.
    add_group(AdvToolBarPager1, mpOverdue, {}, QStringLiteral("OverDue Report"),
              {{"PrintOverdueButton", "Print"}, {"PreviewOverdueButton", "Preview"}});
    add_group(AdvToolBarPager1, mpOverdue, {}, QStringLiteral("Highlighted Gage"),
              {{"RecalibrateButton", "Recalibrate Gage"}, {"EditOverdueButton", "Edit Gage"}});
    add_group(AdvToolBarPager1, mpOverdue, {}, QStringLiteral("Filter"),
              {{"OverDueFilterButton", "Clear Filter"}, {"OverDueGroupButton", "Clear Groups"}});
    add_group(AdvToolBarPager1, mpOverdue, {}, QStringLiteral("Data"), {{"RefreshOverdueButton", "Refresh Grid"}});

    cxOverdueGridDBTableView1 = grid_view(QStringLiteral("cxOverdueGridDBTableView1"), mpOverdue);
    Notebook1->addWidget(framed(QStringLiteral("Overdue"), QStringLiteral("Overdue for Calibration"),
                                cxOverdueGridDBTableView1));
    // A double-click goes through the command table under the name OverdueGridDoubleClick, inside
    // run_guarded, so a database error is shown rather than thrown into the event loop.
    connect(cxOverdueGridDBTableView1, &GridView::cellDoubleClicked, this, [this] {
        run_guarded([this] {
            commands::run(QStringLiteral("OverdueGridDoubleClick"), [this] { cxOverdueGridDBTableView1CellDblClick(); });
        });
    });
    // connect_button looks each button up by the name given in the groups above.
    connect_button(QStringLiteral("EditOverdueButton"), &TMainForm::EditOverdueButtonClick);
    connect_button(QStringLiteral("RefreshOverdueButton"), &TMainForm::RefreshOverdueButtonClick);
}

void TMainForm::build_find_gage_page()
{
    add_group(AdvToolBarPager1, mpFindGage, {}, QStringLiteral("Gage Report"),
              {{"PrintGageButton", "Print"}, {"PreviewGageButton", "Preview"}});
    add_group(AdvToolBarPager1, mpFindGage, {}, QStringLiteral("Filter"),
              {{"FilterFindGage", "Clear Filter"}, {"ClearGroupsButton", "Clear Groups"}});
    add_group(AdvToolBarPager1, mpFindGage, {}, QStringLiteral("Check Out"), {{"CheckOutButton", "Check Out"}});
    add_group(AdvToolBarPager1, mpFindGage, {}, QStringLiteral("Edit"),
              {{"DeleteRowButton", "Delete Row"}, {"EditGridButton", "Edit Grid"}, {"EditGageButton", "Edit Gage"}});
    add_group(AdvToolBarPager1, mpFindGage, {}, QStringLiteral("Data"),
              {{"FindGageRefreshGridButton", "Refresh Grid"}, {"ShowPictureButton", "Show Picture"}});

    cxFindGageGridDBTableView1 = grid_view(QStringLiteral("cxFindGageGridDBTableView1"), mpFindGage);
    // The Find Gage grid is the only grid built here with multiple selection.
    cxFindGageGridDBTableView1->setMultiSelect(true);
    Notebook1->addWidget(framed(QStringLiteral("FindGage"), QStringLiteral("Gages - Click Column Heading to Sort"),
                                cxFindGageGridDBTableView1));
    connect_button(QStringLiteral("EditGageButton"), &TMainForm::EditGageButtonClick);
    connect_button(QStringLiteral("FindGageRefreshGridButton"), &TMainForm::FindGageRefreshGridButtonClick);
}

void TMainForm::build_edit_gage_page()
{
    // This group is named AdvToolBar8, as AdvToolBar21 is below, so that it can be found by name
    // later.
    add_group(AdvToolBarPager1, mpEditGage, QStringLiteral("AdvToolBar8"), QStringLiteral("Edit Gage"),
              {{"GenerateSerialButton", "Generate S/N"}, {"CopytoNewGageButton", "Copy to New Gage"},
               {"AddNewGageButton", "Add New Gage"}, {"CancelEditsButton", "Cancel Changes"},
               {"SaveChangesButton", "Save Changes"}});
    QWidget *navigation = add_group(AdvToolBarPager1, mpEditGage, {}, QStringLiteral("Navigation"),
                                    {{"BackGageButton", "Back"}, {"ForwardGageButton", "Forward"}});
    // The label sits in the Navigation group after the Back and Forward buttons. The header keeps
    // it as EditGageNav.
    EditGageNav = add_label(navigation, QStringLiteral("EditGageNav"));
    add_group(AdvToolBarPager1, mpEditGage, QStringLiteral("AdvToolBar21"), QStringLiteral("Insert"), {});

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("EditGage"));
    auto *layout = new QHBoxLayout(page);
    // The bar between the editor and the picture and test points (its bounds: MainLayouts.cpp).
    auto *splitter = new PageSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("EditGageSplitter"));
    layout->addWidget(splitter);
    // The editor area is tagged with mpEditGage in the same way grid_view tags the grids.
    cxDBVerticalGrid1 = placeholder(QStringLiteral("cxDBVerticalGrid1"), splitter);
    cxDBVerticalGrid1->setProperty("Tag", mpEditGage);
    auto *rightPane = new QWidget(splitter);
    auto *right = new QVBoxLayout(rightPane);
    auto *picture = new QLabel(rightPane);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture and the test point area each have stretch 1, so they share the right pane's
    // height equally.
    right->addWidget(picture, 1);
    right->addWidget(placeholder(QStringLiteral("TestPointGrid"), rightPane), 1);
    // The order of these two calls puts the editor on the left side of the bar and the picture
    // pane on the right.
    splitter->addWidget(cxDBVerticalGrid1);
    splitter->addWidget(rightPane);
    Notebook1->addWidget(page);
}

void TMainForm::build_calibration_page()
{
    QWidget *report = add_group(AdvToolBarPager1, mpCalibration, {}, QStringLiteral("Report"),
                                {{"PrintCalibrationButton", "Print"}, {"PreviewCalibrationButton", "Preview"}});
    // Single starts checked and History does not. Both radios are added to the Report group after
    // its Print and Preview buttons.
    auto *single = new QRadioButton(QStringLiteral("Single"), report);
    single->setObjectName(QStringLiteral("SinglePrintRadio"));
    single->setChecked(true);
    auto *history = new QRadioButton(QStringLiteral("History"), report);
    history->setObjectName(QStringLiteral("HistoryPrintRadio"));
    static_cast<RibbonGroup *>(report)->addWidget(single);
    static_cast<RibbonGroup *>(report)->addWidget(history);
    QWidget *navigation = add_group(AdvToolBarPager1, mpCalibration, {}, QStringLiteral("Navigation"),
                                    {{"CalibrationBackButton", "Back"}, {"CalibrationForwardButton", "Forward"}});
    CalNav = add_label(navigation, QStringLiteral("CalNav"));
    add_group(AdvToolBarPager1, mpCalibration, QStringLiteral("AdvToolBar16"), QStringLiteral("Labels"),
              {{"PrintLabelButton", "Print Label"}});
    add_group(AdvToolBarPager1, mpCalibration, QStringLiteral("AdvToolBar17"), QStringLiteral("Save"),
              {{"SaveNewCalibrationButton", "Save New Calibration"}});
    add_group(AdvToolBarPager1, mpCalibration, {}, QStringLiteral("Picture"),
              {{"AdvToolBarButton2", "Show Picture"}});

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Calibration"));
    auto *layout = new QVBoxLayout(page);
    // Two bars: the upright one between the inspector and the test points, the level one above the history
    // (their bounds: MainLayouts.cpp).
    auto *historyBar = new PageSplitter(Qt::Vertical, page);
    historyBar->setObjectName(QStringLiteral("CalibrationHistorySplitter"));
    layout->addWidget(historyBar);
    auto *top = new PageSplitter(Qt::Horizontal, historyBar);
    top->setObjectName(QStringLiteral("CalibrationEditSplitter"));
    top->addWidget(placeholder(QStringLiteral("CalibrationInspectorBar"), top));
    top->addWidget(placeholder(QStringLiteral("CalibrationTestPointGrid"), top));
    historyBar->addWidget(top);
    cxCalibrationHistoryGridDBTableView1 =
        grid_view(QStringLiteral("cxCalibrationHistoryGridDBTableView1"), mpCalibration);
    historyBar->addWidget(cxCalibrationHistoryGridDBTableView1);
    Notebook1->addWidget(page);
}

void TMainForm::build_check_in_page()
{
    add_group(AdvToolBarPager1, mpCheckIn, {}, QStringLiteral("Check-Out Report"),
              {{"CheckinPrintButton", "Print"}, {"CheckinPreviewButton", "Preview"}});
    add_group(AdvToolBarPager1, mpCheckIn, {}, QStringLiteral("Data"),
              {{"CheckinRefreshButton", "Refresh Grid"}, {"CheckinButton", "Check-In"}, {"AdvGlowButton2", "Scan"}});
    add_group(AdvToolBarPager1, mpCheckIn, {}, QStringLiteral("Filter"),
              {{"CheckInFilterButton", "Clear Filter"}, {"CheckInGroupsButton", "Clear Groups"}});
    // Only this Check-In group gets an object name, AdvToolBar19, so it can be found by name.
    QWidget *customReports = add_group(AdvToolBarPager1, mpCheckIn, QStringLiteral("AdvToolBar19"),
                                       QStringLiteral("Custom Reports"),
                                       {{"CustReportPreview", "Preview"}, {"CustReportPrint", "Print"},
                                        {"ReportsDropdown", "Reports"}});
    // Ribbon groups keep their own width; this one is usable from 150 pixels (it is disabled when narrower).
    customReports->setMinimumWidth(150);
    // The hidden Scan button is still connected below to ScanButtonClick. button() only finds it
    // because the Data group above created a button with this name.
    button(QStringLiteral("AdvGlowButton2"))->setVisible(false);

    cxCheckinGridDBTableView1 = grid_view(QStringLiteral("cxCheckinGridDBTableView1"), mpCheckIn);
    Notebook1->addWidget(framed(QStringLiteral("CheckIn"), QStringLiteral("Gages Checked Out"),
                                cxCheckinGridDBTableView1, QStringLiteral("AdvGroupBox6")));
    connect_button(QStringLiteral("CheckinRefreshButton"), &TMainForm::CheckinRefreshButtonClick);
    connect_button(QStringLiteral("AdvGlowButton2"), &TMainForm::ScanButtonClick);
}

void TMainForm::build_status_bar()
{
    // There are four panels, StatusPanel1 to StatusPanel4. The first has stretch 1 and takes the
    // free width, and the other three keep their own size. Panel number n (counted from 1) is
    // StatusPanels[n - 1].
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(bar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        bar->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }
    setStatusBar(bar);
}

void TMainForm::build_shortcuts()
{
    // Window-wide shortcuts see the keys before the focused control does.
    const std::pair<QKeySequence, const char *> keys[] = {{QKeySequence(Qt::Key_F5), "RefreshShortcut"},
                                                          {QKeySequence(Qt::CTRL | Qt::Key_F), "ScanShortcut"}};
    for (const auto &[sequence, name] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setObjectName(QLatin1String(name));
        // The sequence is captured by copy because the loop's structured binding no longer exists
        // when the shortcut fires.
        commands::connect(shortcut, this, [this, sequence = sequence] {
            // Each sequence here holds a single combination, so element 0 is the whole key. For
            // example, Ctrl+F gives key Qt::Key_F with Qt::ControlModifier.
            const QKeyCombination combination = sequence[0];
            run_guarded([&] { FormKeyDown(combination.key(), combination.keyboardModifiers()); });
        });
    }
}

QToolButton *TMainForm::button(const QString &name) const
{
    // findChild searches every descendant of the window and returns the first match, or nullptr
    // when there is none, so button names must be unique.
    return findChild<QToolButton *>(name);
}

void TMainForm::connect_button(const QString &name, void (TMainForm::*handler)())
{
    // The member handler runs inside run_guarded, so an error during a button click is shown, as
    // for the other handlers. The button is found by name through button().
    commands::connect(button(name), this, [this, handler] { run_guarded([this, handler] { (this->*handler)(); }); });
}
