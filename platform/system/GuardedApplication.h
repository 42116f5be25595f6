#pragma once

#include <QApplication>

// The application object with the last net under the event loop: an exception that an event handler or a slot let
// through is reported by the crash reporter (crashreport::reportCaughtException) and goes no further, so it never
// unwinds through Qt's code; the event counts as not handled and the program goes on.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

signals:
    // An exception was stopped here; `report` is the file written (empty when none could be).
    void exceptionCaught(const QString &report);
};
