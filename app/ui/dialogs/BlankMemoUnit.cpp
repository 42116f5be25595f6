/*
 * A plain memo dialog: a text box with OK and Cancel. edit() loads the caller's text, gets it
 * edited either through the seam's input box or by running the dialog modally, and writes the
 * result back only when the user accepts. Both paths end by reading Memo1, so the caller gets the
 * same result either way.
 */
#include "app/ui/dialogs/BlankMemoUnit.h"

#include "platform/system/MessageSeam.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TBlankMemoForm::TBlankMemoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BlankMemoForm"));
    setWindowTitle(QStringLiteral("Memo"));
    auto *layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 300);
}

bool TBlankMemoForm::edit(const QString &caption, QString &text)
{
    setWindowTitle(caption);
    Memo1->setPlainText(text);
    if (seam::hasAnswerer()) {
        // The input box works on a copy, so a cancel leaves the caller's text untouched.
        QString value = text;
        if (!seam::inputBox(caption, QString(), value))
            return false;
        // The answer is put into Memo1 so that the common read below serves both paths.
        Memo1->setPlainText(value);
    } else if (exec() != QDialog::Accepted) {
        return false;
    }
    text = Memo1->toPlainText();
    return true;
}
