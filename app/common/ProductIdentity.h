#pragma once

#include <QString>

// Fills the identity texts of ProductCodes from the version information and returns the user data folder.
QString InitProductIdentity();

// The user data folder (ending with "/"): <common documents>/<makerName>/<productName>/; when the common documents
// folder cannot be had, the installer's UserFilesPath for this VersionKey followed by the same two folders; and
// whenever that folder does not exist, the program's own folder. Reads ProductCodes::VersionKey; creates nothing.
QString GetUserFilesFolder(const QString &companyName, const QString &productName, const QString &makerName);

// A stored file name has a folder part when it holds a separator of either platform.
bool HasFolderPart(const QString &path);
