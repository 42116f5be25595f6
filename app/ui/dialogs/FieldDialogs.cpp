/*
 * Opens the picture dialog or the memo dialog for one field of a data source's current record,
 * using the single SingleImage and MemoForm instances. For a picture, the stored text goes through
 * path substitution and PictureLinks::local_path, is checked as a file and loaded, and only then
 * is the dialog run. For a memo, MemoForm is bound to the field, captioned by memo_title with the
 * heading taken from the displayed-field settings, switched to read-only or editable, and run.
 * show_gage_memo does the same for the master table's gagememo field and afterwards puts back the
 * read-only flag it found.
 */
#include "app/ui/dialogs/FieldDialogs.h"

#include "app/common/MymessageVCL.h"
#include "app/common/SubstitutePath.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/DisplayedFields.h"
#include "app/data/FieldKinds.h"
#include "app/data/PictureLinks.h"
#include "app/ui/dialogs/MemoUnit.h"
#include "app/ui/dialogs/SingleImageUnit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/system/DialogSeam.h"

#include <QFileInfo>

void show_picture_field(DataSource *source, const QString &fieldName)
{
    Dataset *dataset = source ? source->dataset() : nullptr;
    if (fieldName.isEmpty() || !dataset || !SingleImage)
        return;
    // On an empty dataset the stored name is "", so the caption reads "Picture " alone and the
    // lookup goes on with an empty name.
    const QString stored = dataset->isEmpty() ? QString() : dataset->fieldByName(fieldName).asString();
    SingleImage->setWindowTitle(QStringLiteral("Picture ") + stored);
    const QString substituted = SubstitutePathPrefix(stored);
    const QString path = PictureLinks::local_path(substituted);
    // An empty resolved path and a path that is not a regular file (a folder, say) both give the
    // not-found message. The message shows the substituted path, not the resolved one.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        message_box(QStringLiteral("File not found"), substituted, mkInformation);
        return;
    }
    if (!SingleImage->load(path)) {
        message_box(QStringLiteral("Picture could not be read"), substituted, mkInformation);
        return;
    }
    seam::execDialog(*SingleImage);
}

void show_first_picture(DataSource *source)
{
    Dataset *dataset = source ? source->dataset() : nullptr;
    if (!dataset)
        return;
    // The first picture field in field order wins, so any later picture fields are never shown
    // from here.
    for (const QString &name : dataset->fieldNames()) {
        if (FieldKinds::isPicture(name)) {
            show_picture_field(source, name);
            return;
        }
    }
}

QString memo_title(const QString &fieldName, const QString &heading)
{
    const QString shown = heading.trimmed();
    // For example, field "notes" with a blank heading gives "Memo notes", and heading " Comments "
    // gives "Memo Comments", trimmed.
    if (shown.isEmpty())
        return QStringLiteral("Memo ") + fieldName;
    // A heading that says memo already ("Gage Memo") is the caption as it is, never "Memo Gage Memo".
    return shown.contains(QLatin1String("memo"), Qt::CaseInsensitive) ? shown : QStringLiteral("Memo ") + shown;
}

QString field_heading(const Dataset *dataset, const QString &fieldName)
{
    if (!DataModule1 || !dataset)
        return QString();
    // The choice goes by object identity: only the calibration header query itself reads the
    // calibration settings. Every other dataset reads the gage settings.
    Dataset &settings = dataset == &DataModule1->CalibrationHeaderQuery ? DataModule1->CalibrationSettingsTable
                                                                        : DataModule1->GageSettingsTable;
    // Field names are matched without regard to case, and the first matching setting is used even
    // when its heading is empty.
    for (const DisplayedFields::Setting &setting : DisplayedFields::read_settings(settings))
        if (setting.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return setting.heading;
    return QString();
}

void show_memo_field(DataSource *source, const QString &fieldName, bool editable)
{
    if (!MemoForm || !source || !source->dataset())
        return;
    // Binding comes first so the dialog shows this field's text before the caption and the
    // read-only switch are set.
    MemoForm->bind(source, fieldName);
    MemoForm->setWindowTitle(memo_title(fieldName, field_heading(source->dataset(), fieldName)));
    MemoForm->setReadOnly(!editable);
    seam::execDialog(*MemoForm);
}

void show_gage_memo()
{
    Dataset &master = DataModule1->MasterTable;
    // An inactive master table, or one without a gagememo field, returns without showing anything.
    if (!MemoForm || !master.isActive() || !master.findField(QStringLiteral("gagememo")).isValid())
        return;
    MemoForm->bind(&DataModule1->MasterDataSource, QStringLiteral("gagememo"));
    const Field serial = master.findField(QStringLiteral("gagesn"));
    // The serial number is added only when the field exists and there is a record. Otherwise the
    // caption is "Memo " alone.
    MemoForm->setWindowTitle(QStringLiteral("Memo ")
                             + (serial.isValid() && !master.isEmpty() ? serial.asString() : QString()));
    // Writing the gage memo is editing the gage: without that permission the memo only shows.
    const bool readOnly = MemoForm->isReadOnly();
    if (!has_permission(pmEditGage))
        MemoForm->setReadOnly(true);
    seam::execDialog(*MemoForm);
    // Puts back the flag found before the call, so the read-only switch forced by a missing
    // permission does not carry over to later uses of the dialog.
    MemoForm->setReadOnly(readOnly);
}
