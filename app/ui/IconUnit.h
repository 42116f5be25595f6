#pragma once

#include <QDialog>

// The status icon picker; it owns the status list.
class TIconForm : public QDialog
{
    Q_OBJECT
public:
    explicit TIconForm(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TIconForm *IconForm = nullptr;
