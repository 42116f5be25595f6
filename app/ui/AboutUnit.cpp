/*
 * Builds the about box, setting only its object name.
 */
#include "app/ui/AboutUnit.h"

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
}
