// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF module: draws the two pages with QPainter on a QPdfWriter, as text in fonts
// embedded by Qt, on Qt's offscreen platform so that no display is needed.
#include "pdfdocument.h"

#include "glyphtext.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>

namespace velkorexport {

namespace {

// Drawing in points: 72 device units to the inch.
constexpr int PointsPerInch = 72;
constexpr const char* FontFamily = "Liberation Sans";
const QColor HeadingShade(225, 225, 225);
const QColor OwnGroupShade(205, 205, 205);
const QColor FrameColour(150, 150, 150);
// Texts up to this length fit every cell they are put in: results, counts, headings.
constexpr int ShortText = 4;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// One face throughout, headings set apart by their shade: every face used costs the
// document an embedded copy of its font. And one size: every size of a font is a font
// engine of its own, whose set-up (fontconfig matching its rendering settings) costs
// some 2.2 M instructions: the pages' six sizes cost 16.1 M more than this one, which the
// painter scales to the others.
constexpr qreal BasePoints = 10;

QFont Font() {
    QFont font(FontFamily);
    font.setPointSizeF(BasePoints);
    // Hinting fits outlines to a screen's pixels; a PDF is drawn at any scale. The pages
    // come out the same (pdftoppm at 100 dpi, pixel for pixel) for 2.2 M instructions less.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The painter's font as if it were set at `points`.
struct TSized {
    qreal Scale;
    QFontMetricsF Metrics;
    TSized(const QPainter& painter, qreal points)
        : Scale(points / BasePoints), Metrics(painter.font()) {}
    qreal Height() const { return Metrics.height() * Scale; }
    QString Elided(const QString& text, qreal width) const {
        return Metrics.elidedText(text, Qt::ElideRight, width / Scale);
    }
    qreal TextHeight(qreal width, int flags, const QString& text) const {
        return Metrics.boundingRect(QRectF(0, 0, width / Scale, 1e4), flags, text).height() * Scale;
    }
};

// `text` in `box` at `points`: the painter's font scaled about the box's corner.
void DrawSized(QPainter& painter, qreal points, const QRectF& box, int flags, const QString& text) {
    if (points == BasePoints) {
        painter.drawText(box, flags, text);
        return;
    }
    const qreal scale = points / BasePoints;
    const QTransform before = painter.transform();
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    painter.drawText(QRectF(QPointF(0, 0), box.size() / scale), flags, text);
    painter.setTransform(before);
}

void Frame(QPainter& painter, const QRectF& box, const QColor& shade = Qt::transparent) {
    if (shade != Qt::transparent) {
        painter.fillRect(box, shade);
    }
    painter.setPen(QPen(FrameColour, 0.5));
    painter.drawRect(box);
}

// A cell's text, aligned in the box and cut to it. Short texts go into `glyphs`, which
// the page draws at once; longer ones (names) are laid out at `points`.
void Write(QPainter& painter, qreal points, TGlyphText& glyphs, const QRectF& box,
           const QString& text, Qt::Alignment align) {
    if (text.isEmpty()) {
        return;
    }
    const qreal pad = std::min<qreal>(3, box.width() / 8);
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    if (text.size() <= ShortText) {
        const qreal width = glyphs.Width(text);
        const qreal x = align & Qt::AlignRight     ? inner.right() - width
                        : align & Qt::AlignHCenter ? inner.center().x() - width / 2
                                                   : inner.left();
        glyphs.Add(text, QPointF(x, inner.center().y() + (glyphs.Ascent() - glyphs.Descent()) / 2));
        return;
    }
    painter.setPen(Qt::black);
    DrawSized(painter, points, inner, static_cast<int>(align | Qt::AlignVCenter),
              TSized(painter, points).Elided(text, inner.width()));
}

// A name, always laid out as a line of text, so that short names get the same size as
// long ones.
void NameText(QPainter& painter, qreal points, const QRectF& box, const QString& text) {
    const qreal pad = std::min<qreal>(3, box.width() / 8);
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    painter.setPen(Qt::black);
    DrawSized(painter, points, inner, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
              TSized(painter, points).Elided(text, inner.width()));
}

// A cell of the cross table. A code too wide for its cell (any code of four digits or more)
// is set smaller until it fits, never cut or left out. `glyphs` are at `points`.
void CellText(QPainter& painter, qreal points, TGlyphText& glyphs, const QRectF& box,
              const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const qreal pad = std::min<qreal>(3, box.width() / 8);
    const qreal room = box.width() - 2 * pad;
    const qreal width = glyphs.Width(text);
    if (width <= room) {
        Write(painter, points, glyphs, box, text, Qt::AlignHCenter);
        return;
    }
    painter.setPen(Qt::black);
    DrawSized(painter, std::max<qreal>(1, points * room / width), box,
              static_cast<int>(Qt::AlignCenter), text);
}

QString OpponentHeading(const TShownPlayer& opponent) {
    return QString::number(opponent.Number) + " " + Text(opponent.Name);
}

constexpr int WrapFlags =
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere;

// The height an opponent's heading needs in its group, wrapped over as many lines as it
// takes rather than cut.
qreal WrappedHeight(const QPainter& painter, qreal points, qreal width, const QString& text) {
    const qreal pad = std::min<qreal>(3, width / 8);
    return TSized(painter, points).TextHeight(width - 2 * pad, WrapFlags, text) + 2;
}

void WrappedText(QPainter& painter, qreal points, const QRectF& box, const QString& text) {
    const qreal pad = std::min<qreal>(3, box.width() / 8);
    painter.setPen(Qt::black);
    DrawSized(painter, points, box.adjusted(pad, 0, -pad, 0), WrapFlags, text);
}

qreal TitleLine(QPainter& painter, qreal left, qreal top, qreal width, const QString& title,
                qreal size) {
    painter.setPen(Qt::black);
    const qreal height = TSized(painter, size).Height();
    DrawSized(painter, size, QRectF(left, top, width, height),
              static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), title);
    return top + height * 1.5;
}

// A line of plain text; returns the top of the next one.
qreal PlainLine(QPainter& painter, qreal left, qreal top, qreal width, const QString& text,
                qreal size) {
    painter.setPen(Qt::black);
    const qreal height = TSized(painter, size).Height();
    DrawSized(painter, size, QRectF(left, top, width, height),
              static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), text);
    return top + height * 1.2;
}

// What the abbreviations and codes mean, as on the page.
void LegendBlock(QPainter& painter, const QRectF& page, qreal top) {
    qreal y = TitleLine(painter, page.left(), top, page.width(), "Legenda", 12);
    constexpr qreal points = 8;
    const TSized sized(painter, points);
    const qreal termWidth = 80;
    for (const TLegendEntry& entry : Legend) {
        const qreal meaningWidth = page.width() - termWidth;
        const qreal height =
            sized.TextHeight(meaningWidth, Qt::AlignLeft | Qt::TextWordWrap, Text(entry.Meaning));
        DrawSized(painter, points, QRectF(page.left(), y, termWidth, height), Qt::AlignLeft,
                  Text(entry.Term));
        DrawSized(painter, points, QRectF(page.left() + termWidth, y, meaningWidth, height),
                  Qt::AlignLeft | Qt::TextWordWrap, Text(entry.Meaning));
        y += height + 2;
    }
}

void RankingPage(QPainter& painter, const QRectF& page, const TShownLeague& league) {
    qreal y = TitleLine(painter, page.left(), page.top(), page.width(), Text(league.Title), 18);
    y = PlainLine(painter, page.left(), y, page.width(), Text(league.Updated.Text), 10);
    y = PlainLine(painter, page.left(), y, page.width(), Text(PlayedText(league)), 10);
    y = TitleLine(painter, page.left(), y + 6, page.width(), "Ranglijst", 12);
    // Nr, Naam, eight figures and the average, as the ranking window's columns.
    const qreal widths[] = {26, 0, 36, 36, 40, 36, 36, 36, 36, 64};
    qreal fixed = 0;
    for (qreal w : widths) {
        fixed += w;
    }
    const qreal nameWidth = std::min<qreal>(220, page.width() - fixed);
    const qreal rowHeight = 17;
    constexpr qreal points = 10;
    TGlyphText glyphs(painter.font(), points);
    auto row = [&](const std::vector<QString>& texts, bool heading) {
        qreal x = page.left();
        for (std::size_t c = 0; c < texts.size(); ++c) {
            const QRectF box(x, y, c == 1 ? nameWidth : widths[c], rowHeight);
            Frame(painter, box, heading ? HeadingShade : QColor(Qt::transparent));
            if (c == 1 && !heading) {
                NameText(painter, points, box, texts[c]);
            } else {
                Write(painter, points, glyphs, box, texts[c],
                      c == 1 ? Qt::AlignLeft : Qt::AlignRight);
            }
            x += box.width();
        }
        y += rowHeight;
    };
    row({std::begin(RankingHeadings), std::end(RankingHeadings)}, true);
    for (const TRankingRow& r : league.Ranking) {
        std::vector<QString> texts{QString::number(r.Place), Text(r.Name)};
        for (const std::string* figure : Figures(r)) {
            texts.push_back(Text(*figure));
        }
        row(texts, false);
    }
    painter.setPen(Qt::black);
    glyphs.Draw(painter);
    if (league.Ranking.empty()) {
        painter.setPen(Qt::black);
        DrawSized(painter, points, QRectF(page.left(), y + 6, fixed + nameWidth, rowHeight),
                  static_cast<int>(Qt::AlignLeft), "Nog geen uitslagen.");
        y += rowHeight;
    }
    LegendBlock(painter, page, y + 18);
}

// The cross table's sizes on the page, fitted to the number of players.
struct TCrossLayout {
    int Count;
    qreal Top, RowHeight;
    qreal HeadHeight; // the opponents' headings, as many lines as the longest needs
    qreal Left, NrWidth, NameWidth, CellWidth, PointsWidth;
    qreal CellsLeft() const { return Left + NrWidth + NameWidth; }
    qreal GroupWidth() const { return CellWidth * qordeclar::GamesPerPair; }
    qreal PointsLeft() const { return CellsLeft() + Count * GroupWidth(); }
    qreal Right() const { return PointsLeft() + PointsWidth; }
    // Row 0 holds the opponents, row 1 "w" and "z", rows 2 on the players.
    qreal RowTop(int row) const {
        return row == 0 ? Top : Top + HeadHeight + (row - 1) * RowHeight;
    }
    qreal Bottom() const { return RowTop(Count + 2); }
};

// The lines of the table: thin between cells, heavy between the groups of six games.
void CrossTableLines(QPainter& painter, const TCrossLayout& l) {
    painter.setPen(QPen(FrameColour, 0.5));
    painter.drawLine(QPointF(l.Left, l.Top), QPointF(l.Right(), l.Top));
    painter.drawLine(QPointF(l.CellsLeft(), l.RowTop(1)), QPointF(l.PointsLeft(), l.RowTop(1)));
    for (int r = 2; r <= l.Count + 2; ++r) {
        const qreal y = l.RowTop(r);
        painter.drawLine(QPointF(l.Left, y), QPointF(l.Right(), y));
    }
    for (qreal x : {l.Left, l.Left + l.NrWidth, l.Right()}) {
        painter.drawLine(QPointF(x, l.Top), QPointF(x, l.Bottom()));
    }
    for (int c = 1; c < l.Count * qordeclar::GamesPerPair; ++c) {
        if (c % qordeclar::GamesPerPair != 0) {
            const qreal x = l.CellsLeft() + c * l.CellWidth;
            painter.drawLine(QPointF(x, l.RowTop(1)), QPointF(x, l.Bottom()));
        }
    }
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i <= l.Count; ++i) {
        const qreal x = l.CellsLeft() + i * l.GroupWidth();
        painter.drawLine(QPointF(x, l.Top), QPointF(x, l.Bottom()));
    }
}

