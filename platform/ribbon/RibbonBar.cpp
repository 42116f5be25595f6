#include "platform/ribbon/RibbonBar.h"

#include "platform/ribbon/ApplicationMenu.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Office-like blue, silver and black. Every text is drawn on the background it is paired with here, and each pair
// keeps a contrast of at least 4.5 (tests/platform/ribbon checks it).
RibbonBar::Colors RibbonBar::colors(int theme)
{
    // The File button keeps its own light cyan in every theme.
    const QColor file(149, 221, 235), fileText(10, 30, 40), fileBorder(62, 124, 136);
    switch (theme) {
    case 0:
        return {QColor(213, 228, 242), QColor(30, 57, 91), QColor(236, 243, 250), QColor(20, 20, 20),
                QColor(70, 70, 70), file, fileText, fileBorder, QColor(120, 128, 138)};
    case 1:
        return {QColor(222, 225, 230), QColor(50, 50, 50), QColor(245, 246, 247), QColor(20, 20, 20),
                QColor(70, 70, 70), file, fileText, fileBorder, QColor(122, 122, 122)};
    default:
        return {QColor(70, 70, 70), QColor(240, 240, 240), QColor(200, 200, 200), QColor(0, 0, 0),
                QColor(45, 45, 45), file, fileText, fileBorder, QColor(96, 96, 96)};
    }
}

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_captionRow(new QWidget(this))
    , m_tabRow(new QWidget(this))
    , m_fileButton(new QToolButton(m_tabRow))
    , m_tabs(new QTabBar(m_tabRow))
    , m_quickAccess(new QHBoxLayout)
    , m_caption(new QLabel(m_tabRow))
    , m_pages(new QStackedWidget(this))
    , m_menu(new ApplicationMenu(m_tabRow))
{
    setObjectName(QStringLiteral("RibbonBar"));
    m_tabRow->setObjectName(QStringLiteral("RibbonTabRow"));
    auto *row = new QHBoxLayout(m_tabRow);
    row->setContentsMargins(2, 2, 2, 0);
    m_fileButton->setObjectName(QStringLiteral("RibbonFileButton"));
    m_fileButton->setText(tr("File"));
    m_fileButton->setCheckable(false);
    m_fileButton->setProperty("ribbonFile", true);   // styled by this, whatever the application names it
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // A page tab always shows its whole caption; when the row is too narrow the tabs scroll instead.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(true);
    // The page tabs keep their full width; the window caption beside them gives way, shortened in the middle so
    // that both the product name and the version stay readable.
    m_tabs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_caption->setObjectName(QStringLiteral("RibbonCaption"));
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->installEventFilter(this);
    row->addWidget(m_fileButton);
    row->addWidget(m_tabs);
    row->addLayout(m_quickAccess);
    row->addWidget(m_caption, 1);
    row->addStretch(0);   // takes the room the caption leaves when it sits on its own row
    m_tabRow->installEventFilter(this);
    // When the tabs and the caption do not fit side by side, the caption moves to a row of its own above the tabs.
    m_captionRow->setObjectName(QStringLiteral("RibbonCaptionRow"));
    auto *captionLine = new QHBoxLayout(m_captionRow);
    captionLine->setContentsMargins(2, 2, 2, 0);
    m_captionRow->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_captionRow);
    column->addWidget(m_tabRow);
    column->addWidget(m_pages);
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The tab bar emits only when the index really changes, for clicks and for code alike.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });
    connect(m_fileButton, &QToolButton::clicked, this, &RibbonBar::toggleApplicationMenu);
    // A page tab clicked while the application menu is open shows its page: the menu closes first, as the File
    // button closes it (the application hears of it the same way), then the page changes.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && m_menu->isOpen())
            toggleApplicationMenu();
    });
    setTheme(0);
}

