// Every command a user can start from the window - a button, a menu item, a shortcut, in the window, its pages, its
// menus and its scan window - is declared in the command table, and the ones that store or ask first are started
// through it. A command added later without a declaration fails here.
#include "tests/app/editgage/WindowFixture.h"

#include "app/ui/Commands.h"
#include "app/ui/scan/ScanUnit.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InspectorBar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using editgagefixture::Window;

namespace {

// Parts of Qt's own widgets (a calendar's month buttons, a line edit's clear action, a tab bar's scroll arrows, a
// table's corner) are the widgets' inner workings, and a dialog's OK and Cancel answer the command that opened it:
// none is a command of its own.
bool inside_qt_widget(const QObject *object)
{
    for (const QObject *o = object->parent(); o; o = o->parent())
        if (qobject_cast<const QCalendarWidget *>(o) || qobject_cast<const QAbstractSpinBox *>(o)
            || qobject_cast<const QComboBox *>(o) || qobject_cast<const QLineEdit *>(o)
            || qobject_cast<const QTabBar *>(o) || qobject_cast<const QScrollBar *>(o)
            || qobject_cast<const QDialogButtonBox *>(o)
            || (o == object->parent() && qobject_cast<const QAbstractItemView *>(o)))
            return true;
    // A check box row of an editor is typed into, as its text rows are.
    if (qobject_cast<const QCheckBox *>(object))
        for (const QObject *o = object->parent(); o; o = o->parent())
            if (qobject_cast<const InspectorBar *>(o))
                return true;
    return object->objectName().startsWith(QLatin1String("qt_"));
}

// Every trigger reachable from `root`: its children, the actions of every widget, the menus of buttons and actions.
void gather(QObject *root, QSet<QObject *> &found, QSet<QObject *> &seen)
{
    if (!root || seen.contains(root))
        return;
    seen.insert(root);
    QList<QObject *> objects{root};
    objects += root->findChildren<QObject *>();
    for (QObject *object : std::as_const(objects)) {
        if (auto *action = qobject_cast<QAction *>(object)) {
            if (action->isSeparator())
                continue;
            if (action->menu()) {
                gather(action->menu(), found, seen);   // opens a menu: its items are the commands
                continue;
            }
            if (!inside_qt_widget(action))
                found.insert(action);
        } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
            if (!inside_qt_widget(button))
                found.insert(button);
            if (auto *tool = qobject_cast<QToolButton *>(button))
                gather(tool->menu(), found, seen);
        } else if (auto *shortcut = qobject_cast<QShortcut *>(object)) {
            found.insert(shortcut);
        }
        if (auto *widget = qobject_cast<QWidget *>(object)) {
            for (QAction *action : widget->actions()) {
                if (action->menu())
                    gather(action->menu(), found, seen);
                else if (!action->isSeparator() && !inside_qt_widget(action))
                    found.insert(action);
            }
        }
        if (auto *menu = qobject_cast<QMenu *>(object))
            gather(menu, found, seen);
    }
}

QString describe(const QObject *trigger)
{
    QString text = trigger->metaObject()->className();
    if (auto *action = qobject_cast<const QAction *>(trigger))
        text += QStringLiteral(" \"%1\"").arg(action->text());
    else if (auto *button = qobject_cast<const QAbstractButton *>(trigger))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    for (const QObject *o = trigger->parent(); o; o = o->parent())
        if (!o->objectName().isEmpty()) {
            text += QStringLiteral(" in ") + o->objectName();
            break;
        }
    return text;
}

// A trigger of a grid's own (its filter box, group-by box) starts its command through the grid's gate.
bool gated_by_its_grid(const QObject *trigger)
{
    for (const QObject *o = trigger->parent(); o; o = o->parent())
        if (auto *grid = qobject_cast<const GridView *>(o))
            return grid->hasCommandGate();
    return false;
}

}  // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT
    std::unique_ptr<Window> w_;
    QSet<QObject *> triggers_;

private slots:
    void initTestCase()
    {
        w_ = std::make_unique<Window>();
        QVERIFY(w_->start({}));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QSet<QObject *> seen;
        gather(MainForm, triggers_, seen);
        gather(ScanForm, triggers_, seen);
        for (QObject *object : QApplication::instance()->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly))
            gather(object, triggers_, seen);   // menus without a parent widget, the data module's popups
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(top))
                gather(top, triggers_, seen);
        QVERIFY(triggers_.size() > 50);
    }
    void cleanupTestCase() { w_.reset(); }

    // Declared, by name; a command that stores or asks first is started through the table.
    void everyTriggerIsDeclared()
    {
        QStringList missing, unnamed, bypassing;
        for (QObject *trigger : std::as_const(triggers_)) {
            const QString name = trigger->objectName();
            if (name.isEmpty()) {
                unnamed << describe(trigger);
                continue;
            }
            const commands::Command *command = commands::find(name);
            if (!command)
                missing << name + QStringLiteral(" (") + describe(trigger) + QLatin1Char(')');
            else if (command->before != commands::Before::Nothing && !commands::connected(trigger)
                     && !gated_by_its_grid(trigger))
                bypassing << name;
        }
        missing.sort();
        unnamed.sort();
        bypassing.sort();
        for (const QString &name : std::as_const(missing))   // one a line: the message of a failure is cut short
            qInfo("not declared: %s", qPrintable(name));
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("without a name: ") + unnamed.join(QStringLiteral("; "))));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not declared: ") + missing.join(QStringLiteral("; "))));
        QVERIFY2(bypassing.isEmpty(),
                 qPrintable(QStringLiteral("not started through the table: ") + bypassing.join(QStringLiteral(", "))));
    }

    // The table names each command once.
    void everyNameOnce()
    {
        QSet<QString> names;
        for (const commands::Command &command : commands::table()) {
            const QString name = QLatin1String(command.name);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
    }
};

QTEST_MAIN(TestCommandTable)
#include "tst_command_table.moc"
