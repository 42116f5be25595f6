#include "app/common/EPInfoExe.h"

#include "platform/system/VersionInfo.h"

// The resource lives in a static library, so it has to be registered by hand before its first use.
static void registerVersionResource()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(version);
        return true;
    }();
    (void)done;
}

TEPInfoExe::TEPInfoExe(QObject *owner) : QObject(owner) {}

void TEPInfoExe::Execute()
{
    registerVersionResource();
    const VersionInfo info(VersionInfoPath);
    if (!info.isPresent())
        return;
    const QString block = FLangId + QStringLiteral("04E4");
    FCompanyName = info.value(block, QStringLiteral("CompanyName"));
    FFileVersion = info.value(block, QStringLiteral("FileVersion"));
    FLegalTradeMarks = info.value(block, QStringLiteral("LegalTradeMarks"));
    FProductName = info.value(block, QStringLiteral("ProductName"));
}
