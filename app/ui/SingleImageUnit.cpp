/*
 * Constructs the picture dialog and gives it the object name SingleImage.
 */
#include "app/ui/SingleImageUnit.h"

TSingleImage::TSingleImage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SingleImage"));
}
