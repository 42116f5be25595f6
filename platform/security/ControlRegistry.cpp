/*
 * Keeps a multi-hash from case-folded object names to guarded pointers and applies boolean
 * properties to every live object under a name. add walks a root and all its descendants through
 * insert, which skips unnamed objects and exact duplicates but lets several objects share one
 * name. The setters go through find, so a control destroyed since it was registered is skipped.
 * For item views, setReadOnly and setGridOption also switch edit triggers.
 */
#include "platform/security/ControlRegistry.h"

#include <QAbstractItemView>
#include <QMetaProperty>
#include <QWidget>

namespace {

QString key(const QString &name)
{
    // Case folding makes "SaveButton" and "savebutton" the same key.
    return name.toCaseFolded();
}

bool hasDeclaredProperty(const QObject *object, const char *property)
{
    return object->metaObject()->indexOfProperty(property) >= 0;
}

}  // namespace

QList<QObject *> ControlRegistry::add(QObject *root)
{
    QList<QObject *> added;
    if (!root)
        return added;
    QList<QObject *> candidates{root};
    candidates += root->findChildren<QObject *>();
    for (QObject *object : std::as_const(candidates)) {
        if (insert(object))
            added << object;
    }
    return added;
}

bool ControlRegistry::insert(QObject *object)
{
    if (!object || object->objectName().isEmpty())
        return false;
    const QString k = key(object->objectName());
    // In a QMultiHash the values of one key are adjacent, so walking from constFind until the key
    // changes visits exactly that name's entries.
    for (auto it = controls_.constFind(k); it != controls_.constEnd() && it.key() == k; ++it) {
        if (it.value() == object)
            return false;
    }
    controls_.insert(k, object);
    return true;
}

void ControlRegistry::clear()
{
    controls_.clear();
}

QList<QObject *> ControlRegistry::find(const QString &name) const
{
    QList<QObject *> found;
    const QString k = key(name);
    for (auto it = controls_.constFind(k); it != controls_.constEnd() && it.key() == k; ++it) {
        // A QPointer becomes null once its object is destroyed; such entries stay in the hash but
        // are left out of the result.
        if (it.value())
            found << it.value().data();
    }
    return found;
}

bool ControlRegistry::contains(const QString &name) const
{
    return !find(name).isEmpty();
}

void ControlRegistry::setProperty(const QString &name, const char *property, bool on) const
{
    for (QObject *object : find(name))
        object->setProperty(property, on);
}

void ControlRegistry::setEnabled(const QString &name, bool on) const
{
    setProperty(name, "enabled", on);
}

// Only a control inside a window is shown or hidden: showing a registered top-level widget would open a window.
void ControlRegistry::setVisible(const QString &name, bool on) const
{
    for (QObject *object : find(name)) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isWindow())
            continue;
        object->setProperty("visible", on);
    }
}

void ControlRegistry::setChecked(const QString &name, bool on) const
{
    setProperty(name, "checked", on);
}

void ControlRegistry::setReadOnly(const QString &name, bool on) const
{
    for (QObject *object : find(name)) {
        object->setProperty("readOnly", on);
        // Line edits and similar widgets declare readOnly. For anything else the dynamic property
        // is set and editing is switched off too, so a grid becomes read-only by losing its
        // editing option.
        if (!hasDeclaredProperty(object, "readOnly"))
            setGridOption(object, "editing", !on);
    }
}

void ControlRegistry::setGridOption(const QString &name, const char *option, bool on) const
{
    for (QObject *object : find(name))
        setGridOption(object, option, on);
}

// The edit triggers a view had before editing was switched off are kept on the view, so switching it on again
// restores them instead of inventing a default.
void ControlRegistry::setGridOption(QObject *object, const char *option, bool on)
{
    const bool declared = hasDeclaredProperty(object, option);
    object->setProperty(option, on);
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (!view || declared || qstrcmp(option, "editing") != 0)
        return;
    static const char savedTriggers[] = "_tarnwickEditTriggers";
    if (!on) {
        // Switching editing off twice must not overwrite the saved triggers with NoEditTriggers,
        // so they are saved only while some trigger is still on.
        if (view->editTriggers() != QAbstractItemView::NoEditTriggers)
            view->setProperty(savedTriggers, int(view->editTriggers()));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        const QVariant saved = view->property(savedTriggers);
        // With nothing saved, the view keeps the triggers it has now.
        if (saved.isValid())
            view->setEditTriggers(QAbstractItemView::EditTriggers(saved.toInt()));
    }
}
