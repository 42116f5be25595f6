#pragma once

#include <QString>

// What a field holds, told only from its name (compared in upper case). A name may pass several tests.
namespace FieldKinds {

bool isPicture(const QString &fieldName);        // contains PICTURE: a picture file path
bool isGagePicture(const QString &fieldName);    // is PICTURELINK: the gage's own picture
bool isHyperlink(const QString &fieldName);      // contains HYPERLINK: a file or an address to open
bool isMemo(const QString &fieldName);           // contains MEMO: long text
bool isStatus(const QString &fieldName);         // is CHECKEDOUT: status icon in grids and the Edit Gage editor
bool isStatusIcon(const QString &fieldName);     // contains _ICON: status icon in grids only

}  // namespace FieldKinds
