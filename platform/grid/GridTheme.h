#pragma once

#include <QColor>
#include <QString>

// The colours of one of the three themes as grids use them. Blue gives headers a sky-blue background and the
// filter and group-by boxes a light blue; Silver and Black leave headers and boxes with the style's normal look and
// differ in group rows and selection. The filter row is not part of a theme: it keeps its own colour. Texts keep a
// contrast of at least 4.5 on these backgrounds (black on header, boxes and group rows; selectionText on selection).
class GridTheme
{
public:
    enum Index { Blue = 0, Silver = 1, Black = 2 };

    static bool isValid(int index) { return index >= Blue && index <= Black; }
    static GridTheme of(int index);

    QColor header;          // invalid: the style's own header
    QColor boxes;           // filter box and group-by box; invalid: the style's own
    QColor groupRow;
    QColor selection;
    QColor selectionText;
    QColor rowHeader;       // the caption column of a record editor (InspectorBar), under black text

    QString headerStyleSheet() const;
};
