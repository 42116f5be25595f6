#pragma once

// app/ui: the main window and what every page shares - the window and its start (MainUnit, Startup), the page
// change, the command table every command goes through (Commands), the home of what was typed and not yet stored
// (PendingEdits), and the hooks through which one page asks another (PageLinks, FrameHooks). The files here build
// the pages and link them; the pages see the window only through MainWindowServices. The window's code may use
// every folder below; the other files here use only app/, platform/ and the shared folders (layouts, dialogs,
// security, scripting, mail), never a page.

#include "app/ui/MainWindowServices.h"

#include <QStringList>

#include <functional>

class DataSource;
class GridView;
class QLabel;
class QToolButton;

// The application's one window: the ribbon with its five pages, the notebook that shows the page's content, and the
// status bar. Its creation is where the program really starts (FormCreate). It owns no data: every grid is bound to
// the data module's data sources. Controls carry their component names (objectName), by which the permissions and
// the later pages find them.
class TMainForm : public MainWindowServices
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // What the creation decided: run the message loop, or end the program (cancelled login, "/sendmail").
    struct StartOutcome
    {
        bool quit = false;
        int exitCode = 0;
    };
    // The rest of the start after the data module exists: settings, horizon, connection, then "/sendmail" or the login.
    // With `overdueFirst` (the window is shown next) only the Overdue page's data is read here; the other pages'
    // gages are read after the window's first paint or when something asks for them first.
    StartOutcome FormCreate(const QStringList &arguments, bool overdueFirst = false);

    // --- navigation and refresh (page numbers are TMainPage)
    void go_to_page(int page) override;
    void refresh_grid(int page, bool reopen) override;
    // Panel numbers count from 1; the bar is repainted at once.
    void set_status_text(int panel, const QString &text) override;
    QString status_text(int panel) const;
    void show_gage_count() override;
    void show_help() override;
    QString help_file() const;

    // The key handler of the window (it sees keys before the focused control).
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Unsaved Edit Gage changes before the gage changes under them: saved, or dropped when the user says No.
    void save_or_discard_gage_edits(const QString &title, const QString &body) override;

    // The settings in effect (Settings) and the pages' components are the MainWindowServices' own.
    bool odbc_chosen() const;   // the ODBC radio of the settings page

    // --- components the pages do not see
    QLabel *EditGageNav = nullptr;
    QLabel *CalNav = nullptr;

signals:
    // The window became visible (its show handler ran).
    void shown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building the window (MainUnitPages.cpp).
    void build_window();
    void build_overdue_page();
    void build_find_gage_page();
    void build_edit_gage_page();
    void build_calibration_page();
    void build_check_in_page();
    void build_status_bar();
    void build_shortcuts();
    QToolButton *button(const QString &name) const;
    void connect_button(const QString &name, void (TMainForm::*handler)());

    // Start-up steps.
    void read_settings_at_start();
    void bind_grids();
    void prepare_after_connection();
    void bind_page_data();
    void read_rest_after_show();
    bool login_at_start();
    void after_login();
    void start_without_database();
    int send_mail_headless();

    // Handlers.
    void AdvToolBarPager1Change(int index);
    void AdvShapeButton1Click();
    void EditGageButtonClick();
    void EditOverdueButtonClick();
    void RefreshOverdueButtonClick();
    void OverdueRefreshGridPopupClick();
    void FindGageRefreshGridButtonClick();
    void CheckinRefreshButtonClick();
    void ScanButtonClick();
    void cxOverdueGridDBTableView1CellDblClick();
    // Handlers run from the event loop: a database error is shown, never thrown through the loop.
    void run_guarded(const std::function<void()> &handler);
    bool FormClose();

    GridView *grid_of_page(int page) const;
    DataSource *source_of_page(int page) const;
    void locate_master_from(DataSource *source);
    bool post_all_for_closing();

    QLabel *StatusPanels[4] = {};
    QString HelpFile;
    bool closing_done = false;
    bool rest_read_after_show_ = false;
};

// The application's main window, created once at start.
inline TMainForm *MainForm = nullptr;
