// SPDX-License-Identifier: GPL-3.0-or-later
// The glyph of each character is looked up once; every text after that is a list of
// glyph numbers and positions.
#include "glyphtext.h"

#include <QPainter>

TGlyphText::TGlyphText(const QFont& font, qreal points) : Raw_(QRawFont::fromFont(font)) {
    // At 72 dots per inch a point is one pixel, so the point size serves as the pixel size.
    Raw_.setPixelSize(points);
}

// The reference points into the hash, where a later insert may move the entries, so callers finish
// with it before the next lookup.
const TGlyphText::TGlyph& TGlyphText::GlyphOf(QChar c) {
    auto found = Glyphs_.find(c);
    if (found == Glyphs_.end()) {
        const QList<quint32> indexes = Raw_.glyphIndexesForString(QString(c));
        const quint32 index = indexes.isEmpty() ? 0 : indexes.front();
        const QList<QPointF> advances = Raw_.advancesForGlyphIndexes({index});
        found = Glyphs_.insert(c, {index, advances.isEmpty() ? 0 : advances.front().x()});
    }
    return *found;
}

// Adds up the advances that Add steps by, without kerning, so a text takes exactly this width when
// placed.
qreal TGlyphText::Width(const QString& text) {
    qreal width = 0;
    for (QChar c : text) {
        width += GlyphOf(c).Advance;
    }
    return width;
}

void TGlyphText::Add(const QString& text, const QPointF& origin) {
    qreal x = origin.x();
    for (QChar c : text) {
        const TGlyph& glyph = GlyphOf(c);
        Indexes_.append(glyph.Index);
        Positions_.append(QPointF(x, origin.y()));
        x += glyph.Advance;
    }
}

void TGlyphText::Draw(QPainter& painter) {
    if (Indexes_.isEmpty()) {
        return;
    }
    QGlyphRun run;
    run.setRawFont(Raw_);
    run.setGlyphIndexes(Indexes_);
    run.setPositions(Positions_);
    // The positions are already in the painter's coordinates, so the run itself is not shifted.
    painter.drawGlyphRun(QPointF(0, 0), run);
    // Emptied so that the next Draw does not repeat these texts; the looked-up glyphs stay.
    Indexes_.clear();
    Positions_.clear();
}
