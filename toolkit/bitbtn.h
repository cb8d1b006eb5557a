// SPDX-License-Identifier: GPL-3.0-or-later
// TBitBtn: a push button with a 16 by 16 picture left of its caption and a greyed
// picture for the disabled state. With the focus on it, Space, Enter and the keypad's
// Enter press it.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>

class TBitBtn : public QPushButton {
public:
    explicit TBitBtn(QWidget* parent);
    // A button as a window's design gives it: place, caption, picture and click handler.
    TBitBtn(QWidget* parent, const QRect& bounds, const QString& caption, const QString& glyph,
            std::function<void()> onClick);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    // A 32 by 16 picture: the normal image on the left, the greyed one on the right. The
    // colour of its lower-left pixel is drawn transparent.
    void SetGlyph(const QString& resourcePath);

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
