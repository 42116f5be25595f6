#include "platform/ribbon/RibbonBar.h"

#include "platform/ribbon/ApplicationMenu.h"
#include "platform/ribbon/RibbonGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct RibbonColors
{
    const char *bar;
    const char *page;
    const char *text;
};
constexpr RibbonColors kThemes[] = {
    {"rgb(213, 228, 242)", "rgb(236, 243, 250)", "rgb(30, 57, 91)"},   // Blue
    {"rgb(222, 225, 230)", "rgb(245, 246, 247)", "rgb(60, 60, 60)"},   // Silver
    {"rgb(70, 70, 70)", "rgb(200, 200, 200)", "rgb(240, 240, 240)"},  // Black
};
}

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_tabRow(new QWidget(this))
    , m_fileButton(new QToolButton(m_tabRow))
    , m_tabs(new QTabBar(m_tabRow))
    , m_quickAccess(new QHBoxLayout)
    , m_caption(new QLabel(m_tabRow))
    , m_pages(new QStackedWidget(this))
    , m_menu(new ApplicationMenu(m_tabRow))
{
    setObjectName(QStringLiteral("RibbonBar"));
    auto *row = new QHBoxLayout(m_tabRow);
    row->setContentsMargins(2, 2, 2, 0);
    m_fileButton->setObjectName(QStringLiteral("RibbonFileButton"));
    m_fileButton->setText(tr("File"));
    m_fileButton->setCheckable(false);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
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

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabRow);
    column->addWidget(m_pages);
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The tab bar emits only when the index really changes, for clicks and for code alike.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        emit currentChanged(index);
    });
    connect(m_fileButton, &QToolButton::clicked, this, &RibbonBar::toggleApplicationMenu);
    setTheme(0);
}

int RibbonBar::addPage(const QString &caption)
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addStretch(1);
    const int index = m_pages->addWidget(page);
    // Adding the first tab moves the index from -1 to 0; the pages exist before anyone listens.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->addTab(caption);
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    return index;
}

int RibbonBar::pageCount() const { return m_tabs->count(); }
QString RibbonBar::pageCaption(int index) const { return m_tabs->tabText(index); }
QWidget *RibbonBar::page(int index) const { return m_pages->widget(index); }

RibbonGroup *RibbonBar::addGroup(int page, const QString &caption)
{
    QWidget *host = m_pages->widget(page);
    if (!host)
        return nullptr;
    auto *group = new RibbonGroup(caption, host);
    auto *layout = static_cast<QHBoxLayout *>(host->layout());
    layout->insertWidget(layout->count() - 1, group);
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
    showCaption();
}

QString RibbonBar::caption() const { return m_captionText; }

void RibbonBar::showCaption()
{
    m_caption->setText(m_caption->fontMetrics().elidedText(m_captionText, Qt::ElideMiddle,
                                                           m_caption->contentsRect().width()));
}

bool RibbonBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_caption && event->type() == QEvent::Resize)
        showCaption();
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

void RibbonBar::setTheme(int theme)
{
    if (theme < 0 || theme > 2)
        return;
    m_theme = theme;
    const RibbonColors &c = kThemes[theme];
    setStyleSheet(QStringLiteral("#RibbonBar { background-color: %1; } QTabBar::tab { color: %3; padding: 4px 12px; }"
                                 " QTabBar::tab:selected { background-color: %2; }"
                                 " QStackedWidget { background-color: %2; }"
                                 " #RibbonGroup QLabel { color: rgb(90, 90, 90); }")
                      .arg(QLatin1String(c.bar), QLatin1String(c.page), QLatin1String(c.text)));
    setAttribute(Qt::WA_StyledBackground, true);
}
