/*
 * Builds a modal dialog with three password fields and OK/Cancel, and validates the change when OK
 * is pressed. execute clears the fields and refuses to open when nobody is logged in. accept
 * checks the login, then whether the new entries match, then asks the manager to change the
 * password, turning a false return or a DbError into a message. Each pass through accept clears
 * all three fields, and only success closes the dialog.
 */
#include "platform/security/ChangePasswordDialog.h"

#include "platform/db/DbError.h"
#include "platform/security/SecurityManager.h"
#include "platform/system/MessageSeam.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(SecurityManager *manager, QWidget *parent)
    : QDialog(parent), manager_(manager)
{
    setObjectName(QStringLiteral("ChangePasswordDialog"));
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);
    oldEdit_ = passwordEdit(this, "OldPasswordEdit");
    newEdit_ = passwordEdit(this, "NewPasswordEdit");
    confirmEdit_ = passwordEdit(this, "ConfirmPasswordEdit");
    auto *form = new QFormLayout;
    form->addRow(tr("Old password:"), oldEdit_);
    form->addRow(tr("New password:"), newEdit_);
    form->addRow(tr("Confirm new password:"), confirmEdit_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChangePasswordDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool ChangePasswordDialog::execute()
{
    oldEdit_->clear();
    newEdit_->clear();
    confirmEdit_->clear();
    // This is checked before exec, so the dialog never opens without a user; the message carries
    // the dialog's title.
    if (!manager_->isLoggedIn()) {
        seam::plainMessage(tr("No user logged in"), windowTitle());
        return false;
    }
    return exec() == QDialog::Accepted;
}

void ChangePasswordDialog::accept()
{
    QString complaint;
    // The checks run in order and the first failure wins, so changePassword is called only when
    // both new entries match.
    if (!manager_->isLoggedIn()) {
        complaint = tr("No user logged in");
    } else if (newEdit_->text() != confirmEdit_->text()) {
        complaint = tr("The new password and its confirmation differ.");
    } else {
        try {
            if (!manager_->changePassword(oldEdit_->text(), newEdit_->text()))
                complaint = tr("The old password is not correct.");
        } catch (const DbError &error) {
            complaint = error.message();
        }
    }
    // The fields are cleared on failure as well as on success, so no password text stays in the
    // edits and the user retypes all three.
    oldEdit_->clear();
    newEdit_->clear();
    confirmEdit_->clear();
    if (!complaint.isEmpty()) {
        seam::plainMessage(complaint, windowTitle());
        return;
    }
    QDialog::accept();
}
