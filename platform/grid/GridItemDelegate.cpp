#include "platform/grid/GridItemDelegate.h"

#include "platform/grid/DateText.h"
#include "platform/grid/GridProxyModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/InputRules.h"
#include "platform/grid/MemoPopupEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>

#include <climits>

namespace {
constexpr const char *kImageEditor = "gridImageEditor";
constexpr int kImageDropDownWidth = 100;
// Texts up to this long are drawn and measured whole.
constexpr int kShortText = 256;
// The part of a text's first line a row's size is measured with.
constexpr int kMeasuredLength = 256;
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
    if (const auto kind = EditorRow::Kind(typedKind(index)); kind != EditorRow::Text) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        InputRules::apply(edit, kind);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

int GridItemDelegate::typedKind(const QModelIndex &index) const
{
    if (!m_model || !m_model->sourceModel() || index.model() != m_model)
        return EditorRow::Text;
    const int source = m_model->gridColumn(index.column()).sourceColumn;
    if (source < 0)
        return EditorRow::Text;
    return InputRules::kind_of_type(
        m_model->sourceModel()->headerData(source, Qt::Horizontal, GridView::EditorTypeRole).toInt());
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
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && typedKind(index) != EditorRow::Text) {
        // The value as the user reads it, in the form the input rule takes back.
        QString text;
        if (!value.isNull() && !value.toString().trimmed().isEmpty()) {
            switch (typedKind(index)) {
            case EditorRow::Float:
                text = QLocale().toString(value.toDouble(), 'g', 15);
                break;
            case EditorRow::Date: {
                const QDate date = value.typeId() == QMetaType::QString ? DateText::read(value.toString())
                                   : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
                text = date.isValid() ? DateText::show(date) : value.toString();
                break;
            }
            default:
                text = value.toString();
            }
        }
        edit->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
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
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && typedKind(index) != EditorRow::Text) {
        if (!edit->isModified())
            return;   // looked at, not changed: the stored value stays as it is
        // A text that is no value of the field, or one the record refuses, is said; nothing is stored.
        QVariant value;
        if (!InputRules::read(edit->text(), EditorRow::Kind(typedKind(index)), &value)
            || !model->setData(index, value))
            emit const_cast<GridItemDelegate *>(this)->valueRefused(index, edit->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString GridItemDelegate::shownPart(const QString &text, int lines, int lineLength)
{
    QString shown;
    qsizetype start = 0;
    for (int line = 0; line < lines; ++line) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QChar::LineSeparator)
            ++end;
        qsizetype length = qMin(end - start, qsizetype(lineLength));
        if (length < end - start && length > 0 && text.at(start + length - 1).isHighSurrogate())
            --length;
        shown += QStringView(text).mid(start, length);
        if (end >= text.size())
            break;
        if (line + 1 < lines)
            shown += text.at(end);
        start = end + 1;
    }
    return shown.size() == text.size() ? text : shown;
}

void GridItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_model && index.isValid() && index.model() == m_model
        && !m_model->gridColumn(index.column()).imageItems.isEmpty())
        option->decorationAlignment = Qt::AlignCenter;   // the icon alone, in the middle of the cell
    if (option->features & QStyleOptionViewItem::HasCheckIndicator) {   // a yes/no cell: the box alone
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
    if (option->text.size() <= kShortText || !option->rect.isValid())
        return;
    // Lines past the cell's height are never drawn; the one after the last that fits decides the ellipsis. A
    // character is at least a pixel wide, so a line cut after twice the cell's width is elided where it was.
    const int lines = option->rect.height() / qMax(1, option->fontMetrics.lineSpacing()) + 2;
    const bool endShown = option->textElideMode == Qt::ElideLeft || option->textElideMode == Qt::ElideMiddle;
    option->text = shownPart(option->text, lines, endShown ? INT_MAX : 2 * option->rect.width() + 64);
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant size = index.data(Qt::SizeHintRole);
    if (size.isValid())
        return size.value<QSize>();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = shownPart(opt.text, 1, kMeasuredLength);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
}
