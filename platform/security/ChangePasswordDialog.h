#pragma once

#include <QDialog>

class QLineEdit;
class SecurityManager;

// "Change Password": the current user's old password once and the new one twice. The new password is stored as
// Argon2id (see PasswordHash.h). Complaints go through the plain message of the message seam.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChangePasswordDialog(SecurityManager *manager, QWidget *parent = nullptr);

    // Clears the fields and shows the dialog; true when the password was changed.
    bool execute();

public slots:
    void accept() override;   // the OK button: checks and changes the password, closes only on success

private:
    SecurityManager *manager_;
    QLineEdit *oldEdit_;
    QLineEdit *newEdit_;
    QLineEdit *confirmEdit_;
};
