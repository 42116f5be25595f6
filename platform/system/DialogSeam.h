#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The program's own modal dialogs (picture, memo, about box) and the file chooser pass through here, like the
// message boxes of MessageSeam.h: when a runner is installed (tests) it gets the dialog, fully prepared, instead of
// the modal loop, and a chooser answers instead of the file dialog, so nothing blocks waiting for a click.
namespace seam {

// Gets the prepared dialog and returns its modal result (QDialog::Accepted / Rejected); it may click its buttons.
using DialogRunner = std::function<int(QDialog &dialog)>;
void setDialogRunner(DialogRunner runner);   // an empty function restores the modal loop
// The runner's answer, else QDialog::exec().
int execDialog(QDialog &dialog);

// Gets the caption and the filter list (";;"-separated, as QFileDialog takes it); returns the chosen file's full
// path, or "" when cancelled. The file dialog opens in `folder` (empty: the working folder).
using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;
void setFileChooser(FileChooser chooser);   // an empty function restores the file dialog
QString chooseFile(const QString &caption, const QString &filter, const QString &folder = QString());

// Every save dialog of the program: the dialog gives a bare name its suffix before it looks for the file, so its
// own question about replacing a file sees the name that is written ("Overdue" saves "Overdue.fr3" and asks when
// that is there). It opens in the save folder unless the suggested name has a folder of its own.
struct SaveFileQuestion
{
    QString caption;
    QString filter;   // "Report File (*.fr3)"
    QString suffix;   // without the dot: "fr3"
    QString name;     // suggested: a bare name, or a full path whose folder the dialog opens in; may be empty
};
// The folder save dialogs open in: the program's user data folder, which it sets; empty means the working folder.
void setSaveFolder(std::function<QString()> folder);
QString saveFolder();
// The prepared dialog passes through execDialog (a test's runner gets it); the chosen full path, "" when cancelled.
QString askSaveFile(QWidget *parent, const SaveFileQuestion &question);

// Gets the colour shown; returns the chosen colour, or an invalid one when cancelled.
using ColorChooser = std::function<QColor(const QColor &initial)>;
void setColorChooser(ColorChooser chooser);   // an empty function restores the colour dialog
QColor chooseColor(const QColor &initial);

}  // namespace seam
