#pragma once

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>

// Controls found by their component name (QObject::objectName), so that code which governs them (the permissions)
// needs no pointer to the page that holds them. A page registers itself once it is built; its named descendants
// (widgets, actions of its menus) come with it. Names match without regard to case; destroyed controls drop out.
//
// Besides enabling, showing and ticking, a control may take the grid options "editing", "appending", "inserting"
// and "deleting", and "readOnly": each is set as the property of that name (declared or dynamic, so a grid reads its
// own options from there). An item view without a declared "editing" property also has its edit triggers switched.
class ControlRegistry
{
public:
    // Adds `root` and every named object below it; returns the objects that were not registered before.
    QList<QObject *> add(QObject *root);
    // Adds one named object without what lies below it; false when it has no name or is registered already.
    bool insert(QObject *object);
    void clear();
    QList<QObject *> find(const QString &name) const;
    bool contains(const QString &name) const;

    void setEnabled(const QString &name, bool on) const;
    void setVisible(const QString &name, bool on) const;
    void setChecked(const QString &name, bool on) const;
    void setReadOnly(const QString &name, bool on) const;
    // One of "editing", "appending", "inserting", "deleting".
    void setGridOption(const QString &name, const char *option, bool on) const;

    static void setGridOption(QObject *object, const char *option, bool on);

private:
    void setProperty(const QString &name, const char *property, bool on) const;
    QMultiHash<QString, QPointer<QObject>> controls_;
};
