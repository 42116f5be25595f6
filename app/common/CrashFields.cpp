#include "app/common/CrashFields.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ProductCodes.h"
#include "app/common/ShellOpen.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/ReadFile.h"
#include "platform/ini/ReplaceFile.h"
#include "platform/system/RegistryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The time the program was linked, "yyyy-MM-dd hh:mm" in local time: the link puts in an object of its own that
// defines it (cmake/BuildStamp.cmake). Weak: in a program linked without one its address is null.
extern "C" {
__attribute__((weak)) extern const char tarnwick_build_time[];
}

namespace {

const QString Company = QStringLiteral("Orvane Software");
const QString Product = QStringLiteral("Tarnwick");
// The desktop entry of the development environment whose name a report carries.
const QString DevelopmentLauncher = QStringLiteral("org.qt-project.qtcreator.desktop");

QString primary_folder()
{
    return ProductCodes::UserDataPath + QStringLiteral("CrashReports/");
}

// Rewrites a report with readable names; a report that cannot be rewritten stays as it is.
void demangle_report(const QString &path)
{
    QByteArray bytes;   // a report is a few kilobytes: anything else (a pipe, a device, a huge file) stays as it is
    if (!readfile::read(path, &bytes))
        return;
    const QString text = QString::fromUtf8(bytes);
    // The reports lie in the shared user data folder: replace the file, never write through a planted link.
    replace_file(path, crashreport::demangleStack(text).toUtf8(), false, nullptr);
}

}  // namespace

QString build_stamp()
{
    const char *stamp = tarnwick_build_time;
    if (!stamp)
        return {};
    const QDateTime built = QDateTime::fromString(QString::fromLatin1(stamp), QStringLiteral("yyyy-MM-dd hh:mm"));
    if (!built.isValid())
        return {};
    const QDate date = built.date();
    const QTime time = built.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(date.month())
        .arg(date.day())
        .arg(date.year())
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString development_environment_name()
{
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, DevelopmentLauncher);
    return entry.isEmpty() ? QString() : IniFile(entry).readString(QStringLiteral("Desktop Entry"), QStringLiteral("Name"));
}

crashreport::Fields crash_fields()
{
    const QString key = ProductCodes::VersionKey;
    crashreport::Fields fields{
        {QStringLiteral("compiletime"), build_stamp()},
        {QStringLiteral("installtime"),
         registryfile::readInstallationValue(Company, Product, key, QStringLiteral("InstallDate"))},
        {QStringLiteral("installpath"), registryfile::readInstallationValue(Company, Product, key, QStringLiteral("Path"))},
        {QStringLiteral("userfilespath"), ProductCodes::UserDataPath},
    };
    const QString compiler = development_environment_name();
    if (!compiler.isEmpty())
        fields.append({QStringLiteral("Compiler"), compiler});
    return fields;
}

QString fallback_crash_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Orvane/Tarnwick/CrashReports/");
}

void AddBugReportFields(bool offer)
{
    const QFileInfo reports(primary_folder());
    const bool usable = reports.exists() ? reports.isWritable() : QFileInfo(ProductCodes::UserDataPath).isWritable();
    crashreport::setFolder(usable ? primary_folder() : fallback_crash_folder());
    crashreport::setFields(crash_fields());
    if (offer)
        offer_crash_reports();
}

int offer_crash_reports()
{
    // Reports of a run that ended before the user data folder was known lie in the fallback folder.
    QStringList reports = crashreport::newReports(crashreport::folder());
    if (QDir::cleanPath(fallback_crash_folder()) != QDir::cleanPath(crashreport::folder()))
        reports += crashreport::newReports(fallback_crash_folder());
    if (reports.isEmpty())
        return 0;
    QString newest;
    QDateTime newestTime;
    for (const QString &report : reports) {
        const QDateTime written = QFileInfo(report).lastModified();
        demangle_report(report);
        const QString seen = crashreport::markSeen(report);
        if (newest.isEmpty() || written >= newestTime) {
            newest = seen;
            newestTime = written;
        }
    }
    const QString body = QStringLiteral("Tarnwick ended with an error the last time it ran. A report was saved:\n%1\n\n"
                                        "Show the report?")
                             .arg(QDir::toNativeSeparators(newest));
    if (message_box(QStringLiteral("Error Report"), body, mkYesNo) == 6)
        tell_shell_failure(newest, ShellOpenDocument(newest));
    return static_cast<int>(reports.size());
}
