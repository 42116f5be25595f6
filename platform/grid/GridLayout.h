#pragma once

#include <QString>

class GridView;
class IniFile;

// A grid's layout in an INI file. Section `<view>` holds the format version; section `<view>/<field>` holds one
// column: Position, Visible, Width, SortOrder (0 none, 1 ascending, 2 descending), SortIndex, GroupIndex and,
// only when the filter is included, Filter (the filter row text). Columns are named by field, so a field added to
// or dropped from the table never shifts the others; restoring only applies what it finds to columns that exist.
class GridLayout
{
public:
    static constexpr int Version = 1;

    static void store(const GridView &grid, IniFile &ini, const QString &viewName, bool withFilter);
    static void restore(GridView &grid, const IniFile &ini, const QString &viewName, bool withFilter);
    static QString columnSection(const QString &viewName, const QString &field);
};
