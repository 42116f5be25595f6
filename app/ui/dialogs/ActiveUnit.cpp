/*
 * Builds the question asked before saving the calibration of a gage that is not active, with three
 * buttons that each close the dialog with their own modal result. ask() is the entry point. When
 * the message seam has an answerer installed, the dialog is never shown: the same wording is
 * packed into a seam question and the answerer's return value becomes the result. Otherwise the
 * dialog runs modally and the clicked button's result comes back from exec().
 */
#include "app/ui/dialogs/ActiveUnit.h"

#include "platform/system/MessageSeam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TActiveForm::TActiveForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ActiveForm"));
    setWindowTitle(QStringLiteral("Active Gage"));
    auto *layout = new QVBoxLayout(this);
    auto *label1 = new QLabel(QStringLiteral("This Gage is not active"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Do you want to save calibration anyway?"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(label1);
    layout->addWidget(label2);
    auto *buttons = new QHBoxLayout;
    // Each button captures its own result by value, so a click ends the dialog through done() with
    // 7 for No, 6 for Yes or 12 (mrActivate) for Activate and Save.
    const struct { const char *name; const char *caption; int result; } defs[] = {
        {"Button1", "No", 7}, {"Button2", "Yes", 6}, {"Button3", "Activate and Save", mrActivate}};
    for (const auto &def : defs) {
        auto *button = new QPushButton(QLatin1String(def.caption), this);
        button->setObjectName(QLatin1String(def.name));
        connect(button, &QPushButton::clicked, this, [this, result = def.result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

int TActiveForm::ask()
{
    if (seam::hasAnswerer()) {
        seam::Question question;
        question.kind = seam::Question::AppMessage;
        question.title = windowTitle();
        // Joins the two label texts with a newline, so an answerer sees the same wording as a user
        // of the dialog.
        question.body = QStringLiteral("This Gage is not active\nDo you want to save calibration anyway?");
        question.messageKind = 2;
        QString unused;
        // The answerer's return value is passed back unchanged as the modal result, and its text
        // output is dropped.
        return seam::answerer()(question, &unused);
    }
    return exec();
}
