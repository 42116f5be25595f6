/*
 * Tests the ribbon bar inside a real, shown window. init builds a fresh 800 by 600 window with a
 * five-page ribbon for every test function and row, and cleanup destroys both, so no state carries
 * from one row to the next. The tests drive the ribbon through its public calls and through mouse
 * clicks on its tab bar and File button. They watch its signals with spies, or with lambdas that
 * record the order the signals come in. fillFindGagePage gives page 1 the groups used by the
 * layout, theme and disabled-command tests. Colour checks compare RibbonBar::colors both with the
 * contrast helper's thresholds and with the palettes the polished widgets end up with.
 */
#include "platform/ribbon/RibbonBar.h"
#include "tests/support/TestOutput.h"
#include "platform/ribbon/RibbonGroup.h"
#include "../../support/Contrast.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

class RibbonBarTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageChangeSignal_data();
    void pageChangeSignal();
    void reentrantSelectionFromHandler();
    void groupsHoldCaptionedButtons();
    void fileButtonOpensAndClosesMenu();
    void pageTabClosesTheMenu_data();
    void pageTabClosesTheMenu();
    void captionShortenedInTheMiddle_data();
    void captionShortenedInTheMiddle();
    void groupsKeepTheirWidthAndThePageScrolls_data();
    void groupsKeepTheirWidthAndThePageScrolls();
    void themeTextsAreReadable_data();
    void themeTextsAreReadable();
    void disabledCommandsLookDisabled_data();
    void disabledCommandsLookDisabled();

private:
    void fillFindGagePage();
    // Owns the window, and through it the ribbon, which is its child.
    std::unique_ptr<QWidget> m_window;
    // Set in init; valid only until cleanup resets the window.
    RibbonBar *m_ribbon = nullptr;
};

void RibbonBarTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_ribbon = new RibbonBar(m_window.get());
    // The window has no layout, so the ribbon's geometry is set by hand: 800 wide, 140 high.
    m_ribbon->setGeometry(0, 0, 800, 140);
    // Pages 0 to 4 in this order. Page 1, "Find Gage", is the one fillFindGagePage fills.
    for (const char *caption : {"Overdue", "Find Gage", "Edit Gage", "Calibration", "Check-In"})
        m_ribbon->addPage(QString::fromLatin1(caption));
    m_window->show();
    // Waiting for exposure makes the visibility checks and mouse clicks meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void RibbonBarTest::cleanup()
{
    m_window.reset();
}

// A row gives the page shown first, whether the change is a click or a call, the target, and the
// indices the signal must carry. The last row asks for page 9 of five: nothing is emitted and the
// page stays 1.
void RibbonBarTest::pageChangeSignal_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("signals_");
    QTest::newRow("click another tab") << 0 << true << 3 << QList<int>{3};
    QTest::newRow("code selects another page") << 0 << false << 4 << QList<int>{4};
    QTest::newRow("code selects the page shown") << 2 << false << 2 << QList<int>{};
    QTest::newRow("click on the tab shown") << 1 << true << 1 << QList<int>{};
    QTest::newRow("code selects a page that does not exist") << 1 << false << 9 << QList<int>{};
}

void RibbonBarTest::pageChangeSignal()
{
    QFETCH(int, start);
    QFETCH(bool, byClick);
    QFETCH(int, target);
    QFETCH(QList<int>, signals_);
    // Set before the spy exists, so this change is not counted.
    m_ribbon->setCurrentIndex(start);
    QSignalSpy spy(m_ribbon, &RibbonBar::currentChanged);
    if (byClick)
        QTest::mouseClick(m_ribbon->tabBar(), Qt::LeftButton, {}, m_ribbon->tabBar()->tabRect(target).center());
    else
        m_ribbon->setCurrentIndex(target);
    QList<int> got;
    for (const auto &args : spy)
        got << args.at(0).toInt();
    QCOMPARE(got, signals_);
    // With no signal expected the index must be unchanged; in "click on the tab shown" it stays 1.
    QCOMPARE(m_ribbon->currentIndex(), signals_.isEmpty() ? start : target);
    QCOMPARE(m_ribbon->page(m_ribbon->currentIndex())->isVisible(), true);
}

// The navigation selects a page from inside its own change handler; the second selection of the same page adds
// nothing, and the handler sees the final index.
void RibbonBarTest::reentrantSelectionFromHandler()
{
    // The handler selects the index it has just been told about. seen must hold one entry, so
    // selecting the current page again emits nothing.
    QList<int> seen;
    connect(m_ribbon, &RibbonBar::currentChanged, this, [&](int index) {
        seen << index;
        m_ribbon->setCurrentIndex(index);
    });
    m_ribbon->setCurrentIndex(2);
    QCOMPARE(seen, QList<int>{2});
    QCOMPARE(m_ribbon->currentIndex(), 2);
}