void CrossTablePage(QPainter& painter, const QRectF& page, const TShownLeague& league) {
    const qreal top = TitleLine(painter, page.left(), page.top(), page.width(),
                                Text(league.Title) + " \u2013 Kruistabel", 12);
    const int count = static_cast<int>(league.Players.size());
    if (count == 0) {
        DrawSized(painter, 10, QRectF(page.left(), top, page.width(), 20),
                  static_cast<int>(Qt::AlignLeft), "Nog geen spelers.");
        return;
    }
    TCrossLayout l{count, top, 0, 0, page.left(), 18, std::min<qreal>(110, page.width() / 6),
                   0,     26};
    l.CellWidth = std::min<qreal>(14, (page.width() - l.NrWidth - l.NameWidth - l.PointsWidth) /
                                          (count * qordeclar::GamesPerPair));
    const qreal cellSize = std::clamp<qreal>(l.CellWidth * 0.8, 5.5, 9);
    l.HeadHeight = 0;
    for (const TShownPlayer& opponent : league.Players) {
        l.HeadHeight = std::max(l.HeadHeight, WrappedHeight(painter, cellSize, l.GroupWidth(),
                                                            OpponentHeading(opponent)));
    }
    l.RowHeight = std::min<qreal>(16, (page.bottom() - top - l.HeadHeight) / (count + 1));
    l.HeadHeight = std::max(l.HeadHeight, l.RowHeight);
    const qreal nameSize = std::max<qreal>(cellSize, 7);
    TGlyphText glyphs(painter.font(), cellSize);

    painter.fillRect(QRectF(l.Left, l.Top, l.Right() - l.Left, l.RowTop(2) - l.Top), HeadingShade);
    for (int r = 0; r < count; ++r) {
        painter.fillRect(QRectF(l.CellsLeft() + r * l.GroupWidth(), l.RowTop(r + 2), l.GroupWidth(),
                                l.RowHeight),
                         OwnGroupShade);
    }
    CrossTableLines(painter, l);

    const qreal twoRows = l.RowTop(2) - l.Top;
    Write(painter, nameSize, glyphs, QRectF(l.Left, l.Top, l.NrWidth, twoRows), RankingHeadings[0],
          Qt::AlignRight);
    Write(painter, nameSize, glyphs, QRectF(l.Left + l.NrWidth, l.Top, l.NameWidth, twoRows),
          RankingHeadings[1], Qt::AlignLeft);
    Write(painter, nameSize, glyphs, QRectF(l.PointsLeft(), l.Top, l.PointsWidth, twoRows),
          RankingHeadings[8], Qt::AlignRight);
    for (int i = 0; i < count; ++i) {
        const TShownPlayer& opponent = league.Players[static_cast<std::size_t>(i)];
        const qreal x = l.CellsLeft() + i * l.GroupWidth();
        WrappedText(painter, cellSize, QRectF(x, l.Top, l.GroupWidth(), l.HeadHeight),
                    OpponentHeading(opponent));
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            Write(painter, cellSize, glyphs,
                  QRectF(x + (g - 1) * l.CellWidth, l.RowTop(1), l.CellWidth, l.RowHeight),
                  GameHeading(g), Qt::AlignHCenter);
        }
    }
    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        const qreal y = l.RowTop(r + 2);
        Write(painter, nameSize, glyphs, QRectF(l.Left, y, l.NrWidth, l.RowHeight),
              QString::number(player.Number), Qt::AlignRight);
        NameText(painter, nameSize, QRectF(l.Left + l.NrWidth, y, l.NameWidth, l.RowHeight),
                 Text(player.Name));
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                const QRectF box(l.CellsLeft() + i * l.GroupWidth() + (g - 1) * l.CellWidth, y,
                                 l.CellWidth, l.RowHeight);
                CellText(painter, cellSize, glyphs, box, Text(MatrixCell(league, r, i, g)));
            }
        }
        Write(painter, nameSize, glyphs, QRectF(l.PointsLeft(), y, l.PointsWidth, l.RowHeight),
              Text(player.Points), Qt::AlignRight);
    }
    painter.setPen(Qt::black);
    glyphs.Draw(painter);
}

