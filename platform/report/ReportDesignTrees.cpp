/*
 * Two tree views for the designer. ReportStructureTree rebuilds a page, band and object tree from
 * the document, turns the user's selection into a list of item names, and select() mirrors a
 * selection made elsewhere; filling_ keeps these programmatic changes from being reported back.
 * ReportDataTree lists the offered datasets with draggable fields, adds greyed entries for
 * datasets only the template names, and packs a dragged field into mime data for the canvas.
 */
#include "platform/report/ReportDesignTrees.h"

#include "platform/report/ReportDesignCanvas.h"
#include "platform/report/ReportDesignDocument.h"

#include <QHeaderView>
#include <QMimeData>

namespace {

// NameRole holds the band or object name used for selection; items without it stand for nothing
// selectable.
constexpr int NameRole = Qt::UserRole;
constexpr int DataSetRole = Qt::UserRole + 1;
// Field items keep their dataset name in DataSetRole, while dataset items are marked with
// OfferedRole.
constexpr int OfferedRole = Qt::UserRole + 2;   // a dataset the report can use (not one only the template names)

}  // namespace

ReportStructureTree::ReportStructureTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ReportTree"));
    setHeaderLabels({QStringLiteral("Report"), QStringLiteral("Kind")});
    setSelectionMode(ExtendedSelection);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Selections made by fill or select are not reported, so a selection pushed in from the
        // canvas does not echo back.
        if (filling_)
            return;
        QStringList names;
        // The page item has no NameRole, so selecting it adds no name and the emitted list can be
        // empty.
        for (QTreeWidgetItem *item : selectedItems())
            if (!item->data(0, NameRole).toString().isEmpty())
                names.append(item->data(0, NameRole).toString());
        emit itemsSelected(names);
    });
}

void ReportStructureTree::fill(const ReportDesignDocument &document)
{
    filling_ = true;
    clear();
    const ReportPage *page = document.page();
    if (page) {
        // The page is a top-level item and each item's second column shows its kind.
        auto *pageItem = new QTreeWidgetItem(this, {page->name, QStringLiteral("Page")});
        for (const ReportBand &band : page->bands) {
            auto *bandItem = new QTreeWidgetItem(pageItem, {band.name, QStringLiteral("Band")});
            bandItem->setData(0, NameRole, band.name);
            for (const ReportObject &object : band.objects) {
                auto *objectItem = new QTreeWidgetItem(bandItem, {object.name, design_object_text(object.kind)});
                objectItem->setData(0, NameRole, object.name);
            }
        }
    }
    expandAll();
    filling_ = false;
}

void ReportStructureTree::select(const QStringList &names)
{
    filling_ = true;
    clearSelection();
    // Names match without regard to case; each match is scrolled to, so the last one ends up in
    // view.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (names.contains((*it)->data(0, NameRole).toString(), Qt::CaseInsensitive)) {
            (*it)->setSelected(true);
            scrollToItem(*it);
        }
    filling_ = false;
}

ReportDataTree::ReportDataTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DataTree"));
    setHeaderLabels({QStringLiteral("Data")});
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setSelectionMode(SingleSelection);
}

void ReportDataTree::fill(const QList<DataSet> &dataSets, const QStringList &templateDataSets)
{
    clear();
    QStringList shown;
    for (const DataSet &dataSet : dataSets) {
        auto *item = new QTreeWidgetItem(this, {dataSet.first});
        // Dataset items are enabled but not selectable or draggable; only field items can start a
        // drag.
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(0, OfferedRole, true);
        for (const QString &field : dataSet.second) {
            auto *fieldItem = new QTreeWidgetItem(item, {field});
            fieldItem->setData(0, DataSetRole, dataSet.first);
            fieldItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        shown.append(dataSet.first);
    }
    for (const QString &name : templateDataSets)
        if (!shown.contains(name, Qt::CaseInsensitive)) {
            auto *item = new QTreeWidgetItem(this, {QStringLiteral("%1 (not available)").arg(name)});
            item->setFlags(Qt::ItemIsEnabled);
            item->setForeground(0, palette().color(QPalette::Disabled, QPalette::Text));
        }
    if (topLevelItemCount() > 0)
        topLevelItem(0)->setExpanded(true);
}

QStringList ReportDataTree::dataSetNames() const
{
    QStringList names;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->data(0, OfferedRole).toBool())
            names.append(topLevelItem(i)->text(0));
    return names;
}

QStringList ReportDataTree::mimeTypes() const
{
    return {QLatin1String(ReportDesignCanvas::FieldMimeType), QStringLiteral("text/plain")};
}

QMimeData *ReportDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item is dragged; dataset headers and greyed entries carry no DataSetRole and
    // start no drag.
    if (items.isEmpty() || items.first()->data(0, DataSetRole).toString().isEmpty())
        return nullptr;
    const QString dataSet = items.first()->data(0, DataSetRole).toString(), field = items.first()->text(0);
    auto *data = new QMimeData;
    // The canvas format is dataset and field on two lines; the plain text is the expression form,
    // e.g. Orders and Total give [Orders."Total"].
    data->setData(QLatin1String(ReportDesignCanvas::FieldMimeType), (dataSet + QLatin1Char('\n') + field).toUtf8());
    data->setText(QStringLiteral("[%1.\"%2\"]").arg(dataSet, field));
    return data;
}
