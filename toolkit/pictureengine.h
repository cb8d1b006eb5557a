// SPDX-License-Identifier: GPL-3.0-or-later
// TPictureEngine: the icon of one of the program's small pictures (a normal and, for a
// button, a greyed image). Each image is made transparent when it is first drawn, and the
// copies for a scaled screen, every pixel doubled or tripled, when a screen of that scale
// first asks for them, not at start-up: most of the pictures are those of hidden windows
// and greyed buttons. Sizes between those steps are smoothed down from the next larger
// copy, as an icon holding the three copies would give them.
#pragma once

#include <QIconEngine>
#include <QImage>
#include <QPixmap>

#include <map>
#include <utility>

class TPictureEngine : public QIconEngine {
public:
    TPictureEngine(QImage normal, QImage disabled);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override { return Normal_.isNull(); }

private:
    // The copy (1, 2 or 3 times the picture) that serves a request for `size`.
    int ScaleFor(const QSize& size) const;
    QPixmap Copy(int scale, QIcon::Mode mode);
    // `picture` transparent, made so once.
    static const QImage& Ready(QImage& picture, bool& made);

    QImage Normal_;
    QImage Disabled_;
    bool NormalReady_ = false;
    bool DisabledReady_ = false;
    std::map<std::pair<int, int>, QPixmap> Copies_; // (scale, mode) to pixmap
};
