#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

class ApplicationMenu;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RibbonGroup;

// A ribbon: a row with the File button, the page tabs, quick-access buttons and a caption, and under it the
// current page's groups of tool buttons. `currentChanged` is emitted whenever the page index changes, whether a
// tab was clicked or code selected the page, and never when the index stays the same. The File button opens the
// application menu (a view the application supplies) and closes it again when clicked while open; `click()` on
// `fileButton()` does the same from code.
class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(QWidget *parent = nullptr);

    int addPage(const QString &caption);
    int pageCount() const;
    QString pageCaption(int index) const;
    QWidget *page(int index) const;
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

    void setTheme(int theme);   // 0 Blue, 1 Silver, 2 Black; outside: nothing changes
    int theme() const { return m_theme; }

signals:
    void currentChanged(int index);
    void fileButtonClicked();   // before the menu opens or closes: the application may save pending edits here
    void applicationMenuOpened();
    void applicationMenuClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggleApplicationMenu();
    void showCaption();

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
