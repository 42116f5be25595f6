#pragma once

#include <QString>

// Fills the identity texts of ProductCodes from the version information and returns the user data folder.
QString InitProductIdentity();

// The user data folder (ending with "/"): <common documents>/<makerName>/<productName>/; when the common documents
// folder cannot be had, the installer's UserFilesPath for this VersionKey followed by the same two folders; and
// whenever that folder does not exist, the program's own folder. Reads ProductCodes::VersionKey; creates nothing.
QString GetUserFilesFolder(const QString &companyName, const QString &productName, const QString &makerName);

// A file name of the settings as a path. A full path stays as it is: one of this system ("/srv/gages.mdb"), a Windows
// drive path ("C:\Data\gages.mdb") or a network path ("\\server\share\gages.mdb"), which path substitution
// rewrites when it is read. Any other name, with folders or without ("sub/gages.mdb"), is taken from the user data
// folder, never from the folder the program happens to be started in.
bool IsFullPath(const QString &path);
QString SettingsFilePath(const QString &name);
