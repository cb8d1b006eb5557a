// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmap buttons: the picture pair is split into the normal and the greyed image.
#include "bitbtn.h"

#include "application.h"
#include "pictures.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QPalette>
#include <QStyleOptionButton>
#include <QStylePainter>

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

namespace {

// One palette object for each set of colours the buttons are drawn in. A style may keep
// what it drew by the palette's key, and every widget resolves a palette object of its
// own: the same bevel in the same colours was drawn afresh for each button.
QPalette SharedPalette(const QPalette& palette) {
    static QList<QPalette> shared;
    for (const QPalette& known : std::as_const(shared)) {
        if (known == palette) {
            return known;
        }
    }
    if (shared.size() >= 8) {
        shared.removeFirst();
    }
    shared.append(palette);
    return palette;
}

} // namespace

// As QPushButton draws itself, in a palette of the same colours shared with the others.
void TBitBtn::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = SharedPalette(option.palette);
    painter.drawControl(QStyle::CE_PushButton, option);
}