void RibbonBarTest::groupsHoldCaptionedButtons()
{
    // The group goes on page 1 and is parented to that page's widget. An index past the last page
    // gives a null group.
    RibbonGroup *group = m_ribbon->addGroup(1, "Filter");
    QVERIFY(group);
    // The third argument becomes the button's object name.
    QToolButton *button = group->addButton("Clear Filter", QIcon(), "FilterFindGage");
    QCOMPARE(button->objectName(), QString("FilterFindGage"));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(group->caption(), QString("Filter"));
    QCOMPARE(group->parentWidget(), m_ribbon->page(1));
    QVERIFY(!m_ribbon->addGroup(7, "none"));
    QSignalSpy clicked(button, &QToolButton::clicked);
    // Page 1 is made current so the button is shown before it is clicked.
    m_ribbon->setCurrentIndex(1);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void RibbonBarTest::fileButtonOpensAndClosesMenu()
{
    // Any widget can be the menu view; a label is used here.
    auto *view = new QLabel("settings");
    m_ribbon->setApplicationMenuView(view);
    QSignalSpy clicked(m_ribbon, &RibbonBar::fileButtonClicked);
    QSignalSpy opened(m_ribbon, &RibbonBar::applicationMenuOpened);
    QSignalSpy closed(m_ribbon, &RibbonBar::applicationMenuClosed);

    // A click on the File button opens the menu and shows the view.
    QTest::mouseClick(m_ribbon->fileButton(), Qt::LeftButton);
    QVERIFY(m_ribbon->isApplicationMenuOpen());
    QVERIFY(view->isVisible());
    // It lies over the window below the tab row, the pages included.
    const QPoint viewTop = view->mapTo(m_window.get(), QPoint(0, 0));
    // The view's top is no more than 5 below the first page's top, so it covers the pages. It also
    // belongs to the same top-level window.
    QVERIFY(viewTop.y() < m_ribbon->page(0)->mapTo(m_window.get(), QPoint(0, 0)).y() + 5);
    QVERIFY(view->window() == m_window.get());

    // The second activation of the File button closes the menu. That gives two clicks but only one
    // open and one close, and the view stays the ribbon's menu view.
    m_ribbon->fileButton()->click();   // from code, as the settings' Save and Close does
    QVERIFY(!m_ribbon->isApplicationMenuOpen());
    QVERIFY(!view->isVisible());
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(m_ribbon->applicationMenuView(), view);
}

// From another page the tab brings a change signal; on the page already shown it brings none.
void RibbonBarTest::pageTabClosesTheMenu_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("signals_");
    QTest::newRow("another page's tab") << 0 << 3 << QList<int>{3};
    QTest::newRow("the tab of the page shown") << 2 << 2 << QList<int>{};
}

// The settings open, a page tab clicked: the menu closes as the File button closes it (the application hears the
// button first, so it can ask what it asks there), and the page shows, uncovered.
void RibbonBarTest::pageTabClosesTheMenu()
{
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(QList<int>, signals_);
    auto *view = new QLabel("settings");
    m_ribbon->setApplicationMenuView(view);
    m_ribbon->setCurrentIndex(start);
    // The menu is opened before the recorders are connected, so only the signals from the tab
    // click are recorded.
    m_ribbon->fileButton()->click();
    QVERIFY(m_ribbon->isApplicationMenuOpen());
    QStringList order;
    connect(m_ribbon, &RibbonBar::fileButtonClicked, this, [&] { order << QStringLiteral("file"); });
    connect(m_ribbon, &RibbonBar::applicationMenuClosed, this, [&] { order << QStringLiteral("closed"); });
    connect(m_ribbon, &RibbonBar::currentChanged, this, [&](int index) { order << QString::number(index); });

    QTest::mouseClick(m_ribbon->tabBar(), Qt::LeftButton, {}, m_ribbon->tabBar()->tabRect(target).center());
    QVERIFY(!m_ribbon->isApplicationMenuOpen());
    QVERIFY(!view->isVisible());
    // For the row from 0 to 3 the order must be "file", "closed", "3"; from 2 to 2 it is "file",
    // "closed".
    QStringList expected{QStringLiteral("file"), QStringLiteral("closed")};
    for (int index : signals_)
        expected << QString::number(index);
    QCOMPARE(order, expected);
    QCOMPARE(m_ribbon->currentIndex(), target);
    QVERIFY(m_ribbon->page(target)->isVisible());

    // With the menu closed a tab only changes the page.
    order.clear();
    // The next page along the tab row: target 3 gives 4, and 4 would wrap to 0.
    const int other = (target + 1) % m_ribbon->pageCount();
    QTest::mouseClick(m_ribbon->tabBar(), Qt::LeftButton, {}, m_ribbon->tabBar()->tabRect(other).center());
    QCOMPARE(order, QStringList{QString::number(other)});
}

