#pragma once

#include <QDialog>

// The about box.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

// Created once at start, after the main window; lives until the process ends.
inline TAboutBox *AboutBox = nullptr;
