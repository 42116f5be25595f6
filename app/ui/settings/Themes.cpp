#include "app/ui/settings/Themes.h"

#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainWindowServices.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"

#include <QComboBox>
#include <QPalette>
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
        return {QColor(64, 64, 64), Qt::white};
    }
}

}  // namespace

void apply_theme(MainWindowServices &form, int theme)
{
    if (theme < thBlue || theme > thBlack)
        return;
    if (auto *combo = form.findChild<QComboBox *>(QStringLiteral("ThemeCombobox")))
        combo->setCurrentIndex(theme);
    form.AdvToolBarPager1->setTheme(theme);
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
        bar->setAutoFillBackground(true);
    }
    for (const char *name : {"cxDBVerticalGrid1", "CalibrationInspectorBar"})
        if (QObject *widget = form.findChild<QObject *>(QLatin1String(name)))
            widget->setProperty("Theme", theme);
    if (form.Frame11)
        form.Frame11->setProperty("Theme", theme);
}

bool theme_matches(const MainWindowServices &form, int theme)
{
    return form.AdvToolBarPager1->theme() == theme;
}
