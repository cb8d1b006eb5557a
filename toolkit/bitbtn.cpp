// Bitmap buttons: the picture pair is split into the normal and the greyed image, with
// the lower-left pixel's colour made transparent.
#include "bitbtn.h"

#include "application.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <utility>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, [this] { Application().Dispatch(OnClick); });
}

TBitBtn::TBitBtn(QWidget* parent, const QRect& bounds, const QString& caption, const QString& glyph,
                 std::function<void()> onClick)
    : TBitBtn(parent) {
    setGeometry(bounds);
    SetCaption(caption);
    SetGlyph(glyph);
    OnClick = std::move(onClick);
}

namespace {

// The picture with the colour of its lower-left pixel made transparent. An alpha
// channel rather than a QBitmap mask: setting masks cost more than the rest of start-up's
// picture work together.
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

} // namespace

void TBitBtn::SetGlyph(const QString& resourcePath) {
    const QImage both(resourcePath);
    if (both.isNull()) {
        return;
    }
    const int side = both.height();
    QIcon icon;
    const auto add = [&](int left, QIcon::Mode mode) {
        const QImage picture = Transparent(both.copy(left, 0, side, side));
        // Besides the picture itself, copies with every pixel doubled and tripled: on a
        // screen scaled by 2 or 3 the icon takes those, where Qt would otherwise smooth the
        // 16 by 16 picture into a blur.
        for (const int scale : {1, 2, 3}) {
            icon.addPixmap(
                QPixmap::fromImage(picture.scaled(side * scale, side * scale, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation)),
                mode);
        }
    };
    add(0, QIcon::Normal);
    if (both.width() >= 2 * side) {
        add(side, QIcon::Disabled);
    }
    setIcon(icon);
}
