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
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    void SetFontColor(const QColor& color);
};
