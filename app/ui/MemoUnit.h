#pragma once

#include <QDialog>

// The memo dialog bound to a data field.
class TMemoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMemoForm(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TMemoForm *MemoForm = nullptr;
