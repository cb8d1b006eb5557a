// SPDX-License-Identifier: GPL-3.0-or-later
// The program's 16-colour pictures made ready for the screen: read as the BMPs they are,
// the colour of a picture's lower-left pixel drawn transparent, and scaled screens given
// sharp pixel copies.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// A BMP picture from `path`; null when it cannot be read. Read as BMP without probing
// the other image formats, which would load their plugins and libraries, and read once:
// the paths are the program's own resources, which do not change while it runs.
QImage ReadPicture(const QString& path);

// `picture` with every pixel of its lower-left pixel's colour made transparent.
QImage Transparent(const QImage& picture);

// The icon of `normal` and, when given, of its greyed `disabled` image, both made
// transparent. On a screen scaled by 2 or 3 it gives copies with every pixel doubled or
// tripled, made when first asked for, where Qt would smooth the small picture into a blur.
QIcon PictureIcon(const QImage& normal, const QImage& disabled = QImage());
