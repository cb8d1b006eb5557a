// Transparency and sharp scaled copies of the program's pictures.
#include "pictures.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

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

void AddPicture(QIcon& icon, const QImage& picture, int mode) {
    const QImage image = Transparent(picture);
    for (const int scale : {1, 2, 3}) {
        icon.addPixmap(
            QPixmap::fromImage(image.scaled(image.width() * scale, image.height() * scale,
                                            Qt::IgnoreAspectRatio, Qt::FastTransformation)),
            static_cast<QIcon::Mode>(mode));
    }
}