// At 1400 and at 640 the caption shows whole, at 640 on a row of its own; at 200 it must be
// shortened.
void RibbonBarTest::captionShortenedInTheMiddle_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("room for all") << 1400 << true;
    QTest::newRow("caption on its own row") << 640 << true;
    QTest::newRow("narrower than the caption") << 200 << false;
}

void RibbonBarTest::captionShortenedInTheMiddle()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    const QString text = QStringLiteral("Tarnwick by Orvane Software ver.1.2.3.4");
    m_window->resize(width, 600);
    m_ribbon->setGeometry(0, 0, width, 140);
    m_ribbon->setCaption(text);
    // Lets the resize and layout events run before the label is read.
    QCoreApplication::processEvents();
    auto *label = m_ribbon->findChild<QLabel *>(QStringLiteral("RibbonCaption"));
    QVERIFY(label);
    QCOMPARE(m_ribbon->caption(), text);
    // The tooltip keeps the whole caption whatever the label shows.
    QCOMPARE(label->toolTip(), text);
    if (whole) {
        QCOMPARE(label->text(), text);
        return;
    }
    // Both ends stay readable: the product's name and its version.
    QVERIFY2(label->text().startsWith(QStringLiteral("Ta")) && label->text().endsWith(QStringLiteral("1.2.3.4"))
                 && label->text().contains(QChar(0x2026)),
             qPrintable(label->text()));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
}

// Five groups as wide as the Find Gage page's, one holding a radio button and a label as the Calibration page does.
void RibbonBarTest::fillFindGagePage()
{
    // In each list the first entry is the group caption and the rest are its buttons: ten buttons
    // in five groups. A "Report" group with a radio button and a label follows.
    const QList<QStringList> groups{{"Gage Report", "Print", "Preview"},
                                    {"Filter", "Clear Filter", "Clear Groups"},
                                    {"Check Out", "Check Out"},
                                    {"Edit", "Delete Row", "Edit Grid", "Edit Gage"},
                                    {"Data", "Refresh Grid", "Show Picture"}};
    for (const QStringList &def : groups) {
        RibbonGroup *group = m_ribbon->addGroup(1, def[0]);
        for (int i = 1; i < def.size(); ++i)
            group->addButton(def[i]);
    }
    RibbonGroup *report = m_ribbon->addGroup(1, "Report");
    report->addWidget(new QRadioButton("History"));
    report->addWidget(new QLabel("Overdue"));
}

// A caption is never cut: every button, radio button and caption keeps the width its text needs. In a window
// narrower than the groups the page scrolls, its scroll bar below the groups, never over them.
void RibbonBarTest::groupsKeepTheirWidthAndThePageScrolls_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("wide") << 1200 << false;
    QTest::newRow("narrow") << 300 << true;
}

void RibbonBarTest::groupsKeepTheirWidthAndThePageScrolls()
{
    QFETCH(int, width);
    QFETCH(bool, scrolls);
    fillFindGagePage();
    m_ribbon->setCurrentIndex(1);
    m_window->resize(width, 600);
    // Geometry is set and events are processed twice, so a height hint that changes after the
    // first layout pass is applied as well.
    m_ribbon->setGeometry(0, 0, width, m_ribbon->sizeHint().height());
    QCoreApplication::processEvents();
    m_ribbon->setGeometry(0, 0, width, m_ribbon->sizeHint().height());
    QCoreApplication::processEvents();

    QWidget *page = m_ribbon->page(1);
    // Takes every descendant widget. Only tool buttons, radio buttons and labels are checked, each
    // against its own size hint in width and height.
    const QList<QWidget *> texts = page->findChildren<QWidget *>();
    QVERIFY(texts.size() > 12);
    for (QWidget *w : texts) {
        if (!qobject_cast<QToolButton *>(w) && !qobject_cast<QRadioButton *>(w) && !qobject_cast<QLabel *>(w))
            continue;
        QVERIFY2(w->width() >= w->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(w->property("text").toString()).arg(w->width())
                                .arg(w->sizeHint().width())));
        QVERIFY(w->height() >= w->sizeHint().height());
    }
    QScrollArea *area = m_ribbon->pageArea(1);
    QCOMPARE(area->horizontalScrollBar()->isVisible(), scrolls);
    // The viewport holds the page's full hint height, so the scroll bar takes room below the
    // groups instead of covering them.
    QCOMPARE(area->viewport()->height() >= page->sizeHint().height(), true);
    if (scrolls) {
        // Scrolled to its end, the last group is in sight.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        const QWidget *last = page->findChildren<RibbonGroup *>().last();
        const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(area->viewport()->rect().contains(shown));
    }
}

