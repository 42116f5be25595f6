#pragma once

#include <QDialog>

// The question shown before calibrating a gage that is not active. Its answer is the modal result: No (7), Yes
// (6), Activate and Save (12); closing it gives Cancel (2).
class TActiveForm : public QDialog
{
    Q_OBJECT
public:
    enum { mrActivate = 12 };
    explicit TActiveForm(QWidget *parent = nullptr);

    // Asks the question: through the message seam when an answerer is installed (tests, headless runs), else
    // modally. Returns the modal result.
    int ask();
};

// Created once at start, after the main window; lives until the process ends.
inline TActiveForm *ActiveForm = nullptr;
