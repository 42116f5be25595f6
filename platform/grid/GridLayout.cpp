/*
 * Saves and reloads a grid's column layout in an INI file, one section per column, keyed by field
 * name. store first removes every section of the view so that columns that no longer exist leave
 * nothing behind, then writes each column's position, visibility, width, sort and group settings
 * and, if asked, its filter. restore reads only the columns that have a section, places them by
 * their stored positions and appends the others in their current view order. It then applies
 * sorting and grouping in one call, and grouping only where the grid allows it.
 */
#include "platform/grid/GridLayout.h"

#include "platform/grid/GridView.h"
#include "platform/ini/IniFile.h"

#include <QUrl>

#include <algorithm>

namespace {
const QString kPosition = QStringLiteral("Position");
const QString kVisible = QStringLiteral("Visible");
const QString kWidth = QStringLiteral("Width");
const QString kSortOrder = QStringLiteral("SortOrder");
const QString kSortIndex = QStringLiteral("SortIndex");
const QString kGroupIndex = QStringLiteral("GroupIndex");
const QString kFilter = QStringLiteral("Filter");

// These are the file's SortOrder values; store writes 0, meaning no order, directly when a column
// is neither sorted nor grouped.
int orderNumber(Qt::SortOrder order) { return order == Qt::AscendingOrder ? 1 : 2; }

// Gives the place of a column in a sort or group list, or -1 when the column is in neither; store
// writes that -1 as the stored index.
int indexIn(const QList<QPair<int, Qt::SortOrder>> &list, int column)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].first == column)
            return i;
    return -1;
}

struct Placed
{
    int index;
    int column;
    Qt::SortOrder order;
    // Compares by index alone, so a stable sort keeps ties in column order: two columns both
    // stored at Position 2 stay in column-number order.
    bool operator<(const Placed &o) const { return index < o.index; }
};
}

// QUrl::toPercentEncoding encodes every character except letters, digits, '-', '.', '_', '~' and
// the excluded space, so field "A/B" becomes section "<view>/A%2FB".
QString GridLayout::columnSection(const QString &viewName, const QString &field)
{
    // A field name never breaks the section line, whatever characters it holds.
    return viewName + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(field, " "));
}

void GridLayout::store(const GridView &grid, IniFile &ini, const QString &viewName, bool withFilter)
{
    const QString prefix = viewName + u'/';
    // Sections are removed with a case-insensitive match, so those left by dropped or renamed
    // fields are gone and a restore cannot find them.
    for (const QString &section : ini.sections())
        if (section.compare(viewName, Qt::CaseInsensitive) == 0 || section.startsWith(prefix, Qt::CaseInsensitive))
            ini.removeSection(section);
    ini.writeInteger(viewName, QStringLiteral("Version"), Version);

    const auto sorting = grid.sortColumns();
    const auto grouping = grid.groupColumns();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString section = columnSection(viewName, grid.fieldName(c));
        const int sortIndex = indexIn(sorting, c);
        const int groupIndex = indexIn(grouping, c);
        int order = 0;
        if (sortIndex >= 0)
            order = orderNumber(sorting[sortIndex].second);
        // A grouped column writes its group direction, which replaces any sort direction it also
        // has.
        if (groupIndex >= 0)
            order = orderNumber(grouping[groupIndex].second);
        ini.writeInteger(section, kPosition, grid.columnPosition(c));
        ini.writeBool(section, kVisible, grid.isColumnVisible(c));
        ini.writeInteger(section, kWidth, grid.columnWidth(c));
        ini.writeInteger(section, kSortOrder, order);
        ini.writeInteger(section, kSortIndex, sortIndex);
        ini.writeInteger(section, kGroupIndex, groupIndex);
        if (withFilter && !grid.columnFilter(c).isEmpty())
            ini.writeString(section, kFilter, grid.columnFilter(c));
    }
}

void GridLayout::restore(GridView &grid, const IniFile &ini, const QString &viewName, bool withFilter)
{
    QList<Placed> positions, sorting, grouping;
    QList<int> unstored;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QString section = columnSection(viewName, grid.fieldName(c));
        if (!ini.hasSection(section)) {
            unstored << c;
            continue;
        }
        // A missing SortOrder reads as ascending, and so does 0; that is harmless because such a
        // column was written with no sort or group index.
        const Qt::SortOrder order = ini.readInteger(section, kSortOrder, 1) == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        positions.append({int(ini.readInteger(section, kPosition, c)), c, order});
        // A column with a group index is only grouped, never sorted as well.
        if (const int g = int(ini.readInteger(section, kGroupIndex, -1)); g >= 0)
            grouping.append({g, c, order});
        else if (const int s = int(ini.readInteger(section, kSortIndex, -1)); s >= 0)
            sorting.append({s, c, order});
        grid.setColumnVisible(c, ini.readBool(section, kVisible, true));
        // A missing or zero width leaves the column's current width.
        if (const int width = int(ini.readInteger(section, kWidth, 0)); width > 0)
            grid.setColumnWidth(c, width);
        if (withFilter)
            grid.setColumnFilter(c, ini.readString(section, kFilter));
    }

    // Stored columns take the stored order; columns the file does not know follow in their present order.
    std::stable_sort(positions.begin(), positions.end());
    QList<int> order;
    for (const Placed &p : std::as_const(positions))
        order << p.column;
    for (int column : grid.columnsInViewOrder())
        if (unstored.contains(column))
            order << column;
    // Each move puts one column at view position i, and earlier positions are already final, so
    // the loop ends with the whole order in place.
    for (int i = 0; i < order.size(); ++i)
        grid.moveColumn(order[i], i);

    auto pairs = [](QList<Placed> list) {
        std::stable_sort(list.begin(), list.end());
        QList<QPair<int, Qt::SortOrder>> result;
        for (const Placed &p : list)
            result.append({p.column, p.order});
        return result;
    };
    // Both lists are ordered by their stored SortIndex or GroupIndex; when grouping is off, the
    // stored grouping is dropped rather than turned into sorting.
    grid.setSortingAndGrouping(pairs(sorting), grid.isGroupingEnabled() ? pairs(grouping) : QList<QPair<int, Qt::SortOrder>>());
}
