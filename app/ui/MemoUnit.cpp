/*
 * Constructs the memo dialog and gives it the object name MemoForm.
 */
#include "app/ui/MemoUnit.h"

TMemoForm::TMemoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoForm"));
}