// Each text the ribbon draws, on the background it is drawn on, in every theme; the polished widgets take them.
void RibbonBarTest::themeTextsAreReadable_data()
{
    QTest::addColumn<int>("theme");
    // Theme numbers 0 to 2, as passed to colors and setTheme.
    QTest::newRow("Blue") << 0;
    QTest::newRow("Silver") << 1;
    QTest::newRow("Black") << 2;
}

void RibbonBarTest::themeTextsAreReadable()
{
    QFETCH(int, theme);
    const RibbonBar::Colors c = RibbonBar::colors(theme);
    // Each text colour, against its own background, must reach the helper's readable ratio.
    QVERIFY(contrast::ratio(c.barText, c.bar) >= contrast::kReadable);
    QVERIFY(contrast::ratio(c.pageText, c.page) >= contrast::kReadable);
    QVERIFY(contrast::ratio(c.groupCaption, c.page) >= contrast::kReadable);
    QVERIFY(contrast::ratio(c.fileText, c.file) >= contrast::kReadable);

    fillFindGagePage();
    m_ribbon->setTheme(theme);
    QCoreApplication::processEvents();
    // Polishing first applies the theme to the widget, so the palette read is the one it draws
    // with.
    auto foreground = [](QWidget *w) {
        w->ensurePolished();
        return w->palette().color(w->foregroundRole());
    };
    QCOMPARE(foreground(m_ribbon->fileButton()), c.fileText);
    // After renaming, the theme is set again, and the File button must keep the same text colour
    // under this object name.
    m_ribbon->fileButton()->setObjectName("AdvShapeButton1");   // the application's name for it: same look
    m_ribbon->setTheme(theme);
    QCOMPARE(foreground(m_ribbon->fileButton()), c.fileText);
    QCOMPARE(foreground(m_ribbon->findChild<QLabel *>(QStringLiteral("RibbonCaption"))), c.barText);
    RibbonGroup *group = m_ribbon->page(1)->findChildren<RibbonGroup *>().first();
    QCOMPARE(foreground(group->findChildren<QToolButton *>().first()), c.pageText);
    // The group's first direct-child label is taken as its caption; deeper labels are not
    // searched.
    QCOMPARE(foreground(group->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).first()), c.groupCaption);
}

void RibbonBarTest::disabledCommandsLookDisabled_data()
{
    // Reuses the same three theme rows.
    themeTextsAreReadable_data();
}

// A command the user may not run is drawn greyed in every theme, and still reads.
void RibbonBarTest::disabledCommandsLookDisabled()
{
    QFETCH(int, theme);
    const RibbonBar::Colors c = RibbonBar::colors(theme);
    // Greyed text must still reach 3:1 on the page. The normal page text's ratio must beat it by
    // more than 2, so the two can be told apart.
    QVERIFY(contrast::ratio(c.disabledText, c.page) >= 3.0);
    QVERIFY(contrast::ratio(c.pageText, c.page) > contrast::ratio(c.disabledText, c.page) + 2);
    fillFindGagePage();
    m_ribbon->setTheme(theme);
    m_ribbon->setCurrentIndex(1);
    // Resized and shown again, so the page's buttons are drawn at a set size before they are
    // grabbed.
    m_window->resize(676, 200);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    RibbonGroup *group = m_ribbon->page(1)->findChildren<RibbonGroup *>().first();
    const QList<QToolButton *> buttons = group->findChildren<QToolButton *>();
    QVERIFY(buttons.size() >= 2);
    // The first button is disabled; the last stays enabled so its active colour can be checked.
    QToolButton *off = buttons.first();
    off->setEnabled(false);
    QCoreApplication::processEvents();
    QCOMPARE(off->palette().color(QPalette::Disabled, off->foregroundRole()), c.disabledText);
    QCOMPARE(buttons.last()->palette().color(QPalette::Active, buttons.last()->foregroundRole()), c.pageText);
    // Drawn: the disabled button's darkest text pixel is the greyed colour, not the page text.
    const QImage image = off->grab().toImage();
    // The darkest grey over the whole grab must be more than 40 above the page text's grey. With
    // page text at 30, every pixel must be above 70.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    QVERIFY2(darkest > qGray(c.pageText.rgb()) + 40, qPrintable(QString::number(darkest)));
    // A screenshot of each theme is kept in the test output folder.
    const QString shot = testoutput::path(QStringLiteral("ribbon-disabled-%1.png").arg(theme));
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QVERIFY(m_window->grab().save(shot));
}

QTEST_MAIN(RibbonBarTest)
#include "tst_RibbonBar.moc"
