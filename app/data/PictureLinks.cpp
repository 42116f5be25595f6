/*
 * Opens stored picture and hyperlink values and lets the user choose a file for them. A value is
 * either a web address, opened as is, or a file, optionally quoted and followed by arguments,
 * which split_hyperlink separates. local_path turns backslashes into slashes when the path as
 * given does not exist. The file must exist unless the test is skipped. get_filename writes the
 * chosen file's absolute path into the field and posts it.
 */
#include "app/data/PictureLinks.h"

#include "app/common/MymessageVCL.h"
#include "app/common/ShellOpen.h"
#include "app/common/SubstitutePath.h"
#include "app/data/FieldKinds.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/system/DialogSeam.h"

#include <QFileInfo>
#include <QProcess>

namespace PictureLinks {

namespace {
constexpr int kShowNormal = 1;
}

QString local_path(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    // Example: C:\pics\a.png, not found as given, becomes C:/pics/a.png; an existing or empty path
    // is returned untouched.
    return QString(path).replace(u'\\', u'/');
}

QString stored_path(const QString &value, bool substitute)
{
    return local_path(substitute ? SubstitutePathPrefix(value) : value);
}

Target split_hyperlink(const QString &value)
{
    Target target{value, {}};
    QString parameters;
    // Example: the value "C:/a b.exe" -x y, quotes included, gives file C:/a b.exe and arguments
    // -x and y; an unclosed opening quote takes the rest as the file with no arguments.
    if (value.startsWith(u'"')) {
        const qsizetype closing = value.indexOf(u'"', 1);
        if (closing < 0) {
            target.file = value.mid(1).trimmed();
            return target;
        }
        target.file = value.mid(1, closing - 1).trimmed();
        parameters = value.mid(closing + 1).trimmed();
    } else if (const qsizetype quote = value.indexOf(u'"'); quote >= 0) {
        target.file = value.left(quote).trimmed();
        parameters = value.mid(quote);
    }
    target.arguments = QProcess::splitCommand(parameters);
    return target;
}

bool is_web_address(const QString &value)
{
    return value.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool file_must_exist(const QString &path)
{
    if (QFileInfo::exists(local_path(path)))
        return true;
    message_box(QStringLiteral("File not found"), path, mkInformation);
    return false;
}

int run_hyperlink(const QString &value, bool skipTest)
{
    if (is_web_address(value)) {
        const int result = ShellOpenWithArguments(value, {});
        tell_shell_failure(value, result);
        return result;
    }
    const Target target = split_hyperlink(value);
    const QString file = local_path(target.file);
    if (!skipTest && !QFileInfo::exists(file)) {
        message_box(QStringLiteral("File Not Found"), target.file, mkInformation);
        // A missing file is reported and nothing is opened; 0 is returned then.
        return 0;
    }
    const int result = ShellOpenWithArguments(file, target.arguments);
    tell_shell_failure(file, result);
    return result;
}

void run_hyperlink_field(Dataset &dataset, const QString &fieldName, Origin origin)
{
    if (!FieldKinds::isHyperlink(fieldName) || dataset.isEmpty())
        return;
    const QString value = dataset.fieldByName(fieldName).asString();
    if (value.isEmpty())
        return;
    if (is_web_address(value)) {   // an address is no path: no substitution, no file test
        run_hyperlink(value, true);
        return;
    }
    // Only values from the gage record have their path prefix substituted before the existence
    // test.
    const QString path = origin == Origin::Gage ? SubstitutePathPrefix(value) : value;
    if (file_must_exist(path))
        run_hyperlink(path, false);
}

QString picture_filter()
{
    static const char *const filters[] = {
        "All (*.tif *.gif *.png *.jpg *.jpeg *.bmp *.tiff *.ico *.emf *.wmf)",
        "All graphics (*.tif *.gif *.png)", "PNG graphics (*.png)", "GIF Image (*.gif)",
        "Portable Network Graphics (*.png)", "JPEG Image File (*.jpg)", "JPEG Image File (*.jpeg)",
        "Bitmaps (*.bmp)", "TIFF Images (*.tif)", "TIFF Images (*.tiff)", "Icons (*.ico)",
        "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"};
    QStringList list;
    for (const char *filter : filters)
        list << QLatin1String(filter);
    // Qt's file dialogs read ";;" as the separator between filters.
    return list.join(QStringLiteral(";;"));
}

bool get_filename(DataSource &source, const QString &fieldName)
{
    Dataset *dataset = source.dataset();
    const bool picture = FieldKinds::isPicture(fieldName);
    if (!dataset || (!picture && !FieldKinds::isHyperlink(fieldName)))
        return false;
    Field field = dataset->fieldByName(fieldName);   // a stale field name fails before anything is asked
    const QString file = seam::chooseFile(QString(), picture ? picture_filter() : QString());
    if (file.isEmpty())
        return false;
    // The field is written in edit mode and posted at once, so the choice is stored right away.
    if (!dataset->isEditing())
        dataset->edit();
    field.setAsString(QFileInfo(file).absoluteFilePath());
    dataset->post();
    return true;
}

}  // namespace PictureLinks
