#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class ApplicationMenu;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RibbonGroup;

// One ribbon page's area: the page at its natural width, scrolled sideways when the ribbon is narrower.
class RibbonPageArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit RibbonPageArea(QWidget *parent = nullptr);
    bool needsScrolling() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_scrolling = false;
};

// A ribbon: a row with the File button, the page tabs, quick-access buttons and a caption (on a row of its own above
// them when they do not fit side by side), and under it the current page's groups of tool buttons. `currentChanged` is emitted whenever the page index changes, whether a
// tab was clicked or code selected the page, and never when the index stays the same. The File button opens the
// application menu (a view the application supplies) and closes it again when clicked while open; `click()` on
// `fileButton()` does the same from code. A page tab clicked while the menu is open closes it the same way (with
// `fileButtonClicked` first), then shows its page.
class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(QWidget *parent = nullptr);

    int addPage(const QString &caption);
    int pageCount() const;
    QString pageCaption(int index) const;
    QWidget *page(int index) const;        // the page's own widget, holding its groups
    QScrollArea *pageArea(int index) const;   // the area it scrolls in when the window is too narrow
    RibbonGroup *addGroup(int page, const QString &caption);

    int currentIndex() const;
    void setCurrentIndex(int index);   // out of range: nothing happens

    void setCaption(const QString &caption);
    QString caption() const;
    QToolButton *addQuickAccessButton(const QString &caption, const QIcon &icon = QIcon());

    QToolButton *fileButton() const { return m_fileButton; }
    void setApplicationMenuView(QWidget *view);
    QWidget *applicationMenuView() const;
    bool isApplicationMenuOpen() const;
    QTabBar *tabBar() const { return m_tabs; }

    // The colours of a theme: each text colour is drawn on the background before it.
    struct Colors
    {
        QColor bar, barText;           // the tab row: File button, tabs not selected, quick access, caption
        QColor page, pageText;         // the selected tab and the groups' buttons
        QColor groupCaption;           // the caption under each group, on the page colour
        QColor file, fileText, fileBorder;   // the File button: its text on its own colour
        QColor disabledText;           // a command the user may not run, on the page colour: greyed, still legible
    };
    static Colors colors(int theme);   // 0 Blue, 1 Silver, 2 Black (anything else: Black)
    void setTheme(int theme);   // 0 Blue, 1 Silver, 2 Black; outside: nothing changes
    int theme() const { return m_theme; }

signals:
    void currentChanged(int index);
    void fileButtonClicked();   // before the menu opens or closes: the application may save pending edits here
    void applicationMenuOpened();
    void applicationMenuClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void polishPages();
    void toggleApplicationMenu();
    void showCaption();
    void placeCaption();

    QWidget *m_captionRow;   // holds the caption when the tab row has no room for it
    QWidget *m_tabRow;
    QToolButton *m_fileButton;
    QTabBar *m_tabs;
    QHBoxLayout *m_quickAccess;
    QLabel *m_caption;
    QString m_captionText;
    QStackedWidget *m_pages;
    ApplicationMenu *m_menu;
    int m_theme = 0;
};
