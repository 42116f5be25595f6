#pragma once

#include <QString>

// Stand-in for the machine-wide registry values an installer leaves: the read-only INI file
// <root>/etc/xdg/<company>/<product>.ini, one section per version key. <root> is $TARNWICK_SYSTEM_ROOT or "/".
namespace registryfile {

QString filePath(const QString &company, const QString &product);
// The value, or an empty text when the file, the section or the value is missing.
QString readValue(const QString &company, const QString &product, const QString &versionKey, const QString &name);
bool hasSection(const QString &company, const QString &product, const QString &versionKey);

}  // namespace registryfile
