/*
 * Maps a company and product to a machine-wide INI file and a per-user INI file. Single values are
 * read from them by building a fresh IniFile for each call. readInstallationValue chooses between
 * the two files by whether the machine file holds the version key's section.
 */
#include "platform/system/RegistryFile.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace registryfile {

QString filePath(const QString &company, const QString &product)
{
    // An unset or empty variable means the real root. For example, company C and product P with
    // root "/srv" give "/srv/etc/xdg/C/P.ini".
    QString root = qEnvironmentVariable("TARNWICK_SYSTEM_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("/");
    return QDir(root).filePath(QStringLiteral("etc/xdg/%1/%2.ini").arg(company, product));
}

QString userFilePath(const QString &company, const QString &product)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("%1/%2.ini").arg(company, product));
}

QString readValue(const QString &company, const QString &product, const QString &versionKey, const QString &name)
{
    return IniFile(filePath(company, product)).readString(versionKey, name);
}

bool hasSection(const QString &company, const QString &product, const QString &versionKey)
{
    return IniFile(filePath(company, product)).hasSection(versionKey);
}

QString readInstallationValue(const QString &company, const QString &product, const QString &versionKey,
                              const QString &name)
{
    // The machine file wins only when it holds the section. Otherwise the user's file is read, and
    // the result is empty if that file also lacks the section.
    const QString file = hasSection(company, product, versionKey) ? filePath(company, product)
                                                                  : userFilePath(company, product);
    return IniFile(file).readString(versionKey, name);
}

}  // namespace registryfile
