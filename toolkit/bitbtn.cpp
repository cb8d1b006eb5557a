// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap buttons: the picture pair is split into the normal and the greyed image.
#include "bitbtn.h"

#include "application.h"
#include "pictures.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>

#include <utility>

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, [this] { Dispatch(OnClick); });
}

TBitBtn::TBitBtn(QWidget* parent, const QRect& bounds, const QString& caption, const QString& glyph,
                 std::function<void()> onClick)
    : TBitBtn(parent) {
    setGeometry(bounds);
    SetCaption(caption);
    SetGlyph(glyph);
    OnClick = std::move(onClick);
}

void TBitBtn::SetGlyph(const QString& resourcePath) {
    const QImage both = ReadPicture(resourcePath);
    if (both.isNull()) {
        return;
    }
    const int side = both.height();
    setIcon(PictureIcon(both.copy(0, 0, side, side),
                        both.width() >= 2 * side ? both.copy(side, 0, side, side) : QImage()));
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    // A push button outside a dialog takes only Space from Qt; Enter is the other key
    // users press on a focused button. A held key presses it once.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat() && isEnabled()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
