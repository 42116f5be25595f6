#pragma once

#include <QString>

// Stand-in for the registry values an installer leaves: the read-only INI file
// <root>/etc/xdg/<company>/<product>.ini for the machine, one section per version key (<root> is
// $TARNWICK_SYSTEM_ROOT or "/"), and <config home>/<company>/<product>.ini ($XDG_CONFIG_HOME, else ~/.config) for
// an installation of one user. The program only reads them.
namespace registryfile {

QString filePath(const QString &company, const QString &product);
QString userFilePath(const QString &company, const QString &product);
// The value, or an empty text when the file, the section or the value is missing.
QString readValue(const QString &company, const QString &product, const QString &versionKey, const QString &name);
bool hasSection(const QString &company, const QString &product, const QString &versionKey);
// The value from the machine's file when that holds the version key's section, else from the user's file; empty when
// missing.
QString readInstallationValue(const QString &company, const QString &product, const QString &versionKey,
                              const QString &name);

}  // namespace registryfile
