#include "platform/grid/GridItemDelegate.h"

#include "platform/grid/GridProxyModel.h"
#include "platform/grid/MemoPopupEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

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
        // One empty item first, which clears the value: the column's own when it brings one.
        if (column.imageItems.first().value.isValid() && !column.imageItems.first().value.isNull())
            combo->addItem(QString(), QVariant());
        int widest = 0;
        for (const GridImageItem &item : column.imageItems) {
            combo->addItem(item.icon, item.description, item.value);
            widest = qMax(widest, combo->fontMetrics().horizontalAdvance(item.description));
        }
        // Wide enough for the longest description beside its icon, never narrower than the drop-down's default.
        combo->view()->setMinimumWidth(qMax(kImageDropDownWidth, widest + combo->iconSize().width() + 40));
        combo->installEventFilter(const_cast<GridItemDelegate *>(this));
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
                if (!value.isNull() && !combo->itemData(i).isNull() && combo->itemData(i).toLongLong() == value.toLongLong())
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

void GridItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.isValid() && !m_model->gridColumn(index.column()).imageItems.isEmpty())
        option->decorationAlignment = Qt::AlignCenter;   // the icon alone, in the middle of the cell
}

// Shift+Del in an image drop-down chooses its empty item: the cell is cleared.
bool GridItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (combo && combo->property(kImageEditor).toBool() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ShiftModifier) {
            combo->setCurrentIndex(0);
            emit commitData(combo);
            emit closeEditor(combo);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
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
