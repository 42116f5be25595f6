/*
 * Builds a scrolling two-column form from EditorRows and keeps each row's value as text, apart
 * from its widget. User edits go through userChanged, which records the text, marks the row
 * entered and emits editStarted; the owner's writes (setText, setDateValue, clearTexts) reset that
 * mark and repaint the editor through showText. Date rows also keep a date value and the user's
 * entered date, in lists indexed by row.
 */
#include "platform/grid/InspectorBar.h"

#include "platform/grid/DateText.h"
#include "platform/grid/GridTheme.h"
#include "platform/grid/InputRules.h"
#include "platform/grid/LockedLook.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// A line edit with a button beside it: the date row's calendar, the memo row's ellipsis.
QWidget *with_button(QLineEdit *edit, QToolButton *button, QWidget *parent)
{
    // The box takes the edit's place in the grid layout; the edit stretches and the button keeps
    // its size.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit->setParent(box);
    button->setParent(box);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    // Focus given to the box lands in the edit, so tabbing into the row reaches the text.
    box->setFocusProxy(edit);
    return box;
}

// The longest first line of a memo its row shows whole.
constexpr qsizetype memoLineShown = 1024;

}  // namespace

InspectorBar::InspectorBar(QWidget *parent) : QScrollArea(parent)
{
    // The panel follows the viewport's size, so the editor column (stretch 1) fills the width and
    // scrolling starts only when rows exceed the height.
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("InspectorPanel"));
    m_layout = new QGridLayout(m_panel);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setHorizontalSpacing(4);
    m_layout->setVerticalSpacing(1);
    m_layout->setColumnStretch(1, 1);
    setWidget(m_panel);
}

void InspectorBar::setRows(const EditorRows &rows)
{
    // Old widgets go first; the parallel lists are then sized to the new row count so every row
    // index is valid in all of them.
    for (QWidget *w : std::as_const(m_editors))
        delete w;
    for (QLabel *l : std::as_const(m_captions))
        delete l;
    m_editors.clear();
    m_captions.clear();
    m_rows = rows;
    m_texts = QStringList(rows.size(), QString());
    m_dates = QList<QDate>(rows.size(), QDate());
    m_entered = QList<bool>(rows.size(), false);
    m_enteredDates = QList<QDate>(rows.size(), QDate());
    for (int row = 0; row < rows.size(); ++row) {
        auto *caption = new QLabel(rows.at(row).caption, m_panel);
        caption->setToolTip(rows.at(row).fieldName);   // the hint: the field the row writes to
        caption->setMinimumWidth(m_captionWidth);
        caption->setFixedHeight(m_itemHeight);
        // The filter lets a press or double click on the caption report the row, like one on its
        // editor.
        caption->installEventFilter(this);
        paintCaption(caption);
        QWidget *editor = makeEditor(row);
        editor->setFixedHeight(m_itemHeight);
        editor->setObjectName(QStringLiteral("InspectorItem%1").arg(row));
        m_layout->addWidget(caption, row, 0);
        m_layout->addWidget(editor, row, 1);
        m_captions << caption;
        m_editors << editor;
    }
    // An empty stretching row below the last pushes the rows to the top; with three rows it is row
    // 3.
    m_layout->setRowStretch(int(rows.size()), 1);
    applyReadOnly();
}

