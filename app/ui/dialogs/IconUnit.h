#pragma once

#include <QDialog>

#include <functional>

class GridView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TStatusList;

// The icon dialog: picks an icon file of the icons folder and a description for one entry of the status list.
// Its creation at start builds the status list (load_status_icons from section Icons of the settings), gives the
// grids their status pictures and fills the status table for reports.
class TIconForm : public QDialog
{
    Q_OBJECT
public:
    explicit TIconForm(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Image1;
    QListWidget *FileListBox1;
    QLineEdit *DescriptionEdit;
    QPushButton *BitBtn1, *BitBtn2;

    // UserDataPath + "icons/" (its name found without regard to case).
    static QString icons_folder();
    // The chosen file's full path; "" when none is selected.
    QString selected_file() const;

    void FormCreate();
    void FormActivate();
    void FileListBox1Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// Created once at start, after the main window; lives until the process ends.
inline TIconForm *IconForm = nullptr;
inline bool icon_form_ready = false;

// Shows the icon dialog modally and returns its result. Tests replace it, so no test waits for a click.
inline std::function<int(TIconForm &)> run_icon_dialog = [](TIconForm &form) { return form.exec(); };

// The status columns of the main window's Overdue, Find Gage and Check-In grids (`checkedout`, and any field whose
// name contains "_ICON") draw the status list's images, with the entries in use in their editors: now and whenever
// an entry changes.
void follow_status_images(const TStatusList &list);

// Changes entry n of the status list through the dialog (the double click on the status list): nothing for no
// entry (n < 0), a cancelled dialog or no file chosen; a description with a comma is refused with a message.
void change_status_entry(int n);
