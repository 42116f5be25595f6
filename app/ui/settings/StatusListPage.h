#pragma once

#include <QWidget>

class MainWindowServices;
class QLabel;
class QListWidget;
class QPushButton;
class TStatusList;

// The Status page of the settings: the ten entries of the status list with their pictures (a double click changes
// an entry's icon and description through the icon dialog) and the Remove button, which takes an entry out of use.
// Changes reach the settings file with the next settings save.
class TStatusListPage : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusListPage(TStatusList &list, QWidget *parent = nullptr);

    QLabel *HeaderLabel;
    QListWidget *AdvSmoothListBox1;
    QPushButton *BitBtn1;   // "Remove"

    void AdvSmoothListBox1DblClick();
    void BitBtn1Click();

private:
    void show_entry(int n);
    TStatusList &list_;
};

// Puts the Status page into the window's settings view (named "SettingsStatus", which the Settings permission
// shows and hides).
TStatusListPage *install_status_page(MainWindowServices &form, TStatusList &list);
