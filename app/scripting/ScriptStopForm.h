#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small window a long run shows: it says a script is running and offers Stop. It is modal for the whole
// program, so while it shows nothing else can start a script, edit the records the script works on, or close the
// main window. Closing it asks for the stop too.
class TScriptStopForm : public QDialog
{
    Q_OBJECT
public:
    explicit TScriptStopForm(QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *StopButton;

signals:
    void stopRequested();

public slots:
    void reject() override;
};
