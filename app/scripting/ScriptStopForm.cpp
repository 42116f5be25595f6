/*
 * Builds the application-modal Stop window, a label over a right-aligned Stop button; clicking
 * Stop or rejecting the dialog emits stopRequested, which the run watch turns into the engine's
 * Stop.
 */
#include "app/scripting/ScriptStopForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TScriptStopForm::TScriptStopForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptStopForm"));
    setWindowTitle(QStringLiteral("Script"));
    setWindowModality(Qt::ApplicationModal);
    Label1 = new QLabel(QStringLiteral("A script is running.\nStop ends it; what it has done so far is kept."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    StopButton = new QPushButton(QStringLiteral("Stop"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StopButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    connect(StopButton, &QPushButton::clicked, this, &TScriptStopForm::stopRequested);
}

// Without the base call, Escape or the close box leaves the window shown until its owner frees it.
void TScriptStopForm::reject()
{
    emit stopRequested();
}
