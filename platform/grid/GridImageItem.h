#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

// One entry of an image column: cells whose value equals `value` show `icon`; the editor lists `description`.
struct GridImageItem
{
    QVariant value;
    QString description;
    QIcon icon;
};
