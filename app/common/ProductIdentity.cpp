/*
 * Fills ProductCodes' identity texts from the program's version information and works out the
 * folder the user files live in, with helpers that tell full paths from names under that folder.
 * InitProductIdentity must set VersionKey before it calls GetUserFilesFolder, which reads it.
 */
#include "app/common/ProductIdentity.h"

#include "app/common/EPInfoExe.h"
#include "app/common/ProductCodes.h"
#include "platform/system/CommonDocuments.h"
#include "platform/system/RegistryFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString withSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder + u'/';
}

QString executableFolder()
{
    return withSeparator(QCoreApplication::applicationDirPath());
}

}  // namespace

QString InitProductIdentity()
{
    using namespace ProductCodes;
    TEPInfoExe info;
    info.FExeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    info.Execute();
    VersionString = info.FFileVersion;
    TrademarksText = info.FLegalTradeMarks;
    ProductTitle = info.FProductName.isEmpty() ? QStringLiteral("Tarnwick") : info.FProductName;
    CompanyTitle = info.FCompanyName.isEmpty() ? QStringLiteral("Orvane Software") : info.FCompanyName;
    VersionKey = VersionString.left(3);
    return GetUserFilesFolder(QStringLiteral("Orvane Software"), QStringLiteral("Tarnwick"), QStringLiteral("Orvane"));
}

QString GetUserFilesFolder(const QString &companyName, const QString &productName, const QString &makerName)
{
    const QString tail = makerName + u'/' + productName + u'/';
    QString folder;
    bool found = false;
    const QString documents = commondocs::path(&found);
    if (found) {
        folder = withSeparator(documents) + tail;
    } else {
        // Reached only when the common documents folder cannot be had; an empty stored value goes
        // straight to the program's folder.
        const QString stored = registryfile::readValue(companyName, productName, ProductCodes::VersionKey,
                                                       QStringLiteral("UserFilesPath"));
        folder = stored.isEmpty() ? executableFolder() : withSeparator(stored) + tail;
    }
    if (!QFileInfo(folder).isDir())   // follows links: a link counts when its target exists
        folder = executableFolder();
    return folder;
}

bool IsFullPath(const QString &path)
{
    // A drive path needs a letter, a colon and a separator: C:\x and C:/x count, while C:x and C:
    // do not.
    const bool drive = path.size() >= 3 && path.at(0).isLetter() && path.at(1) == u':'
        && (path.at(2) == u'\\' || path.at(2) == u'/');
    return path.startsWith(u'/') || path.startsWith(QLatin1String("\\\\")) || drive;
}

QString SettingsFilePath(const QString &name)
{
    return IsFullPath(name) ? name : ProductCodes::UserDataPath + name;
}
