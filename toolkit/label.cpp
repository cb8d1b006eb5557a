// SPDX-License-Identifier: GPL-3.0-or-later
// Labels: transparent, so they show the window's colour, and sized to their caption.
#include "label.h"

#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetPosition(int left, int top) {
    SizePending_ = false;
    adjustSize();
    move(left, top);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    DesignWidth_ = width;
    SizePending_ = false;
    setGeometry(left, top, width, height);
    FitCaption();
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (DesignWidth_ > 0) {
        FitCaption();
        return;
    }
    // Sized when first shown: a label placed at its design size after its caption is
    // set would have had its caption laid out for nothing.
    if (!isVisible()) {
        SizePending_ = true;
        return;
    }
    const QPoint at = pos();
    adjustSize();
    move(at);
}

// A label of a hidden window is fitted when it is first shown: each stretch tried costs a
// font of its own, and loading those for the report windows slowed the program's start.
void TLabel::showEvent(QShowEvent* event) {
    if (SizePending_) {
        SizePending_ = false;
        const QPoint at = pos();
        adjustSize();
        move(at);
    }
    if (FitPending_) {
        FitPending_ = false;
        FitToDesignWidth();
    }
    QLabel::showEvent(event);
}

void TLabel::FitCaption() {
    if (!isVisible()) {
        FitPending_ = true;
        return;
    }
    FitToDesignWidth();
}

void TLabel::FitToDesignWidth() {
    // Unstretched means no stretch set rather than 100, which would be a font of its own.
    const auto stretched = [this](int stretch) {
        QFont font = this->font();
        font.setStretch(stretch == 100 ? int(QFont::AnyStretch) : stretch);
        return font;
    };
    QFont condensed = stretched(100);
    const int natural = QFontMetrics(condensed).horizontalAdvance(text());
    if (natural > DesignWidth_) {
        // The widest even step that fits, searched from the proportional estimate rather
        // than from 100 down, for the same reason.
        const auto fits = [&](int stretch) {
            return QFontMetrics(stretched(stretch)).horizontalAdvance(text()) <= DesignWidth_;
        };
        const int estimate = 100 * DesignWidth_ / natural;
        int stretch = std::clamp(estimate - estimate % 2, 50, 100);
        while (stretch > 50 && !fits(stretch)) {
            stretch -= 2;
        }
        while (stretch < 100 && fits(stretch + 2)) {
            stretch += 2;
        }
        condensed = stretched(stretch);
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