// Each page scrolls sideways inside its own area, so its groups keep their full width in a narrow window (the
// scroll bar shows only then).
int RibbonBar::addPage(const QString &caption)
{
    auto *area = new RibbonPageArea(m_pages);
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addStretch(1);
    area->setWidget(page);
    const int index = m_pages->addWidget(area);
    // Adding the first tab moves the index from -1 to 0; the pages exist before anyone listens.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->addTab(caption);
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    return index;
}

int RibbonBar::pageCount() const { return m_tabs->count(); }
QString RibbonBar::pageCaption(int index) const { return m_tabs->tabText(index); }
QWidget *RibbonBar::page(int index) const
{
    auto *area = qobject_cast<QScrollArea *>(m_pages->widget(index));
    return area ? area->widget() : nullptr;
}

QScrollArea *RibbonBar::pageArea(int index) const { return qobject_cast<QScrollArea *>(m_pages->widget(index)); }

RibbonGroup *RibbonBar::addGroup(int page, const QString &caption)
{
    QWidget *host = this->page(page);
    if (!host)
        return nullptr;
    auto *group = new RibbonGroup(caption, host);
    auto *layout = static_cast<QHBoxLayout *>(host->layout());
    layout->insertWidget(layout->count() - 1, group);
    pageArea(page)->updateGeometry();
    return group;
}

int RibbonBar::currentIndex() const { return m_tabs->currentIndex(); }

void RibbonBar::setCurrentIndex(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void RibbonBar::setCaption(const QString &caption)
{
    m_captionText = caption;
    m_caption->setToolTip(caption);
    placeCaption();
    showCaption();
}

QString RibbonBar::caption() const { return m_captionText; }

// Beside the tabs when the row holds the File button, every tab, the quick-access buttons and the whole caption;
// otherwise on its own row above them, so neither a tab nor the caption is cut.
void RibbonBar::placeCaption()
{
    auto *row = static_cast<QHBoxLayout *>(m_tabRow->layout());
    const QMargins margins = row->contentsMargins();
    const int needed = margins.left() + margins.right() + 3 * std::max(0, row->spacing())
                       + m_fileButton->sizeHint().width() + m_tabs->sizeHint().width()
                       + m_quickAccess->sizeHint().width()
                       + m_caption->fontMetrics().horizontalAdvance(m_captionText) + 8;
    const bool own = !m_captionText.isEmpty() && needed > width();
    if (own == (m_caption->parentWidget() == m_captionRow))
        return;
    if (own) {
        row->removeWidget(m_caption);
        m_captionRow->layout()->addWidget(m_caption);
    } else {
        m_captionRow->layout()->removeWidget(m_caption);
        m_caption->setParent(m_tabRow);
        row->insertWidget(row->count() - 1, m_caption, 1);
    }
    m_caption->show();
    m_captionRow->setVisible(own);
}

void RibbonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCaption();
}

void RibbonBar::showCaption()
{
    m_caption->setText(m_caption->fontMetrics().elidedText(m_captionText, Qt::ElideMiddle,
                                                           m_caption->contentsRect().width()));
}

bool RibbonBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_caption && event->type() == QEvent::Resize)
        showCaption();
    if (watched == m_tabRow && event->type() == QEvent::LayoutRequest)
        placeCaption();   // a tab's text changed (another language)
    return QWidget::eventFilter(watched, event);
}

QToolButton *RibbonBar::addQuickAccessButton(const QString &caption, const QIcon &icon)
{
    auto *button = new QToolButton(m_tabRow);
    button->setText(caption);
    button->setToolTip(caption);
    button->setIcon(icon);
    button->setAutoRaise(true);
    m_quickAccess->addWidget(button);
    return button;
}

void RibbonBar::setApplicationMenuView(QWidget *view) { m_menu->setView(view); }
QWidget *RibbonBar::applicationMenuView() const { return m_menu->view(); }
bool RibbonBar::isApplicationMenuOpen() const { return m_menu->isOpen(); }

