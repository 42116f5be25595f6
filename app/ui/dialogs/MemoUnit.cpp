/*
 * A memo dialog bound to one field of a data source. bind() remembers the source and field name
 * and loads the current record's text. The OK button (TeEffectButton1Click) puts the dataset into
 * edit if needed, writes the text into the field and posts. A read-only memo, or a source with no
 * active record, only closes the dialog. source_ is a QPointer, so a source that has been deleted
 * reads as null and OK closes without writing.
 */
#include "app/ui/dialogs/MemoUnit.h"

#include "app/common/MymessageVCL.h"
#include "app/ui/dialogs/DialogParts.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMemoForm::TMemoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoForm"));
    setWindowTitle(QStringLiteral("Memo"));
    // Replaces the default flags, leaving the close box as the only title-bar button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch factor 1 gives the memo all extra height, keeping the OK panel at the bottom.
    layout->addWidget(DBMemo1, 1);
    BitBtn1 = add_ok_panel(this, layout);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { TeEffectButton1Click(); });
    resize(231, 170);
}

void TMemoForm::bind(DataSource *source, const QString &fieldName)
{
    source_ = source;
    field_ = fieldName;
    Dataset *dataset = source ? source->dataset() : nullptr;
    // Without an active, non-empty record the text is cleared, so text from an earlier binding is
    // never left in view.
    const bool hasRecord = dataset && dataset->isActive() && !dataset->isEmpty();
    DBMemo1->setPlainText(hasRecord ? dataset->fieldByName(fieldName).asString() : QString());
}

void TMemoForm::setReadOnly(bool readOnly)
{
    DBMemo1->setReadOnly(readOnly);
}

bool TMemoForm::isReadOnly() const
{
    return DBMemo1->isReadOnly();
}

void TMemoForm::showEvent(QShowEvent *event)
{
    // The base show runs first, so the focus is set on a widget that is already visible.
    QDialog::showEvent(event);
    FormActivate();
}

void TMemoForm::FormActivate()
{
    DBMemo1->setFocus();
}

void TMemoForm::TeEffectButton1Click()
{
    Dataset *dataset = source_ ? source_->dataset() : nullptr;
    // A read-only memo, a missing source, or no current record closes the dialog with Accepted and
    // writes nothing.
    if (isReadOnly() || !dataset || !dataset->isActive() || dataset->isEmpty()) {
        accept();
        return;
    }
    try {
        // edit() is called only when the dataset is not already editing, so changes already
        // pending on the record are posted together with the memo.
        if (!dataset->isEditing())
            dataset->edit();
        dataset->fieldByName(field_).setAsString(DBMemo1->toPlainText());
        dataset->post();
    } catch (const DbError &error) {
        // The caught error is copied so the action can be added without touching the original.
        DbError told = error;
        told.setAction(QStringLiteral("Saving the memo"));
        message_box(QStringLiteral("Memo could not be saved"), told.message(), mkInformation);
        // Returning without accept() keeps the dialog open with the typed text, so the user can
        // try again or close it.
        return;
    }
    accept();
}
