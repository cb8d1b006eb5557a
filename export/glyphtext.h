// SPDX-License-Identifier: GPL-3.0-or-later
// Short texts of one font drawn as glyphs placed by hand, all in one run. Laying out each
// of the cross table's 1,500 cells as a line of text costs more than the rest of the PDF;
// the glyphs still carry their letters, so the text can be searched and copied.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

class QPainter;

class TGlyphText {
public:
    // The glyphs of `font`, as a painter on a device of 72 dots per inch holds it, at
    // `points`: the same face at another size, without a font engine set up for it.
    TGlyphText(const QFont& font, qreal points);

    qreal Width(const QString& text);
    qreal Ascent() const { return Raw_.ascent(); }
    qreal Descent() const { return Raw_.descent(); }
    // Adds `text` with the left end of its baseline at `origin`.
    void Add(const QString& text, const QPointF& origin);
    // Draws what was added and starts afresh.
    void Draw(QPainter& painter);

private:
    struct TGlyph {
        quint32 Index;
        qreal Advance;
    };
    const TGlyph& GlyphOf(QChar c);

    QRawFont Raw_;
    QHash<QChar, TGlyph> Glyphs_;
    QList<quint32> Indexes_;
    QList<QPointF> Positions_;
};