void RibbonBar::toggleApplicationMenu()
{
    emit fileButtonClicked();
    if (m_menu->isOpen()) {
        m_menu->close();
        emit applicationMenuClosed();
    } else {
        m_menu->open();
        emit applicationMenuOpened();
    }
}

// The tab row (File button, unselected tabs, quick-access buttons, caption) is drawn on the bar colour; the
// selected tab, the groups and their captions on the page colour.
void RibbonBar::setTheme(int theme)
{
    if (theme < 0 || theme > 2)
        return;
    m_theme = theme;
    const Colors c = colors(theme);
    // Type selectors: the application names the bar, its groups and the File button after its own components.
    setStyleSheet(QStringLiteral("RibbonBar, #RibbonTabRow, #RibbonCaptionRow { background-color: %1; }"
                                 " #RibbonTabRow > QToolButton, #RibbonCaption { color: %2; }"
                                 " #RibbonTabRow > QToolButton[ribbonFile=\"true\"] { color: %6; background-color: %7; border: 1px solid %8;"
                                 " border-radius: 2px; padding: 2px 10px; }"
                                 " QTabBar::tab { color: %2; background-color: %1; padding: 4px 12px; }"
                                 " QTabBar::tab:selected { color: %4; background-color: %3; }"
                                 " QStackedWidget, RibbonPageArea > QWidget, RibbonPageArea > QWidget > QWidget"
                                 " { background-color: %3; }"
                                 " RibbonGroup QToolButton, RibbonGroup QRadioButton, RibbonGroup QLabel { color: %4; }"
                                 " RibbonGroup > QLabel { color: %5; }"
                                 // A command the user may not run looks it, in every theme.
                                 " RibbonGroup QToolButton:disabled, RibbonGroup QRadioButton:disabled,"
                                 " RibbonGroup QLabel:disabled { color: %9; }")
                      .arg(c.bar.name(), c.barText.name(), c.page.name(), c.pageText.name(), c.groupCaption.name(),
                           c.fileText.name(), c.file.name(), c.fileBorder.name(), c.disabledText.name()));
    setAttribute(Qt::WA_StyledBackground, true);
    polishPages();
}

// Pages not shown yet are not polished, and their size hints still lack the style's padding: polished here, every
// page is measured as it will look, and the ribbon's height fits the tallest from the start.
void RibbonBar::polishPages()
{
    for (QWidget *w : m_pages->findChildren<QWidget *>())
        w->ensurePolished();
    for (int i = 0; i < m_pages->count(); ++i)
        if (QWidget *content = page(i))
            content->adjustSize();
    m_pages->updateGeometry();
}

void RibbonBar::showEvent(QShowEvent *event)
{
    polishPages();
    QWidget::showEvent(event);
}

// ---- RibbonPageArea ----

RibbonPageArea::RibbonPageArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Measured against the ribbon's width: a page not shown keeps whatever size it had last.
bool RibbonPageArea::needsScrolling() const
{
    const int available = parentWidget() ? parentWidget()->width() : width();
    return widget() && widget()->minimumSizeHint().width() > available;
}

// As tall as its groups, plus the scroll bar while one is needed: the bar never covers a caption. The ribbon gives
// every page the height of the tallest.
QSize RibbonPageArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    // Every page as tall as the tallest, so the window's content does not move when another page is chosen.
    int height = widget()->sizeHint().height();
    if (parentWidget())
        for (const auto *page : parentWidget()->findChildren<RibbonPageArea *>(QString(), Qt::FindDirectChildrenOnly))
            if (page->widget())
                height = std::max(height, page->widget()->sizeHint().height());
    const int bar = needsScrolling() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {widget()->sizeHint().width(), height + bar};
}

QSize RibbonPageArea::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void RibbonPageArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (needsScrolling() != m_scrolling) {
        m_scrolling = needsScrolling();
        updateGeometry();   // the ribbon makes room for the scroll bar, or takes it back
    }
}
