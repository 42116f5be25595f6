#pragma once

#include <QDialog>

class QPlainTextEdit;

// The plain memo dialog: one text, OK and Cancel.
class TBlankMemoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBlankMemoForm(QWidget *parent = nullptr);

    // Edits `text` under `caption`: true with `text` changed on OK. Through the message seam's input box when an
    // answerer is installed, else modally.
    bool edit(const QString &caption, QString &text);

    QPlainTextEdit *Memo1 = nullptr;
};

// Created once at start, after the main window; lives until the process ends.
inline TBlankMemoForm *BlankMemoForm = nullptr;
