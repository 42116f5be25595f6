#pragma once

#include <QStyledItemDelegate>

class GridProxyModel;

// Gives each column the editor its settings ask for: an image list, a drop-down list, a popup memo, a line edit
// with the input rules of its field's kind (InputRules.h: numbers, dates), or the default editor of the value's
// type. Draws and measures a cell's text only as far as it can be shown, so a memo's
// length costs nothing; a row is one line high whatever its texts hold.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GridItemDelegate(const GridProxyModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What of a long text a cell can show: its first `lines` lines, each cut after `lineLength` characters (never
    // inside a character). A text shorter than both comes back as it is.
    static QString shownPart(const QString &text, int lines, int lineLength);

signals:
    // A typed text the cell's field cannot hold (no number, no date) or the model refused: nothing was stored.
    void valueRefused(const QModelIndex &index, const QString &text);

protected:
    // Status icons sit in the middle of their cell. A long text (a memo of a megabyte) is laid out only as far as
    // the cell can show it: the lines that fit and the next, each as long as the cell is wide and more; the rest
    // would only be elided away.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int typedKind(const QModelIndex &index) const;   // EditorRow::Kind of the cell's field
    const GridProxyModel *m_model;
};
