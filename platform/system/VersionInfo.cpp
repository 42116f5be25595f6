/*
 * Checks once, at construction, whether the file exists and is non-empty. Each value is then read
 * on demand through IniFile.
 */
#include "platform/system/VersionInfo.h"

#include "platform/ini/IniFile.h"

#include <QFileInfo>

VersionInfo::VersionInfo(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    m_present = info.exists() && info.size() > 0;
}

QString VersionInfo::value(const QString &block, const QString &key) const
{
    if (!m_present)
        return {};
    return IniFile(m_path).readString(block, key);
}
