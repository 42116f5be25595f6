#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

// The picture dialog: one image, stretched to the window with its proportions kept at every size.
class TSingleImage : public QDialog
{
    Q_OBJECT
public:
    explicit TSingleImage(QWidget *parent = nullptr);

    // Loads the image file; false (and an empty picture) when it cannot be read as an image.
    bool load(const QString &path);
    const QPixmap &picture() const { return picture_; }

    void BitBtn1Click();

    QLabel *Image1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QPixmap picture_;
};

// Created once at start, after the main window; lives until the process ends.
inline TSingleImage *SingleImage = nullptr;

// Shows `picture` in `label` scaled to the label with its proportions kept (the label is not resized by it).
void show_scaled(QLabel *label, const QPixmap &picture);
