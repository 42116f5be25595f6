/*
 * Shows one picture in a dialog that fills the window above an OK panel. load reads the file into
 * picture_, the full-size original, and both load and every resize pass through fit to
 * show_scaled. Each shown copy is therefore scaled from the original and never from an earlier
 * scaled copy.
 */
#include "app/ui/dialogs/SingleImageUnit.h"

#include "app/ui/dialogs/DialogParts.h"
#include "platform/ini/ReadImage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void show_scaled(QLabel *label, const QPixmap &picture)
{
    if (picture.isNull()) {
        label->clear();
        return;
    }
    // Keeps the proportions inside the label's size: for example, an 800x600 picture in a 400x400
    // label shows at 400x300, centred.
    label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

TSingleImage::TSingleImage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SingleImage"));
    setWindowTitle(QStringLiteral("Image"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(200, 150);
    auto *layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(1, 1);
    // Ignored sizes let the window shrink below the shown pixmap; otherwise the scaled pixmap
    // would hold the label, and so the window, at its current size.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(Image1, 1);
    BitBtn1 = add_ok_panel(this, layout);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    resize(272, 214);
}

bool TSingleImage::load(const QString &path)
{
    picture_ = QPixmap::fromImage(readfile::read_image(path));
    fit();
    return !picture_.isNull();
}

void TSingleImage::BitBtn1Click()
{
    accept();
}

void TSingleImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fit();
}

void TSingleImage::fit()
{
    show_scaled(Image1, picture_);
}