QWidget *InspectorBar::makeEditor(int row)
{
    const EditorRow &def = m_rows.at(row);
    switch (def.kind) {
    case EditorRow::Boolean: {
        auto *box = new QCheckBox(m_panel);
        connect(box, &QCheckBox::clicked, this, [this, row](bool on) {
            userChanged(row, on ? QStringLiteral("True") : QStringLiteral("False"));
        });
        return box;
    }
    case EditorRow::Values:
    case EditorRow::ImageCombo: {
        auto *combo = new QComboBox(m_panel);
        // Index 0 is a blank item, so a row can show or pick no value.
        combo->addItem(QString(), QString());
        for (int i = 0; i < def.values.size(); ++i) {
            // ImageCombo rows show the matching description, empty when descriptions is shorter
            // than values; the value stays the item's data.
            const QString shown = def.kind == EditorRow::Values ? def.values.at(i) : def.descriptions.value(i);
            const QIcon icon = def.icons.value(i).value<QIcon>();
            combo->addItem(icon, shown, def.values.at(i));
        }
        combo->installEventFilter(this);
        if (def.kind == EditorRow::Values) {
            // The list offers values; other text stays allowed, as in the grids. What the user types or chooses,
            // completions included, is the row's text; the list itself does not grow.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->installEventFilter(this);
            connect(combo, &QComboBox::editTextChanged, this, [this, row](const QString &text) {
                // m_showing and the text comparison keep showText's own setEditText from counting
                // as the user's edit.
                if (!m_showing && text != m_texts.at(row))
                    userChanged(row, text);
            });
            return combo;
        }
        connect(combo, &QComboBox::activated, this, [this, row, combo](int index) {
            // An image combo's text is the chosen item's value, not its shown description.
            userChanged(row, combo->itemData(index).toString());
        });
        return combo;
    }
    default:
        break;
    }
    auto *edit = new QLineEdit;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, row](const QString &text) { userChanged(row, text); });
    InputRules::apply(edit, def.kind);
    if (def.kind == EditorRow::Text && def.maxLength > 0)
        edit->setMaxLength(def.maxLength);
    // A memo's edit stays read-only; the button emits editButtonClicked, and the owner hands the
    // result back through enterText.
    if (def.kind == EditorRow::Memo) {
        edit->setReadOnly(true);
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("InspectorMemoButton"));
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, row] { emit editButtonClicked(row); });
        return with_button(edit, button, m_panel);
    }
    if (def.kind == EditorRow::Date) {
        // A typed date is read when the edit is left; a text that is no date stays, marked, for the save to refuse.
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            const QDate date = DateText::read(edit->text());
            // Only a non-empty text DateText cannot read turns red; showText removes the colour
            // again.
            edit->setStyleSheet(date.isValid() || edit->text().trimmed().isEmpty()
                                    ? QString() : QStringLiteral("color: red"));
            // Only the user's own text is the user's date: a date shown and tabbed through is not.
            if (date.isValid() && m_entered.at(row) && edit->isModified())
                m_dates[row] = m_enteredDates[row] = date;
        });
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("InspectorDateButton"));
        button->setText(QStringLiteral("\u25BE"));
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        auto *calendar = new QCalendarWidget(menu);
        auto *action = new QWidgetAction(menu);
        action->setObjectName(QStringLiteral("InspectorCalendar"));
        action->setDefaultWidget(calendar);
        menu->addAction(action);
        button->setMenu(menu);
        // The calendar opens on the row's current date, or today when it has none.
        connect(menu, &QMenu::aboutToShow, calendar, [this, row, calendar] {
            const QDate shown = dateValue(row);
            calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
        });
        connect(calendar, &QCalendarWidget::clicked, this, [this, row, menu](const QDate &date) {
            menu->close();
            // The menu still opens on a locked row, but a picked date changes nothing.
            if (m_readOnly)
                return;
            // The entered mark is set after setDateValue, since setDateValue clears it as an owner
            // write does.
            emit editStarted(row);
            setDateValue(row, date);
            m_entered[row] = true;
            m_enteredDates[row] = date;
        });
        return with_button(edit, button, m_panel);
    }
    edit->setParent(m_panel);
    return edit;
}

void InspectorBar::userChanged(int row, const QString &text)
{
    // Typed, toggled or chosen values and enterText all end here; the calendar sets the same state
    // itself.
    m_texts[row] = text;
    m_entered[row] = true;
    // A date the user typed is the user's choice, like one picked in the calendar.
    if (m_rows.at(row).kind == EditorRow::Date) {
        // A text that is not yet a date, as while typing, leaves the date value and entered date
        // as they were.
        if (const QDate date = DateText::read(text); date.isValid())
            m_dates[row] = m_enteredDates[row] = date;
    }
    emit editStarted(row);
}

