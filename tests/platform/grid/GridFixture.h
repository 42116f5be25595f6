/*
 * Builds a six-row gage-like model for the grid tests, plus two small helpers: one turns a row
 * vector into a QList for comparison, the other finds the grid's open cell editor. The fields list
 * picks which columns exist and in which order; each header carries the upper-cased name for
 * display and the plain name under GridView::FieldNameRole, so columns can be matched to fields by
 * name rather than by position.
 */
#pragma once

#include "platform/grid/GridView.h"

#include <QDate>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

// A small gage-like table: serial, description, due date, frequency and status, with field names on the header.
inline std::unique_ptr<QStandardItemModel> makeGageModel(const QStringList &fields = {"gagesn", "description", "duedate", "frequency", "checkedout"})
{
    struct Row { const char *sn; const char *description; QDate due; int frequency; int status; };
    // The rows hold the cases the tests lean on: "ab-200" differs from "AB-100" only in case,
    // "CAB-12" holds "AB" away from the start, and "ZZ-001" has no due date and a frequency of 0.
    const Row rows[] = {
        {"AB-100", "Caliper", QDate(2026, 3, 1), 12, 0},
        {"ab-200", "Micrometer", QDate(2025, 11, 15), 6, 1},
        {"XY-100", "Gauge block", QDate(2027, 1, 10), 24, 0},
        {"AB-300", "Height gauge", QDate(2026, 3, 1), 12, 2},
        {"ZZ-001", "Thread gauge", QDate(), 0, 1},
        {"CAB-12", "Ring gauge", QDate(2026, 7, 4), 3, 0},
    };
    auto model = std::make_unique<QStandardItemModel>(int(std::size(rows)), int(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, fields[c].toUpper(), Qt::DisplayRole);
        model->setHeaderData(c, Qt::Horizontal, fields[c], GridView::FieldNameRole);
    }
    for (int r = 0; r < int(std::size(rows)); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            QVariant v;
            const QString &f = fields[c];
            if (f == "gagesn") v = QString::fromLatin1(rows[r].sn);
            else if (f == "description") v = QString::fromLatin1(rows[r].description);
            else if (f == "duedate") v = rows[r].due.isValid() ? QVariant(rows[r].due) : QVariant();
            else if (f == "frequency") v = rows[r].frequency;
            else if (f == "checkedout") v = rows[r].status;
            else v = QStringLiteral("%1-%2").arg(f).arg(r);
            auto *item = new QStandardItem;
            // Values go in under EditRole, which is the role the tests read back when they compare
            // stored values.
            item->setData(v, Qt::EditRole);
            model->setItem(r, c, item);
        }
    }
    return model;
}

inline QList<int> toList(const std::vector<int> &rows)
{
    return QList<int>(rows.begin(), rows.end());
}

// The open cell editor of the grid's tree, if any: cell editors are the viewport's own children, and a closed one is
// hidden before it goes.
inline QWidget *openEditor(QTreeView *tree)
{
    // Only the viewport's direct children are searched, and the first one that is not hidden is
    // taken, because a closed editor is hidden before it is deleted.
    for (QWidget *w : tree->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            return w;
    return nullptr;
}
