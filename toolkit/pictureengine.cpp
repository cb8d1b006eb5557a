// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures' icon engine: sharp pixel copies made on demand and kept.
#include "pictureengine.h"

#include "pictures.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Serves icon requests at any size from one small picture and an optional greyed one. Painting
// turns its rectangle into device pixels and asks for a pixmap; that request picks a whole-number
// scale, takes the copy for that scale and mode from a cache or builds it, and shrinks it if it is
// still too large. Images are made transparent before they are enlarged, and the cache lives as
// long as the engine.
constexpr int LargestScale = 3;

// Every pixel of `image` made a `scale` by `scale` block.
QImage Multiplied(const QImage& image, int scale) {
    // Reads and writes pixels as QRgb, so `image` must have 32 bits per pixel; Ready() ensures
    // that by way of Transparent(). At scale 3, target columns 0 to 2 read source column 0 and
    // columns 3 to 5 read column 1.
    if (scale == 1) {
        return image;
    }
    QImage large(image.width() * scale, image.height() * scale, image.format());
    for (int y = 0; y < large.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y / scale));
        auto* to = reinterpret_cast<QRgb*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            to[x] = from[x / scale];
        }
    }
    return large;
}

} // namespace

TPictureEngine::TPictureEngine(QImage normal, QImage disabled)
    : Normal_(std::move(normal)), Disabled_(std::move(disabled)) {}

const QImage& TPictureEngine::Ready(QImage& picture, bool& made) {
    if (!made) {
        picture = Transparent(picture);
        made = true;
    }
    return picture;
}

// Both sides must fit: for a 16x16 picture, 20x20 gives 2, 20x40 gives 3, and 100x100 also gives
// 3.
int TPictureEngine::ScaleFor(const QSize& size) const {
    // The smallest copy at least as large as asked for, else the largest.
    for (int scale = 1; scale < LargestScale; ++scale) {
        if (Normal_.width() * scale >= size.width() && Normal_.height() * scale >= size.height()) {
            return scale;
        }
    }
    return LargestScale;
}

QSize TPictureEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    if (Normal_.isNull()) {
        return {};
    }
    QSize actual = Normal_.size() * ScaleFor(size);
    // Only ever shrinks: with a 16x16 picture, a request for 20x20 cuts 32x32 down to 20x20, while
    // 100x100 stays at 48x48.
    if (actual.width() > size.width() || actual.height() > size.height()) {
        actual.scale(size, Qt::KeepAspectRatio);
    }
    return actual;
}

QList<QSize> TPictureEngine::availableSizes(QIcon::Mode mode, QIcon::State) {
    QList<QSize> sizes;
    if (Normal_.isNull() || (mode == QIcon::Disabled && Disabled_.isNull())) {
        return sizes;
    }
    for (int scale = 1; scale <= LargestScale; ++scale) {
        sizes << Normal_.size() * scale;
    }
    return sizes;
}

// Expects a non-null Normal_, which pixmap() checks first. The mode is part of the key because the
// same scale can look different in each mode.
QPixmap TPictureEngine::Copy(int scale, QIcon::Mode mode) {
    const auto key = std::make_pair(scale, int(mode));
    auto known = Copies_.find(key);
    if (known != Copies_.end()) {
        return known->second;
    }
    QPixmap copy;
    if (mode == QIcon::Disabled && !Disabled_.isNull()) {
        copy = QPixmap::fromImage(Multiplied(Ready(Disabled_, DisabledReady_), scale));
    } else {
        copy = QPixmap::fromImage(Multiplied(Ready(Normal_, NormalReady_), scale));
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            // No picture of its own for this mode: the style makes one, as for any icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            copy = QApplication::style()->generatedIconPixmap(mode, copy, &option);
        }
    }
    Copies_.emplace(key, copy);
    return copy;
}

QPixmap TPictureEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    if (Normal_.isNull() || size.isEmpty()) {
        return {};
    }
    QPixmap copy = Copy(ScaleFor(size), mode);
    const QSize actual = actualSize(size, mode, state);
    // An exact multiple skips the smoothing and stays sharp. The smoothed result is not cached,
    // only the copy it came from.
    if (copy.size() != actual) {
        copy = copy.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return copy;
}

void TPictureEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    // On a screen with ratio 2, a 16x16 rectangle asks for 32x32 pixels and gets the doubled copy,
    // drawn pixel for pixel.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

QIconEngine* TPictureEngine::clone() const {
    // The images, their ready flags and the cached copies go along together, so the clone repeats
    // no finished work. The caller owns it.
    return new TPictureEngine(*this);
}

QString TPictureEngine::key() const {
    return QStringLiteral("TPictureEngine");
}
