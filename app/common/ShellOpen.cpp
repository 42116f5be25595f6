/*
 * Opens files, addresses and programs through the shell layer, and tells the user in a message box
 * when an open fails.
 */
#include "app/common/ShellOpen.h"

#include "app/common/MymessageVCL.h"
#include "platform/system/ShellExecute.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
constexpr int kShowNormal = 1;   // SW_SHOWNORMAL
}

int ShellOpen(const QString &file, const QString &parameters, const QString &folder, int showMode)
{
    Q_UNUSED(showMode);
    // Stored Windows paths read "\" as a separator once no file of that exact name exists.
    const QString target = QFileInfo::exists(file) ? file : QString(file).replace(u'\\', u'/');
    return shell::open(target, parameters, folder);
}

int ShellOpenDocument(const QString &file)
{
    return ShellOpen(file, QString(), QString(), kShowNormal);
}

int ShellOpenDocumentAt(const QString &file, const QString &section)
{
    const QFileInfo info(file);
    // A missing file fails here with FileNotFound, before the desktop is asked.
    if (!info.exists())
        return shell::FileNotFound;
    // The path is made absolute before it becomes a file URL, and the section becomes its
    // fragment.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setFragment(section);
    // openUrl answers only yes or no, so any failure is reported as NoAssociation.
    return QDesktopServices::openUrl(url) ? shell::Success : shell::NoAssociation;
}

int ShellOpenWithArguments(const QString &file, const QStringList &arguments)
{
    return shell::open(file, arguments, QString());
}

void tell_shell_failure(const QString &file, int result)
{
    if (result > 32)
        return;
    QString why;
    // FileNotFound and AccessDenied have their own reasons, and every other failure number is told
    // as a missing program.
    switch (result) {
    case shell::FileNotFound:
        why = QStringLiteral("The file does not exist.");
        break;
    case shell::AccessDenied:
        why = QStringLiteral("The program could not be started.");
        break;
    default:
        why = QStringLiteral("This computer has no program set up to open it.");
        break;
    }
    message_box(QStringLiteral("Cannot Open File"), file + QStringLiteral("\r\n") + why, mkInformation);
}
