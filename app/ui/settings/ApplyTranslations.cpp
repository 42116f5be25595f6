/*
 * For each entry of the translation table, looks up the entry's interface text and writes it into
 * every control the entry names. The main window is searched first, leaving out the settings
 * frame, and then the frame is searched with its own list of names. Each name is tried first as a
 * ribbon-tab marker, then as the object name of any descendant, and only when nothing matches, as
 * a grid column. install_languages sets the startup hook that fills the language list, loads the
 * language and calls apply_translations.
 */
#include "app/ui/settings/ApplyTranslations.h"

#include "app/common/ProductCodes.h"
#include "app/common/Translations.h"
#include "app/ui/settings/FrameUnit.h"
#include "app/ui/MainWindowServices.h"
#include "app/ui/StartupHooks.h"
#include "platform/grid/GridView.h"
#include "platform/ribbon/RibbonBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>

namespace {

void set_caption(QObject *control, const QString &text)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    // A button flagged captionAsToolTip keeps its picture: the text goes into its tooltip and
    // accessible name instead. Objects of any other kind keep their text.
    if (button && button->property("captionAsToolTip").toBool()) {   // a button showing a picture
        button->setToolTip(text);
        button->setAccessibleName(text);
    } else if (button)
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(control))
        box->setTitle(text);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(text);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(text);
}

// Walks the parent chain, so the result is also true when `object` is `root` itself.
bool inside(const QObject *object, const QObject *root)
{
    for (; object; object = object->parent())
        if (object == root)
            return true;
    return false;
}

// A displayed-fields grid's column named "<grid name><field name>".
void set_column_caption(QWidget *scope, const QString &name, const QString &text)
{
    for (GridView *view : scope->findChildren<GridView *>()) {
        // An unnamed grid is skipped, because an empty prefix would match every name. For example,
        // the grid cxGageFieldsGrid1DBTableView1 and the name cxGageFieldsGrid1DBTableView1Status
        // ask for field "Status"; a field that is not shown yields -1 and is skipped.
        if (view->objectName().isEmpty() || !name.startsWith(view->objectName()))
            continue;
        const int column = view->columnOfField(name.mid(view->objectName().size()));
        if (column >= 0)
            view->setColumnCaption(column, text);
    }
}

// `names` are component names separated by blanks, looked for in `scope` but not inside `excluded` (the main window's
// names may recur on the settings frame, e.g. AdvGroupBox6).
void apply_text(QWidget *scope, const QObject *excluded, const char *names, const QString &text, RibbonBar *ribbon)
{
    for (const QString &name : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (name.startsWith(QLatin1String("tab:AdvPage"))) {
            // "tab:AdvPage" is 11 characters long, so "tab:AdvPage3" gives tab index 2. A suffix
            // that is not a number parses as 0, giving -1, which the range check drops.
            const int tab = name.mid(11).toInt() - 1;
            if (ribbon && tab >= 0 && tab < ribbon->pageCount())
                ribbon->tabBar()->setTabText(tab, text);
            continue;
        }
        // findChildren searches recursively, so every descendant carrying the name gets the text,
        // not only the first.
        const QList<QObject *> found = scope->findChildren<QObject *>(name);
        for (QObject *control : found)
            if (!excluded || !inside(control, excluded))
                set_caption(control, text);
        if (found.isEmpty())
            set_column_caption(scope, name, text);
    }
}

}  // namespace

void apply_translations(MainWindowServices &form)
{
    QWidget *frame = form.Frame11;
    for (const Translations::TextEntry &entry : Translations::table()) {
        const QString text = interface_text(entry.key);
        // The first pass leaves out the settings frame, so a frame control sharing a main-window
        // name keeps its own text. The frame pass then uses the entry's frame names and has no
        // ribbon.
        apply_text(&form, frame, entry.mainControls, text, form.AdvToolBarPager1);
        if (frame)
            apply_text(frame, nullptr, entry.frameControls, text, nullptr);
    }
}

void install_languages()
{
    // A hook set already (a test) is its own to keep.
    if (startup_hooks::load_language)
        return;
    // The hook does nothing until both the settings frame and the main window exist.
    startup_hooks::load_language = [] {
        TFrame1 *frame = settings_frame();
        if (!frame || !MainWindow)
            return;
        frame->fill_language_list();
        load_language(ProductCodes::LanguageFileName);
        // With index 0 selected, no translation is applied and the design captions stay as they
        // are.
        if (frame->LanguageCombobox->currentIndex() > 0)
            apply_translations(*MainWindow);
    };
}
