/*
 * Builds the colour set for a theme index and turns a theme's header colour into a style sheet for
 * header sections.
 */
#include "platform/grid/GridTheme.h"

GridTheme GridTheme::of(int index)
{
    GridTheme t;
    switch (index) {
    case Blue:
        t.header = QColor(166, 202, 240);
        t.boxes = QColor(226, 238, 252);
        t.groupRow = QColor(226, 238, 252);
        t.selection = QColor(38, 99, 170);
        t.selectionText = Qt::white;
        t.rowHeader = QColor(214, 230, 248);
        break;
    case Silver:
        t.groupRow = QColor(234, 236, 238);
        t.selection = QColor(96, 108, 122);
        t.selectionText = Qt::white;
        t.rowHeader = QColor(228, 231, 235);
        break;
    // Black and any index outside the enum land here; header and boxes stay invalid, so those
    // parts keep the style's own look.
    default:
        t.groupRow = QColor(214, 214, 214);
        t.selection = QColor(64, 64, 64);
        t.selectionText = Qt::white;
        t.rowHeader = QColor(190, 190, 190);
        break;
    }
    return t;
}

QString GridTheme::headerStyleSheet() const
{
    // An invalid header colour gives an empty style sheet, leaving the style's header; the right
    // and bottom borders use the header colour darkened by a factor of 130.
    if (!header.isValid())
        return QString();
    return QStringLiteral("QHeaderView::section { background-color: %1; border: 0px; border-right: 1px solid %2;"
                          " border-bottom: 1px solid %2; padding: 2px 4px; }")
        .arg(header.name(), header.darker(130).name());
}
