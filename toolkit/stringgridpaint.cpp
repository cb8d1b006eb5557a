// SPDX-License-Identifier: GPL-3.0-or-later
// How the string grid is drawn: texts 2 pixels in, clipped to their cell, a line after
// every cell, not greyed when disabled, the selected cells on the style's panel. On the
// screen a paint runs in passes (the backgrounds, the grid lines, the texts); on paper
// each cell is drawn whole. The cell texts are laid out once and kept.
#include "stringgrid.h"

#include "colors.h"
#include "formprint.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

const TStringGrid::TShape& TStringGrid::ShapeOf(int index) {
    const TShape*& known = CellShapes_[std::size_t(index)];
    if (known) {
        return *known;
    }
    if (Shapes_.size() > 1000) {
        ForgetShapes();
    }
    const QString& text = Texts_[std::size_t(index)];
    auto [shape, made] = Shapes_.try_emplace(text);
    if (made) {
        shape->second.Text.setText(text);
        shape->second.Text.setTextFormat(Qt::PlainText);
        shape->second.Text.prepare(QTransform(), font());
        if (text.size() == 1) {
            // The ink of one character is known without laying out the text again; a
            // pixel around it allows for the rounding of the baseline.
            const QFontMetrics metrics(font());
            shape->second.Ink = metrics.boundingRect(text.at(0))
                                    .translated(0, metrics.ascent())
                                    .adjusted(-1, -1, 1, 1);
        }
    }
    known = &shape->second;
    return *known;
}

void TStringGrid::ForgetShapes() {
    Shapes_.clear();
    std::fill(CellShapes_.begin(), CellShapes_.end(), nullptr);
}

// The columns (or rows) a paint covers and their edges: Edges[i] is where column First + i
// starts, Edges.back() where the line after column Last ends.
struct TStringGrid::TSpan {
    int First = 0;
    int Last = -1;
    std::vector<int> Edges;
};

// The columns whose cell or line lies between the pixels `from` and `to`.
TStringGrid::TSpan TStringGrid::SpanOf(const std::vector<int>& sizes, int from, int to) {
    TSpan span;
    for (int i = 0, edge = 0; i < int(sizes.size()) && edge <= to; ++i) {
        const int next = edge + sizes[std::size_t(i)] + 1;
        if (next > from) {
            if (span.Edges.empty()) {
                span.First = i;
                span.Edges.push_back(edge);
            }
            span.Last = i;
            span.Edges.push_back(next);
        }
        edge = next;
    }
    return span;
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect content = contentsRect();
    if (!content.contains(event->rect())) {
        drawFrame(&painter);
    }
    // On the page the cells clip their texts themselves, inside the frame as on the screen.
    if (!IsBeingPrinted(this)) {
        painter.setClipRect(content);
    }
    painter.translate(content.topLeft());
    painter.fillRect(QRect(QPoint(0, 0), content.size()), palette().brush(QPalette::Base));
    painter.setFont(font());
    // A cell's lines reach a device pixel up and left of its own area on a scaled screen
    // (see UpdateCell), so the cells right of and below the exposed area are drawn too:
    // what they put into it is then drawn as in a whole repaint.
    const QRect exposed = event->rect().translated(-content.topLeft()).adjusted(0, 0, 1, 1);
    const TSpan cols = SpanOf(ColWidths_, exposed.left(), exposed.right());
    const TSpan rows = SpanOf(RowHeights_, exposed.top(), exposed.bottom());
    if (cols.Edges.empty() || rows.Edges.empty()) {
        return;
    }
    if (IsBeingPrinted(this)) {
        PrintCells(painter, cols, rows);
        return;
    }
    // On the screen the backgrounds come first, then every grid line as one line per
    // column and row and colour, then the texts: no line crosses another cell's
    // background or text, nor a line of another colour, so the pixels are those of
    // drawing cell by cell, for a twentieth of the lines.
    PaintBackgrounds(painter, cols, rows);
    PaintLines(painter, cols, rows);
    PaintTexts(painter, cols, rows);
}

