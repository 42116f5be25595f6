#include "app/common/ShellOpen.h"

#include "platform/system/ShellExecute.h"

#include <QFileInfo>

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

int ShellOpenWithArguments(const QString &file, const QStringList &arguments)
{
    return shell::open(file, arguments, QString());
}