int InspectorBar::rowOfField(const QString &fieldName) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString InspectorBar::text(int row) const
{
    // Rows out of range, including -1 from rowOfField, read as an empty text.
    return row >= 0 && row < m_texts.size() ? m_texts.at(row) : QString();
}

void InspectorBar::setText(int row, const QString &text)
{
    if (row < 0 || row >= m_texts.size())
        return;
    // Only what the owner shows: the date value stays as it is, and nothing counts as entered by the user.
    m_texts[row] = text;
    m_entered[row] = false;
    m_enteredDates[row] = QDate();
    showText(row);
}

void InspectorBar::enterText(int row, const QString &text)
{
    if (row < 0 || row >= m_texts.size())
        return;
    // The editors' own change signals do not call userChanged while showText fills them, so
    // editStarted is emitted once, by the call below.
    m_texts[row] = text;
    showText(row);
    userChanged(row, text);
}

bool InspectorBar::isEntered(int row) const
{
    return m_entered.value(row, false);
}

QDate InspectorBar::enteredDate(int row) const
{
    return m_entered.value(row, false) ? m_enteredDates.value(row) : QDate();
}

QDate InspectorBar::dateValue(int row) const
{
    if (row < 0 || row >= m_dates.size())
        return QDate();
    // A date typed but not yet handed over (the edit still has the focus) counts already.
    const QDate typed = DateText::read(text(row));
    // A row whose text reads as a date returns that date even when the stored date value differs;
    // an unreadable or empty text returns the stored value.
    return typed.isValid() ? typed : m_dates.at(row);
}

void InspectorBar::setDateValue(int row, const QDate &date)
{
    if (row < 0 || row >= m_dates.size())
        return;
    m_dates[row] = date;
    // The text follows the date in DateText's form, and the row counts as the owner's value again.
    m_texts[row] = DateText::show(date);
    m_entered[row] = false;
    m_enteredDates[row] = QDate();
    showText(row);
}

void InspectorBar::clearTexts()
{
    for (int row = 0; row < m_texts.size(); ++row) {
        // m_dates is left alone, so dateValue still returns each stored date once the text is
        // empty.
        m_texts[row].clear();
        m_entered[row] = false;
        m_enteredDates[row] = QDate();
        showText(row);
    }
}

void InspectorBar::showText(int row)
{
    QWidget *w = m_editors.value(row);
    if (!w)
        return;
    const QString &text = m_texts.at(row);
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // Empty, "False" in any case and "0" show unchecked; any other text, "True" or "1"
        // included, shows checked.
        box->setChecked(!text.isEmpty() && text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0
                        && text != QLatin1String("0"));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Restores m_showing on every return path, the early return for editable combos included.
        const QScopedValueRollback showing(m_showing, true);
        int index = combo->findData(text);
        if (combo->isEditable()) {
            // A text not in the list leaves index -1, so the blank item is selected and
            // setEditText shows the text itself.
            combo->setCurrentIndex(qMax(0, index));
            combo->setEditText(text);   // a value of the list or any other text
            combo->lineEdit()->setCursorPosition(0);
            return;
        }
        if (index < 0 && !text.isEmpty()) {
            combo->addItem(text, text);   // a stored value no longer in the list still shows
            index = combo->count() - 1;
        }
        combo->setCurrentIndex(qMax(0, index));
    } else if (auto *edit = qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : w->findChild<QLineEdit *>()) {
        if (m_rows.at(row).kind == EditorRow::Memo) {
            // A memo shows its first line; of a very long one (a line edit lays out all it holds, and a memo can
            // be a megabyte on one line) the start.
            const qsizetype end = text.indexOf(QLatin1Char('\n'));
            // A 3000-character text with no newline shows its first 1024 characters; "ab\ncd"
            // shows "ab".
            const qsizetype line = end < 0 ? text.size() : end;
            edit->setText(text.left(qMin(line, memoLineShown)));
            if (line > memoLineShown)
                edit->setCursorPosition(0);
        } else {
            edit->setText(text);
        }
        edit->setCursorPosition(0);   // a text longer than the row shows its start
        edit->setStyleSheet(QString());
    }
}

void InspectorBar::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly();
}

