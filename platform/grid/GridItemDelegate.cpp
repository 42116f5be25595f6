#include "platform/grid/GridItemDelegate.h"

#include "platform/grid/GridProxyModel.h"
#include "platform/grid/MemoPopupEditor.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
constexpr const char *kImageEditor = "gridImageEditor";
constexpr int kImageDropDownWidth = 100;
}

GridItemDelegate::GridItemDelegate(const GridProxyModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QWidget *GridItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!(m_model->flags(index) & Qt::ItemIsEditable))
        return nullptr;
    const GridColumn &column = m_model->gridColumn(index.column());
    if (!column.imageItems.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setProperty(kImageEditor, true);
        combo->addItem(QString(), QVariant());   // the empty first item clears the value
        for (const GridImageItem &item : column.imageItems)
            combo->addItem(item.icon, item.description, item.value);
        combo->view()->setMinimumWidth(kImageDropDownWidth);
        return combo;
    }
    if (!column.listItems.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);   // the list offers values; other text stays allowed
        combo->addItems(column.listItems);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return combo;
    }
    if (column.memoEditor) {
        auto *memo = new MemoPopupEditor(parent);
        auto *self = const_cast<GridItemDelegate *>(this);
        connect(memo, &MemoPopupEditor::accepted, self, [self, memo] {
            emit self->commitData(memo);
            emit self->closeEditor(memo);
        });
        connect(memo, &MemoPopupEditor::cancelled, self, [self, memo] { emit self->closeEditor(memo); });
        return memo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->property(kImageEditor).toBool()) {
            int found = 0;
            for (int i = 1; i < combo->count(); ++i)
                if (!value.isNull() && combo->itemData(i).toLongLong() == value.toLongLong())
                    found = i;
            combo->setCurrentIndex(found);
        } else {
            combo->setCurrentText(value.toString());
        }
        return;
    }
    if (auto *memo = qobject_cast<MemoPopupEditor *>(editor)) {
        memo->setText(value.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->property(kImageEditor).toBool() ? combo->currentData() : QVariant(combo->currentText()));
        return;
    }
    if (auto *memo = qobject_cast<MemoPopupEditor *>(editor)) {
        model->setData(index, memo->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
