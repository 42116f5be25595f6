#pragma once

#include <QDialog>

// The plain memo dialog.
class TBlankMemoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBlankMemoForm(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TBlankMemoForm *BlankMemoForm = nullptr;
