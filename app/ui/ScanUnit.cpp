/*
 * Constructs the barcode scan dialog and gives it the object name ScanForm.
 */
#include "app/ui/ScanUnit.h"

TScanForm::TScanForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanForm"));
}
