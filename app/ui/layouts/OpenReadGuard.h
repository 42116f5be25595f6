#pragma once

#include <QObject>

class Dataset;
class QWidget;

// While the start holds the Overdue page's rows read in part, the read left open on the SQLite file holds other
// desktops' writes back. A window that shows before the main window's first paint (the login, a message) waits on
// the user for as long as the user takes: before any such window shows, the rest of the rows is read. Watches the
// whole application until then, and ends itself once no rows are left to read.
class OpenReadGuard : public QObject
{
public:
    // Watches from now on; `mainWindow` is the window whose first paint reads the rest anyway.
    static void watch(Dataset &dataset, QWidget *mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OpenReadGuard(Dataset &dataset, QWidget *mainWindow);
    void finish();

    Dataset &dataset_;
    QWidget *mainWindow_;
};
