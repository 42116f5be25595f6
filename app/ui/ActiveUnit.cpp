/*
 * Builds the inactive-gage question dialog, setting only its object name.
 */
#include "app/ui/ActiveUnit.h"

TActiveForm::TActiveForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ActiveForm"));
}
