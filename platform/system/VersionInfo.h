#pragma once

#include <QString>

// The version information of the running program. The build writes it as a small INI text (one section per
// string table, named like a Windows version block, "040904E4") compiled in as a resource; any file of that form
// can stand in for it.
class VersionInfo
{
public:
    explicit VersionInfo(const QString &path);

    // False when the file is missing, unreadable or empty: the program then has no version information.
    bool isPresent() const { return m_present; }
    // The value of `key` in the string table `block` ("040904E4"); empty when missing.
    QString value(const QString &block, const QString &key) const;

private:
    QString m_path;
    bool m_present = false;
};
