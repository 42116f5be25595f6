#pragma once

#include <QDialog>

// The question shown before calibrating a gage that is not active.
class TActiveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TActiveForm(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TActiveForm *ActiveForm = nullptr;
