#include "platform/system/DialogSeam.h"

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

QString chooseFile(const QString &caption, const QString &filter)
{
    if (chooser())
        return chooser()(caption, filter);
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

}  // namespace seam
