/*
 * Builds the plain memo dialog, setting only its object name.
 */
#include "app/ui/BlankMemoUnit.h"

TBlankMemoForm::TBlankMemoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BlankMemoForm"));
}