QRectF ContentArea(const QPdfWriter& writer) {
    return writer.pageLayout().paintRectPoints().toRectF().translated(
        -writer.pageLayout().paintRectPoints().topLeft());
}

bool WritePdf(const TShownLeague& league, TPaper paper, QByteArray& bytes, std::string& error) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(PointsPerInch);
    writer.setTitle(Text(league.Title));
    writer.setCreator("velkor-export");
    const QPageSize size(paper == TPaper::Letter ? QPageSize::Letter : QPageSize::A4);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = "de PDF-schrijver startte niet";
        return false;
    }
    painter.setFont(Font());
    RankingPage(painter, ContentArea(writer), league);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    writer.newPage();
    CrossTablePage(painter, ContentArea(writer), league);
    painter.end();
    return true;
}

} // namespace

} // namespace velkorexport

namespace {

// Qt's remarks about its own set-up (a missing runtime folder, say) are no concern of
// someone publishing a league; only its serious errors are passed on.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "velkor-export: %s\n", message.toLocal8Bit().constData());
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool
velkor_export_pdf(const velkorexport::TShownLeague& league, velkorexport::TPaper paper,
                  std::string& pdf, std::string& error) {
    // The program sets its own platform: a PDF needs fonts, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QtMessageHandler previous = qInstallMessageHandler(QtMessages);
    int argc = 1;
    char name[] = "velkor-export";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QByteArray bytes;
    const bool written = velkorexport::WritePdf(league, paper, bytes, error);
    qInstallMessageHandler(previous);
    if (!written) {
        return false;
    }
    pdf.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}
