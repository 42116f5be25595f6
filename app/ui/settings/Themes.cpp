/*
 * Maps a theme number (0 blue, 1 silver, 2 black) to colours and pushes them to the main window's
 * parts: the ribbon, the four grid views, the status bar, every InspectorBar, each Notebook page
 * and the settings frame. apply_theme ignores values outside 0 to 2 and also selects the theme in
 * the frame's ThemeCombobox. panel_color gives the page and frame background, and theme_matches
 * compares a number with the theme the ribbon shows.
 */
#include "app/ui/settings/Themes.h"

#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainWindowServices.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"
#include "platform/ribbon/RibbonBar.h"

#include <QComboBox>
#include <QPalette>
#include <QStackedWidget>
#include <QStatusBar>

namespace {

// The status bar's background and text per theme: Office-like blue, silver and black.
struct BarColors
{
    QColor background;
    QColor text;
};

BarColors status_bar_colors(int theme)
{
    switch (theme) {
    case thBlue:
        return {QColor(207, 221, 238), Qt::black};
    case thSilver:
        return {QColor(233, 236, 239), Qt::black};
    default:
        // Black and anything else: a dark grey bar with white text.
        return {QColor(64, 64, 64), Qt::white};
    }
}

}  // namespace

QColor panel_color(int theme)
{
    switch (theme) {
    case thBlue:
        return QColor(223, 234, 247);
    case thSilver:
        return QColor(238, 240, 243);
    default:
        return QColor(200, 200, 200);
    }
}

void apply_theme(MainWindowServices &form, int theme)
{
    if (theme < thBlue || theme > thBlack)
        return;
    // Found by its object name, so this works without going through the frame's members. The step
    // is skipped when no combo by that name exists.
    if (auto *combo = form.findChild<QComboBox *>(QStringLiteral("ThemeCombobox")))
        combo->setCurrentIndex(theme);
    form.AdvToolBarPager1->setTheme(theme);
    // Any of the four views that does not exist is skipped.
    for (GridView *view : {form.cxFindGageGridDBTableView1, form.cxCheckinGridDBTableView1,
                           form.cxOverdueGridDBTableView1, form.cxCalibrationHistoryGridDBTableView1})
        if (view)
            view->setTheme(theme);
    if (QStatusBar *bar = form.statusBar()) {
        const BarColors colors = status_bar_colors(theme);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, colors.background);
        palette.setColor(QPalette::WindowText, colors.text);
        bar->setPalette(palette);
        // Without auto-fill the bar would not paint its Window colour, and the new background
        // would not show.
        bar->setAutoFillBackground(true);
    }
    for (InspectorBar *editor : form.findChildren<InspectorBar *>())
        editor->setTheme(theme);
    // The page panels and the settings frame: their own colour behind captions, group boxes and locked rows.
    QList<QWidget *> panels;
    // A missing Notebook1 skips the page panels; the settings frame is still themed.
    for (int page = 0; form.Notebook1 && page < form.Notebook1->count(); ++page)
        panels << form.Notebook1->widget(page);
    if (form.Frame11)
        panels << form.Frame11;
    for (QWidget *panel : std::as_const(panels)) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, panel_color(theme));
        // The text stays black in every theme, including black, because panel_color is light grey
        // there.
        palette.setColor(QPalette::WindowText, Qt::black);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
}

bool theme_matches(const MainWindowServices &form, int theme)
{
    // The ribbon's own theme is the reference, not the combo or the settings.
    return form.AdvToolBarPager1->theme() == theme;
}
