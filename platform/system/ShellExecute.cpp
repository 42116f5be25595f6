/*
 * Decides how to open a target. An address with a scheme goes to the desktop's handler, and an
 * executable file is started detached with its arguments. Any other existing file is opened by the
 * desktop's associated application. Outcomes are reported as Result codes.
 */
#include "platform/system/ShellExecute.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {

namespace {

QString unquoted(const QString &parameters)
{
    // Strips one enclosing pair only, so "\"a b\"" becomes "a b"; a lone quote character (size 1)
    // is kept.
    if (parameters.size() >= 2 && parameters.startsWith(u'"') && parameters.endsWith(u'"'))
        return parameters.mid(1, parameters.size() - 2);
    return parameters;
}

bool isAddress(const QString &file)
{
    const QUrl url(file);
    // Requiring a scheme longer than one character keeps a drive letter such as "C:" from counting
    // as an address. file: URLs are treated as local paths instead.
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

}  // namespace

int open(const QString &file, const QString &parameters, const QString &folder)
{
    QStringList arguments;
    if (!parameters.isEmpty())
        arguments << unquoted(parameters);
    return open(file, arguments, folder);
}

int open(const QString &file, const QStringList &arguments, const QString &folder)
{
    if (file.isEmpty())
        return FileNotFound;
    if (isAddress(file))
        return QDesktopServices::openUrl(QUrl(file)) ? Success : NoAssociation;

    // A bare program name is looked up on the search path, as the shell does.
    const bool bare = !file.contains(u'/') && !file.contains(u'\\');
    // A file of that name in the working folder wins over the search path; the search runs only
    // when none exists there.
    const QString found = bare && !QFileInfo::exists(file) ? QStandardPaths::findExecutable(file) : QString();
    const QFileInfo info(found.isEmpty() ? file : found);
    if (!info.exists())
        return FileNotFound;
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), arguments, folder) ? Success : AccessDenied;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? Success : NoAssociation;
}

}  // namespace shell
