#pragma once

#include <QDialog>

// The barcode scan dialog.
class TScanForm : public QDialog
{
    Q_OBJECT
public:
    explicit TScanForm(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TScanForm *ScanForm = nullptr;
