#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <array>

// The yearly label colours: a gage's label tells the year it falls due, in a cycle of four or five year colours
// that starts at a configured year. Everything here is a pure function of its arguments (today included), so the
// grid cell, the Calibration page and the tests share one rule.
namespace LabelColours {

// Item indices of the label styles, as the style repository numbers them.
enum Style {
    NoStyle = -1,        // due year before the first year of the cycle: no label colour
    LabelColorYear1 = 4, // … LabelColorYear5 = 8
    LabelColor0 = 9,     // never due again (frequency 0)
    LabelColorNone = 10  // no due date, or due today or earlier
};

// 5 when the first and fifth year colours differ, else 4.
int cycle_length(const QColor &year1, const QColor &year5);

// The first year of the cycle from the settings text: an empty text becomes "2011" (written back to `text`);
// anything that is not a whole number, or lies outside 2011..2050, gives 2011 (the text stays as it was).
int start_year_from_text(QString &text);

// The style of a gage's label. `dueDate` invalid means empty; `frequency` null, empty or 0 means never due.
Style label_style(const QDate &dueDate, const QVariant &frequency, const QDate &today, int startYear, int cycleLength);

// The colour a style paints: the year colours, red for LabelColor0, silver for LabelColorNone; invalid for NoStyle.
QColor style_colour(Style style, const std::array<QColor, 5> &yearColors);

// The text colour readable on a label colour: black on light colours, white on dark ones (whichever of the two
// contrasts more with the colour's relative luminance). Black for an invalid colour.
QColor text_colour_on(const QColor &background);

// Text of the Find Gage "Label" cell: "N/A" when not due after today, "0" for frequency empty or 0, else the year.
QString grid_label_text(const QDate &dueDate, const QVariant &frequency, const QDate &today);
// Text of the Calibration page's colour label: "--" when not due after today, "0" for frequency 0, else the year.
QString page_label_text(const QDate &dueDate, const QVariant &frequency, const QDate &today);

// The serial label: `serial` (gagesn), replaced by the first chosen field's value when that is not empty, then "-"
// and the second chosen field's value when that is not empty.
QString serial_label_text(const QString &serial, const QString &item1Value, const QString &item2Value);

// A stored due date (date value or "YYYY-MM-DD HH:MM:SS" text) as a date; invalid when empty.
QDate due_date_of(const QVariant &value);

}  // namespace LabelColours
