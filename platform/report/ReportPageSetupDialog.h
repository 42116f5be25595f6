#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// The preview's page setup: paper size (a known size or any other), orientation and the four margins, in
// millimetres. Choosing a paper or an orientation sets the sides; sides typed by hand choose the paper they match.
class ReportPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPageSetupDialog(const ReportPageSetup &setup, QWidget *parent = nullptr);

    ReportPageSetup setup() const;

private:
    void paperChosen();
    void orientationChosen();
    void sidesTyped();

    QComboBox *paper_;
    QDoubleSpinBox *width_, *height_, *left_, *top_, *right_, *bottom_;
    QRadioButton *portrait_, *landscape_;
    bool updating_ = false;
};
