#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

// A cell editor for long text: the cell shows the first line and a button; the button (or F4, Alt+Down) drops
// down a memo with OK and Cancel, and OK hands the text back to the grid.
class MemoPopupEditor : public QWidget
{
    Q_OBJECT

public:
    explicit MemoPopupEditor(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void showPopup();
    QWidget *popup() const;
    QPlainTextEdit *memo() const { return m_memo; }

signals:
    void accepted();   // the memo's text was taken; the grid commits it
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_text;
    QLabel *m_preview;
    QToolButton *m_button;
    QWidget *m_popup;
    QPlainTextEdit *m_memo;
};
