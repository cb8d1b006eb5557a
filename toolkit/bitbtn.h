// TBitBtn: a push button with a 16 by 16 picture left of its caption and a greyed
// picture for the disabled state.
#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class TBitBtn : public QPushButton {
public:
    explicit TBitBtn(QWidget* parent);

    void SetBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }

    // A 32 by 16 picture: the normal image on the left, the greyed one on the right. The
    // colour of its lower-left pixel is drawn transparent.
    void SetGlyph(const QString& resourcePath);

    std::function<void()> OnClick;
};
