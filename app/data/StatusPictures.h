#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The pictures of the status list: the built-in ones (compiled in from data/icons) and the user's icon files.
// Every picture handed out is 16 by 16 with an alpha channel.

inline constexpr int status_picture_size = 16;

// Built-in status image 0 (in), 1 (out), 2 (calibration) or 3 (other); any other number gives the blank picture.
QPixmap builtin_status_image(int status);
// The built-in picture list: 4 is the "in" picture, 9 the "out" picture, 19 the blank (fully transparent) one;
// any other number gives the blank picture.
QPixmap builtin_picture(int index);
QPixmap blank_picture();

// Reads one icon file for the status list. A BMP file has fuchsia (255, 0, 255) as its transparent colour; an ICO
// file gives its 16 by 16 image when it holds one, else its first; other formats are read as they are. A file that
// cannot be read (missing, broken, not a picture) gives a null image.
QImage read_icon_file(const QString &path);
// The image stretched into 16 by 16 (an image of exactly that size is taken unchanged).
QPixmap fit_status_picture(const QImage &image);