// The cell at `col`, `row` of the spans with the lines after it, in the content's
// coordinates.
QRect TStringGrid::OuterRect(const TSpan& cols, const TSpan& rows, int col, int row) {
    const int left = cols.Edges[std::size_t(col - cols.First)];
    const int top = rows.Edges[std::size_t(row - rows.First)];
    return QRect(QPoint(left, top), QPoint(cols.Edges[std::size_t(col - cols.First + 1)] - 1,
                                           rows.Edges[std::size_t(row - rows.First + 1)] - 1));
}

void TStringGrid::PaintBackgrounds(QPainter& painter, const TSpan& cols, const TSpan& rows) {
    for (int row = rows.First; row <= rows.Last; ++row) {
        for (int col = cols.First; col <= cols.Last; ++col) {
            PaintBackground(painter, col, row, OuterRect(cols, rows, col, row), false);
        }
    }
}

// A text whose ink lies inside its cell needs no clip: those are drawn first, without
// one; the others each clipped to their cell.
void TStringGrid::PaintTexts(QPainter& painter, const TSpan& cols, const TSpan& rows) {
    const QRect inside(QPoint(0, 0), contentsRect().size());
    QColor pen;
    for (const bool fitting : {true, false}) {
        painter.setClipping(!fitting);
        for (int row = rows.First; row <= rows.Last; ++row) {
            for (int col = cols.First; col <= cols.Last; ++col) {
                const int index = Index(col, row);
                if (Texts_[std::size_t(index)].isEmpty()) {
                    continue;
                }
                const QRect cell = OuterRect(cols, rows, col, row).adjusted(0, 0, -1, -1);
                const QPoint at = cell.topLeft() + QPoint(2, TextTop_);
                const TShape& shape = ShapeOf(index);
                const bool fits = !shape.Ink.isNull() && inside.contains(cell) &&
                                  cell.contains(shape.Ink.translated(at));
                if (fits != fitting) {
                    continue;
                }
                const QColor color = TextColor(col, row, false);
                if (color != pen) {
                    painter.setPen(color);
                    pen = color;
                }
                if (!fitting) {
                    painter.setClipRect(cell & inside);
                }
                painter.drawStaticText(at, shape.Text);
            }
        }
    }
}

void TStringGrid::PrintCells(QPainter& painter, const TSpan& cols, const TSpan& rows) {
    for (int row = rows.First; row <= rows.Last; ++row) {
        for (int col = cols.First; col <= cols.Last; ++col) {
            PrintCell(painter, col, row, OuterRect(cols, rows, col, row));
        }
    }
}

bool TStringGrid::ShownSelected(int col, int row, bool printing) const {
    return !printing && isEnabled() && IsSelected(col, row);
}

QColor TStringGrid::LineColor(int col, int row) const {
    if (col == 0 || row == 0) {
        return clBlack;
    }
    return Color_ == clSilver ? clGray : clSilver;
}

QColor TStringGrid::TextColor(int col, int row, bool printing) const {
    return ShownSelected(col, row, printing)
               ? palette().color(QPalette::Active, QPalette::HighlightedText)
               : FontColor_;
}

// The cell without its lines, in its colour; a selected one on the style's panel.
void TStringGrid::PaintBackground(QPainter& painter, int col, int row, const QRect& outer,
                                  bool printing) {
    const bool fixed = row == 0 || col == 0;
    const bool selected = ShownSelected(col, row, printing);
    if (selected) {
        // The style's selected-row panel under the whole cell, lines included: on a
        // scaled screen a line covers less than its logical pixel, and the panel shows
        // in what it leaves.
        QStyleOptionViewItem panel;
        panel.initFrom(this);
        panel.rect = outer;
        panel.state |= QStyle::State_Selected;
        panel.showDecorationSelected =
            style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
        if (window()->isActiveWindow()) {
            panel.state |= QStyle::State_Active;
        }
        painter.save();
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &panel, &painter, this);
        painter.restore();
    }
    const QColor color = selected ? palette().color(QPalette::Active, QPalette::Highlight)
                         : fixed  ? FixedColor_
                                  : Color_;
    // The grid's own background, filled first, already holds this colour.
    if (!printing && color == SolidBase()) {
        return;
    }
    painter.fillRect(outer.adjusted(0, 0, -1, -1), color);
}

