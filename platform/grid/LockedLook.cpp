#include "platform/grid/LockedLook.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {

const QString keeperName = QStringLiteral("_tarnwickLockedLook");

void paint(QWidget *widget, bool locked)
{
    if (!locked) {
        if (widget->testAttribute(Qt::WA_SetPalette))
            widget->setPalette(QPalette());   // the parent's again
        return;
    }
    QPalette palette = widget->palette();
    if (palette.brush(QPalette::Base) == palette.brush(QPalette::Window) && widget->testAttribute(Qt::WA_SetPalette))
        return;
    palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
    widget->setPalette(palette);
}

// Keeps the look on a widget when its style polishes it (as it is first shown, or again when a style sheet is set on
// it or on a new parent): a style sheet's polish puts back the colours the widget had before, locked or not. A new
// window colour from a parent (another theme) becomes the locked look's colour too.
class LockedKeeper : public QObject
{
public:
    explicit LockedKeeper(QWidget *widget) : QObject(widget)
    {
        setObjectName(keeperName);
        widget->installEventFilter(this);
    }

    bool locked = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::StyleChange || event->type() == QEvent::Polish
             || event->type() == QEvent::PaletteChange)
            && watched == parent())
            paint(static_cast<QWidget *>(watched), locked);
        return false;
    }
};

}  // namespace

void show_locked(QWidget *widget, bool locked)
{
    if (!widget)
        return;
    auto *keeper = static_cast<LockedKeeper *>(widget->findChild<QObject *>(keeperName, Qt::FindDirectChildrenOnly));
    if (!keeper) {
        if (!locked)
            return;   // never locked: its colours are its own
        keeper = new LockedKeeper(widget);
    }
    keeper->locked = locked;
    paint(widget, locked);
}
