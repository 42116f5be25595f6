/*
 * Keeps one replaceable function each for the modal loop, the open-file dialog and the colour
 * dialog, plus a source for the save folder, all in function-local statics. Each public call uses
 * the installed function when it is non-empty and falls back to the Qt dialog otherwise.
 * askSaveFile builds Qt's own save dialog and runs it through execDialog, so an installed runner
 * receives it fully set up.
 */
#include "platform/system/DialogSeam.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace seam {

namespace {
// Function-local statics are built on first use, so a setter called while another unit is being
// initialised still finds its object constructed.
DialogRunner &runner()
{
    static DialogRunner installed;
    return installed;
}
FileChooser &chooser()
{
    static FileChooser installed;
    return installed;
}
ColorChooser &colorChooser()
{
    static ColorChooser installed;
    return installed;
}
std::function<QString()> &saveFolderSource()
{
    static std::function<QString()> installed;
    return installed;
}
}  // namespace

void setDialogRunner(DialogRunner r)
{
    runner() = std::move(r);
}

int execDialog(QDialog &dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

void setFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

QString chooseFile(const QString &caption, const QString &filter, const QString &folder)
{
    // An installed chooser is never told the folder; only the real dialog opens in it.
    if (chooser())
        return chooser()(caption, filter);
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}

void setSaveFolder(std::function<QString()> folder)
{
    saveFolderSource() = std::move(folder);
}

QString saveFolder()
{
    return saveFolderSource() ? saveFolderSource()() : QString();
}

QString askSaveFile(QWidget *parent, const SaveFileQuestion &question)
{
    QFileDialog dialog(parent, question.caption, QString(), question.filter);
    // Qt's own dialog: a desktop's dialog may ask about the bare name and have the suffix added only afterwards.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(question.suffix);
    const QFileInfo suggested(question.name);
    // A slash marks a path: "/home/u/Overdue" opens in "/home/u" with "Overdue" selected, while a
    // bare "Overdue" opens in saveFolder().
    const bool ownFolder = question.name.contains(QLatin1Char('/'));
    const QString folder = ownFolder ? suggested.absolutePath() : saveFolder();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!question.name.isEmpty())
        dialog.selectFile(suggested.fileName());
    if (execDialog(dialog) != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when no file was selected.
    return dialog.selectedFiles().value(0);
}

void setColorChooser(ColorChooser c)
{
    colorChooser() = std::move(c);
}

QColor chooseColor(const QColor &initial)
{
    if (colorChooser())
        return colorChooser()(initial);
    return QColorDialog::getColor(initial);
}

}  // namespace seam