void InspectorBar::applyReadOnly()
{
    for (int row = 0; row < m_editors.size(); ++row) {
        QWidget *w = m_editors.at(row);
        const bool locked = m_readOnly || m_rows.at(row).readOnly;
        for (QLineEdit *edit : qobject_cast<QLineEdit *>(w) ? QList<QLineEdit *>{qobject_cast<QLineEdit *>(w)}
                                                             : w->findChildren<QLineEdit *>())
            show_locked(edit, locked);
        // Plain edits become read-only and check boxes and combos disabled; in a button box only
        // the button is disabled, the line edit stays enabled.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setReadOnly(locked);
        else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QComboBox *>(w))
            w->setEnabled(!locked);
        else
            for (QWidget *child : w->findChildren<QWidget *>())
                child->setEnabled(!locked || qobject_cast<QLineEdit *>(child));
        // The date edit was left enabled above, so it is made read-only here; a memo edit stays
        // read-only from makeEditor in either state.
        if (m_rows.at(row).kind == EditorRow::Date)
            if (auto *edit = w->findChild<QLineEdit *>())
                edit->setReadOnly(locked);
    }
}

void InspectorBar::setItemHeight(int height)
{
    m_itemHeight = height;
    for (QWidget *w : std::as_const(m_editors))
        w->setFixedHeight(height);
    for (QLabel *l : std::as_const(m_captions))
        l->setFixedHeight(height);
}

void InspectorBar::setCaptionWidth(int width)
{
    m_captionWidth = width;
    for (QLabel *l : std::as_const(m_captions))
        l->setMinimumWidth(width);
}

void InspectorBar::setTheme(int theme)
{
    // An invalid index leaves m_theme and the captions as they are.
    if (!GridTheme::isValid(theme))
        return;
    m_theme = theme;
    for (QLabel *caption : std::as_const(m_captions))
        paintCaption(caption);
}

void InspectorBar::paintCaption(QLabel *caption) const
{
    if (m_theme < 0)
        return;
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, GridTheme::of(m_theme).rowHeader);
    palette.setColor(QPalette::WindowText, Qt::black);
    caption->setPalette(palette);
    caption->setAutoFillBackground(true);
    caption->setIndent(3);
}

QWidget *InspectorBar::editor(int row) const
{
    return m_editors.value(row);
}

QLabel *InspectorBar::captionLabel(int row) const
{
    return m_captions.value(row);
}

int InspectorBar::rowOfWidget(const QObject *watched) const
{
    auto *widget = qobject_cast<const QWidget *>(watched);
    // The widget test sits in the loop condition, so a watched object that is no widget gives -1
    // at once.
    for (int row = 0; widget && row < m_editors.size(); ++row) {
        const QWidget *editorWidget = m_editors.at(row);
        // isAncestorOf covers the edit inside a button box and an editable combo's line edit.
        if (widget == m_captions.at(row) || widget == editorWidget || (editorWidget && editorWidget->isAncestorOf(widget)))
            return row;
    }
    return -1;
}

bool InspectorBar::eventFilter(QObject *watched, QEvent *event)
{
    // Left, a text longer than its row shows its start again.
    if (event->type() == QEvent::FocusOut) {
        auto *combo = qobject_cast<QComboBox *>(watched);
        // An editable combo is filtered as well as its line edit, so either one's focus-out resets
        // the cursor.
        if (auto *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(watched))
            edit->setCursorPosition(0);
    }
    // The right press has shown the owner's menu for the row: a value editor's own menu (Undo, Redo, Copy...) would
    // cover it. Rows the owner has no menu for keep the editor's menu.
    if (event->type() == QEvent::ContextMenu && QApplication::activePopupWidget() && rowOfWidget(watched) >= 0)
        return true;
    // These events are passed on to QScrollArea's filter, not stopped here.
    if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress) {
        if (const int row = rowOfWidget(watched); row >= 0) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (event->type() == QEvent::MouseButtonDblClick)
                emit itemDoubleClicked(row);
            else if (mouse->button() == Qt::RightButton)
                emit itemRightClicked(row);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
