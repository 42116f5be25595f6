#pragma once

#include "platform/grid/GridCellStyle.h"
#include "platform/grid/GridImageItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Hooks receive the source-model row, so the application reads whatever fields of that row it needs.
using GridDisplayTextHook = std::function<QString(int sourceRow, const QVariant &value)>;
using GridContentStyleHook = std::function<GridCellStyle(int sourceRow)>;

// Everything a grid knows about one of its columns besides pixels. A bound column shows one source column (a
// field); an unbound one (sourceColumn -1) has no field and lives on its hooks alone.
struct GridColumn
{
    int sourceColumn = -1;
    QString name;       // field name, or the given name of an unbound column; layouts are stored by it
    QString caption;
    bool readOnly = false;
    GridDisplayTextHook displayText;
    GridContentStyleHook contentStyle;
    QList<GridImageItem> imageItems;   // not empty: an image column (icon alone, centred; image combo editor)
    QStringList listItems;             // not empty: a drop-down list editor
    bool memoEditor = false;           // a popup memo editor
    int alignment = 0;                 // Qt::Alignment of the cells' text; 0: as the source gives it
    QString filterText;                // as typed in the filter row
};
