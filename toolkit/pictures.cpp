// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, transparency and the icons of the program's pictures.
#include "pictures.h"

#include "pictureengine.h"

#include <QHash>
#include <QImageReader>

// The pictures are the program's own resources, and several buttons show the same one:
// each is read once.
QImage ReadPicture(const QString& path) {
    static QHash<QString, QImage> read;
    const auto known = read.constFind(path);
    if (known != read.constEnd()) {
        return *known;
    }
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    read.insert(path, picture);
    return picture;
}

// An alpha channel rather than a QBitmap mask: setting masks cost more than the rest of
// start-up's picture work together.
QImage Transparent(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == transparent) {
                line[x] = 0;
            }
        }
    }
    return image;
}

QIcon PictureIcon(const QImage& normal, const QImage& disabled) {
    if (normal.isNull()) {
        return {};
    }
    return QIcon(new TPictureEngine(normal, disabled));
}
