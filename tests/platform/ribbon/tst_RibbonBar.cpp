#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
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
    void captionShortenedInTheMiddle_data();
    void captionShortenedInTheMiddle();

private:
    std::unique_ptr<QWidget> m_window;
    RibbonBar *m_ribbon = nullptr;
};

void RibbonBarTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_ribbon = new RibbonBar(m_window.get());
    m_ribbon->setGeometry(0, 0, 800, 140);
    for (const char *caption : {"Overdue", "Find Gage", "Edit Gage", "Calibration", "Check-In"})
        m_ribbon->addPage(QString::fromLatin1(caption));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void RibbonBarTest::cleanup()
{
    m_window.reset();
}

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
    QCOMPARE(m_ribbon->currentIndex(), signals_.isEmpty() ? start : target);
    QCOMPARE(m_ribbon->page(m_ribbon->currentIndex())->isVisible(), true);
}

// The navigation selects a page from inside its own change handler; the second selection of the same page adds
// nothing, and the handler sees the final index.
void RibbonBarTest::reentrantSelectionFromHandler()
{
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
    RibbonGroup *group = m_ribbon->addGroup(1, "Filter");
    QVERIFY(group);
    QToolButton *button = group->addButton("Clear Filter", QIcon(), "FilterFindGage");
    QCOMPARE(button->objectName(), QString("FilterFindGage"));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(group->caption(), QString("Filter"));
    QCOMPARE(group->parentWidget(), m_ribbon->page(1));
    QVERIFY(!m_ribbon->addGroup(7, "none"));
    QSignalSpy clicked(button, &QToolButton::clicked);
    m_ribbon->setCurrentIndex(1);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void RibbonBarTest::fileButtonOpensAndClosesMenu()
{
    auto *view = new QLabel("settings");
    m_ribbon->setApplicationMenuView(view);
    QSignalSpy clicked(m_ribbon, &RibbonBar::fileButtonClicked);
    QSignalSpy opened(m_ribbon, &RibbonBar::applicationMenuOpened);
    QSignalSpy closed(m_ribbon, &RibbonBar::applicationMenuClosed);

    QTest::mouseClick(m_ribbon->fileButton(), Qt::LeftButton);
    QVERIFY(m_ribbon->isApplicationMenuOpen());
    QVERIFY(view->isVisible());
    // It lies over the window below the tab row, the pages included.
    const QPoint viewTop = view->mapTo(m_window.get(), QPoint(0, 0));
    QVERIFY(viewTop.y() < m_ribbon->page(0)->mapTo(m_window.get(), QPoint(0, 0)).y() + 5);
    QVERIFY(view->window() == m_window.get());

    m_ribbon->fileButton()->click();   // from code, as the settings' Save and Close does
    QVERIFY(!m_ribbon->isApplicationMenuOpen());
    QVERIFY(!view->isVisible());
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(m_ribbon->applicationMenuView(), view);
}

void RibbonBarTest::captionShortenedInTheMiddle_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    QTest::newRow("room for all") << 1400 << true;
    QTest::newRow("narrow window") << 640 << false;
}

void RibbonBarTest::captionShortenedInTheMiddle()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    const QString text = QStringLiteral("Tarnwick by Orvane Software ver.1.2.3.4");
    m_window->resize(width, 600);
    m_ribbon->setGeometry(0, 0, width, 140);
    m_ribbon->setCaption(text);
    QCoreApplication::processEvents();
    auto *label = m_ribbon->findChild<QLabel *>(QStringLiteral("RibbonCaption"));
    QVERIFY(label);
    QCOMPARE(m_ribbon->caption(), text);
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

QTEST_MAIN(RibbonBarTest)
#include "tst_RibbonBar.moc"
