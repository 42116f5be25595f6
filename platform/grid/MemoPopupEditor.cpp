/*
 * Keeps the full text in m_text and shows only its first line in a label beside a button. The
 * button, F4 or Alt+Down fills the popup memo from m_text and drops it below the editor. OK copies
 * the memo back through setText and emits accepted; Cancel hides the popup and emits cancelled,
 * leaving m_text as it was.
 */
#include "platform/grid/MemoPopupEditor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

MemoPopupEditor::MemoPopupEditor(QWidget *parent)
    : QWidget(parent)
    , m_preview(new QLabel(this))
    , m_button(new QToolButton(this))
    , m_popup(new QWidget(this, Qt::Popup))
    , m_memo(new QPlainTextEdit(m_popup))
{
    // A filled background lets the editor cover the cell under it, and strong focus lets it
    // receive the F4 and Alt+Down keys that keyPressEvent handles.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    m_preview->setTextFormat(Qt::PlainText);
    row->addWidget(m_preview, 1);
    m_button->setText(QStringLiteral("\u2026"));
    row->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &MemoPopupEditor::showPopup);

    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(m_memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_popup);
    column->addWidget(buttons);
    m_popup->resize(320, 200);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        setText(m_memo->toPlainText());
        m_popup->hide();
        emit accepted();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_popup->hide();
        emit cancelled();
    });
}

void MemoPopupEditor::setText(const QString &text)
{
    m_text = text;
    // Only the text before the first line feed is shown: "ab\ncd" previews as "ab", while m_text
    // keeps both lines.
    m_preview->setText(text.section(u'\n', 0, 0));
}

QWidget *MemoPopupEditor::popup() const
{
    return m_popup;
}

void MemoPopupEditor::showPopup()
{
    m_memo->setPlainText(m_text);
    // The popup is a top-level window, so its place is in screen coordinates, just below the
    // editor's bottom edge.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_memo->setFocus();
}

void MemoPopupEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showPopup();
        return;
    }
    QWidget::keyPressEvent(event);
}