// The grid's background colour, invalid when it is no plain colour.
QColor TStringGrid::SolidBase() const {
    const QBrush& base = palette().brush(QPalette::Base);
    return base.style() == Qt::SolidPattern ? base.color() : QColor();
}

// The lines of the cells in `cols` by `rows`: black around the fixed cells, grey or
// silver between the data cells. Each ends where the last cell's line ends.
void TStringGrid::PaintLines(QPainter& painter, const TSpan& cols, const TSpan& rows) {
    const int left = cols.Edges.front();
    const int right = cols.Edges.back() - 1;
    const int top = rows.Edges.front();
    const int bottom = rows.Edges.back() - 1;
    const bool fixedCol = cols.First == 0;
    const bool fixedRow = rows.First == 0;
    // Where the data cells of the span start.
    const int dataLeft = fixedCol ? cols.Edges[1] : left;
    const int dataTop = fixedRow ? rows.Edges[1] : top;
    std::vector<QLine> fixed;
    std::vector<QLine> data;
    for (int col = cols.First; col <= cols.Last; ++col) {
        const int x = cols.Edges[std::size_t(col - cols.First + 1)] - 1;
        if (col == 0) {
            fixed.emplace_back(x, top, x, bottom);
            continue;
        }
        if (fixedRow) {
            fixed.emplace_back(x, top, x, dataTop - 1);
        }
        if (dataTop <= bottom) {
            data.emplace_back(x, dataTop, x, bottom);
        }
    }
    for (int row = rows.First; row <= rows.Last; ++row) {
        const int y = rows.Edges[std::size_t(row - rows.First + 1)] - 1;
        if (row == 0) {
            fixed.emplace_back(left, y, right, y);
            continue;
        }
        if (fixedCol) {
            fixed.emplace_back(left, y, dataLeft - 1, y);
        }
        if (dataLeft <= right) {
            data.emplace_back(dataLeft, y, right, y);
        }
    }
    DrawLines(painter, fixed, LineColor(0, 0));
    DrawLines(painter, data, LineColor(1, 1));
}

// A line of a one-pixel pen covers, at every scale, the device pixels of the rectangle
// from half a pixel before its first point to half a pixel after its last: filled as that rectangle
// it costs a fill instead of a walk along the line. A line of no length is left to the pen.
void TStringGrid::DrawLines(QPainter& painter, const std::vector<QLine>& lines,
                            const QColor& color) {
    for (const QLine& line : lines) {
        if (line.p1() == line.p2()) {
            painter.setPen(color);
            painter.drawLine(line);
            continue;
        }
        const QRect ends = QRect(line.p1(), line.p2()).normalized();
        painter.fillRect(QRectF(ends.left() - 0.5, ends.top() - 0.5, ends.width(), ends.height()),
                         color);
    }
}

// On paper each cell is drawn whole, its lines and text after its background.
void TStringGrid::PrintCell(QPainter& painter, int col, int row, const QRect& outer) {
    PaintBackground(painter, col, row, outer, true);
    painter.setPen(LineColor(col, row));
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    const QString& text = Texts_[std::size_t(Index(col, row))];
    if (!text.isEmpty()) {
        const QRect cell = outer.adjusted(0, 0, -1, -1);
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        painter.setPen(TextColor(col, row, true));
        painter.drawStaticText(QPointF(cell.left() + 2, cell.top() + TextTop_),
                               ShapeOf(Index(col, row)).Text);
        painter.restore();
    }
}
