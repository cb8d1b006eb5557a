// Bitmap buttons: the picture pair is split into the normal and the greyed image, with
// the lower-left pixel's colour made transparent.
#include "bitbtn.h"

#include "application.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, [this] { Application().Dispatch(OnClick); });
}

namespace {

QPixmap TransparentPixmap(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return pixmap;
}

} // namespace

void TBitBtn::SetGlyph(const QString& resourcePath) {
    const QImage both(resourcePath);
    if (both.isNull()) {
        return;
    }
    const int side = both.height();
    QIcon icon;
    // Besides the picture itself, copies with every pixel doubled and tripled: on a
    // screen scaled by 2 or 3 the icon takes those, where Qt would otherwise smooth the
    // 16 by 16 picture into a blur.
    for (const int scale : {1, 2, 3}) {
        const auto image = [&](int left) {
            return both.copy(left, 0, side, side)
                .scaled(side * scale, side * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        };
        icon.addPixmap(TransparentPixmap(image(0)), QIcon::Normal);
        if (both.width() >= 2 * side) {
            icon.addPixmap(TransparentPixmap(image(side)), QIcon::Disabled);
        }
    }
    setIcon(icon);
}
