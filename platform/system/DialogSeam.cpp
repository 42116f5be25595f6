#include "platform/system/DialogSeam.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

namespace seam {

namespace {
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
    if (chooser())
        return chooser()(caption, filter);
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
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
