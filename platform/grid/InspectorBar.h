#pragma once

#include "platform/grid/EditorRow.h"

#include <QDate>
#include <QList>
#include <QScrollArea>
#include <QStringList>

class QGridLayout;
class QLabel;

// An editor of named values, one row per item: a caption on the left, an editor of the row's kind on the right
// (text with validation, a date that may be empty, a check box, an editable combo of values, a memo with a button, an
// image drop-down). It is bound to no dataset: it holds each row's value as text — what the user typed or chose — and,
// for date rows, a date value that survives clearing the texts. The owner reads the texts and writes them where
// they belong.
class InspectorBar : public QScrollArea
{
    Q_OBJECT
    // The permissions switch editing by this property.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    // The window's layout stores and restores the caption column's width by this property.
    Q_PROPERTY(int CaptionWidth READ captionWidth WRITE setCaptionWidth)
    // The colour theme (GridTheme index) of the caption column; -1 until one is set: the style's own look.
    Q_PROPERTY(int Theme READ theme WRITE setTheme)

public:
    explicit InspectorBar(QWidget *parent = nullptr);

    // Replaces every row; texts start empty, date values invalid.
    void setRows(const EditorRows &rows);
    const EditorRows &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // The first row whose field name equals `fieldName` without regard to case, or -1.
    int rowOfField(const QString &fieldName) const;

    QString text(int row) const;
    // What the owner shows (a stored value): only the text; a date row's date value stays as it is.
    void setText(int row, const QString &text);
    // Date rows: the date value (the row's text when that is a date): set by the owner with setDateValue, or by the
    // user typing a date or picking one. Setting it also shows it as the text.
    QDate dateValue(int row) const;
    void setDateValue(int row, const QDate &date);
    void clearTexts();   // date values stay
    // The user's value brought by the owner's own dialog (a memo, a chosen file): counts as typed, editStarted too.
    void enterText(int row, const QString &text);

    // Whether the user typed or picked the row's value since the owner last filled or cleared it (setRows, setText,
    // setDateValue, clearTexts): a value only shown is not the user's.
    bool isEntered(int row) const;
    // Date rows: the date the user typed or picked since then (kept when the text is erased afterwards); invalid
    // when none was.
    QDate enteredDate(int row) const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    void setItemHeight(int height);
    void setCaptionWidth(int width);
    int captionWidth() const { return m_captionWidth; }
    void setTheme(int theme);   // outside 0..2 nothing changes; rows made later take it too
    int theme() const { return m_theme; }

    QWidget *editor(int row) const;
    QLabel *captionLabel(int row) const;

signals:
    void editStarted(int row);          // the user began changing the row's value
    void editButtonClicked(int row);    // a memo row's button
    void itemDoubleClicked(int row);
    // A right press on the row's caption or value; a menu the owner shows from it is the row's menu (the value
    // editor's own menu does not open over it).
    void itemRightClicked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeEditor(int row);
    int rowOfWidget(const QObject *watched) const;   // the row whose caption or editor it is (or is inside); -1
    void showText(int row);
    void userChanged(int row, const QString &text);
    void applyReadOnly();
    void paintCaption(QLabel *caption) const;

    EditorRows m_rows;
    QStringList m_texts;
    QList<QDate> m_dates;
    QList<bool> m_entered;
    QList<QDate> m_enteredDates;
    QList<QWidget *> m_editors;
    QList<QLabel *> m_captions;
    QWidget *m_panel = nullptr;
    QGridLayout *m_layout = nullptr;
    bool m_readOnly = false;
    bool m_showing = false;   // showText is filling an editor: its changes are not the user's
    int m_itemHeight = 26;
    int m_captionWidth = 60;
    int m_theme = -1;
};
