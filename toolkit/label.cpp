// Labels: transparent, so they show the window's colour, and sized to their caption.
#include "label.h"

#include <QPalette>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetPosition(int left, int top) {
    adjustSize();
    move(left, top);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    const QPoint at = pos();
    adjustSize();
    move(at);
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
    }
    setPalette(palette);
}
