/*
 * Shows a field of the current record in one of two single-instance dialogs: a picture loaded from
 * the path stored in the field, or memo text bound to the field. show_first_picture picks the
 * first picture-kind field and hands it to show_picture_field. show_gage_memo binds the master
 * table's gagememo and falls back to read-only without the Edit Gage permission. Each function
 * returns without a message when a dialog, dataset or field it needs is missing.
 */
#include "app/ui/FieldDialogs.h"

#include "app/common/MymessageVCL.h"
#include "app/common/SubstitutePath.h"
#include "app/data/DataUnit1.h"
#include "app/data/DataUnit1Security.h"
#include "app/data/FieldKinds.h"
#include "app/data/PictureLinks.h"
#include "app/ui/MemoUnit.h"
#include "app/ui/SingleImageUnit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/system/DialogSeam.h"

#include <QFileInfo>

void show_picture_field(DataSource *source, const QString &fieldName)
{
    Dataset *dataset = source ? source->dataset() : nullptr;
    if (fieldName.isEmpty() || !dataset || !SingleImage)
        return;
    // On an empty dataset the stored path is empty, so the caption is just "Picture ".
    const QString stored = dataset->isEmpty() ? QString() : dataset->fieldByName(fieldName).asString();
    SingleImage->setWindowTitle(QStringLiteral("Picture ") + stored);
    // Substitution comes before resolving to a local path, and both messages show the substituted
    // path rather than the stored one.
    const QString substituted = SubstitutePathPrefix(stored);
    const QString path = PictureLinks::local_path(substituted);
    // An empty resolved path and a path naming something other than a regular file, such as a
    // folder, both give "File not found".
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
    // Fields are tried in the dataset's order, and only the first picture field is shown even when
    // there are several.
    for (const QString &name : dataset->fieldNames()) {
        if (FieldKinds::isPicture(name)) {
            show_picture_field(source, name);
            return;
        }
    }
}

void show_memo_field(DataSource *source, const QString &fieldName, bool editable)
{
    if (!MemoForm || !source || !source->dataset())
        return;
    // Binding comes first, so the caption and read-only switch apply to the freshly bound field.
    MemoForm->bind(source, fieldName);
    MemoForm->setWindowTitle(QStringLiteral("Memo ") + fieldName);
    MemoForm->setReadOnly(!editable);
    seam::execDialog(*MemoForm);
}

void show_gage_memo()
{
    Dataset &master = DataModule1->MasterTable;
    // Returns when the master table is inactive or has no gagememo field.
    if (!MemoForm || !master.isActive() || !master.findField(QStringLiteral("gagememo")).isValid())
        return;
    MemoForm->bind(&DataModule1->MasterDataSource, QStringLiteral("gagememo"));
    const Field serial = master.findField(QStringLiteral("gagesn"));
    MemoForm->setWindowTitle(QStringLiteral("Memo ")
                             + (serial.isValid() && !master.isEmpty() ? serial.asString() : QString()));
    // Writing the gage memo is editing the gage: without that permission the memo only shows.
    const bool readOnly = MemoForm->isReadOnly();
    // Without pmEditGage the memo is forced read-only for this showing only.
    if (!has_permission(pmEditGage))
        MemoForm->setReadOnly(true);
    seam::execDialog(*MemoForm);
    // Puts back the state saved before the dialog opened, so the forced read-only does not stick
    // to the shared dialog.
    MemoForm->setReadOnly(readOnly);
}
