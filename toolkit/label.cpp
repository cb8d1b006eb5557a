// Labels: transparent, so they show the window's colour, and sized to their caption.
#include "label.h"

#include <QFontMetrics>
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

void TLabel::SetBounds(int left, int top, int width, int height) {
    DesignWidth_ = width;
    setGeometry(left, top, width, height);
    FitCaption();
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (DesignWidth_ > 0) {
        FitCaption();
        return;
    }
    const QPoint at = pos();
    adjustSize();
    move(at);
}

void TLabel::FitCaption() {
    QFont condensed = font();
    for (int stretch = 100; stretch >= 50; stretch -= 2) {
        condensed.setStretch(stretch);
        if (QFontMetrics(condensed).horizontalAdvance(text()) <= DesignWidth_) {
            break;
        }
    }
    setFont(condensed);
}

void TLabel::SetFontColor(const QColor& color) {
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
    }
    setPalette(palette);
}
