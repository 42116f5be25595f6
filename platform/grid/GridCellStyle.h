#pragma once

#include <QColor>

// What a content-style hook gives for one cell. An invalid colour leaves the view's own look for that part.
struct GridCellStyle
{
    QColor background;
    QColor text;
    bool bold = false;
};
