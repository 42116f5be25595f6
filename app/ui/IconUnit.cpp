/*
 * Constructs the status icon picker dialog, named "IconForm".
 */
#include "app/ui/IconUnit.h"

TIconForm::TIconForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IconForm"));
}
