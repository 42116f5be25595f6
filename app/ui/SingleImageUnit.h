#pragma once

#include <QDialog>

// The picture dialog.
class TSingleImage : public QDialog
{
    Q_OBJECT
public:
    explicit TSingleImage(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TSingleImage *SingleImage = nullptr;
