// SPDX-License-Identifier: GPL-3.0-or-later
// TLabel: a caption on the window's own background, sized to fit its text.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent);

    // Places the label at left, top; the size follows the caption.
    void SetPosition(int left, int top);
    // Places the label at its design size. A caption wider than that in the installed
    // font is drawn condensed to fit, so that neighbouring labels never overlap.
    void SetBounds(int left, int top, int width, int height);
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    void SetFontColor(const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitCaption();
    void FitToDesignWidth();
    bool FitPending_ = false;
    bool SizePending_ = false;
    int DesignWidth_ = 0;
};
