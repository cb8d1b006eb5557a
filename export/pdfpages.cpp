// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF module: draws the two pages with QPainter on a QPdfWriter, as text in fonts
// embedded by Qt, on Qt's offscreen platform so that no display is needed.
#include "pdfdocument.h"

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
const QColor HeadingShade(235, 235, 235);
const QColor OwnGroupShade(215, 215, 215);
const QColor FrameColour(150, 150, 150);

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QFont Font(qreal points, bool bold = false) {
    QFont font(FontFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// One cell: a frame, an optional shade, and its text aligned and cut to the cell.
void Cell(QPainter& painter, const QRectF& box, const QString& text, Qt::Alignment align,
          const QColor& shade = Qt::transparent) {
    if (shade != Qt::transparent) {
        painter.fillRect(box, shade);
    }
    painter.setPen(QPen(FrameColour, 0.5));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    const qreal pad = std::min<qreal>(3, box.width() / 8);
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    const QString shown =
        QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, inner.width());
    painter.drawText(inner, static_cast<int>(align | Qt::AlignVCenter), shown);
}

qreal TitleLine(QPainter& painter, const QRectF& page, const QString& title, qreal size) {
    painter.setFont(Font(size, true));
    const qreal height = QFontMetricsF(painter.font()).height();
    painter.drawText(QRectF(page.left(), page.top(), page.width(), height),
                     static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), title);
    return page.top() + height * 1.6;
}

void RankingPage(QPainter& painter, const QRectF& page, const TShownLeague& league) {
    qreal y = TitleLine(painter, page, Text(league.Title), 18);
    y = TitleLine(painter, QRectF(page.left(), y, page.width(), 0), "Ranglijst", 12);
    // Nr, Naam, eight figures and the average, as the ranking window's columns.
    const qreal widths[] = {26, 0, 36, 36, 40, 36, 36, 36, 36, 64};
    qreal fixed = 0;
    for (qreal w : widths) {
        fixed += w;
    }
    const qreal nameWidth = std::min<qreal>(220, page.width() - fixed);
    const qreal tableWidth = fixed + nameWidth;
    const qreal rowHeight = 17;
    auto row = [&](const std::vector<QString>& texts, bool heading) {
        painter.setFont(Font(10, heading));
        qreal x = page.left();
        for (std::size_t c = 0; c < texts.size(); ++c) {
            const qreal w = c == 1 ? nameWidth : widths[c];
            Cell(painter, QRectF(x, y, w, rowHeight), texts[c],
                 c == 1 ? Qt::AlignLeft : Qt::AlignRight,
                 heading ? HeadingShade : QColor(Qt::transparent));
            x += w;
        }
        y += rowHeight;
    };
    row({std::begin(ColumnHeadings), std::end(ColumnHeadings)}, true);
    for (const TRankingRow& r : league.Ranking) {
        std::vector<QString> texts{QString::number(r.Place), Text(r.Name)};
        for (const std::string* figure : Figures(r)) {
            texts.push_back(Text(*figure));
        }
        row(texts, false);
    }
    if (league.Ranking.empty()) {
        painter.setFont(Font(10));
        painter.drawText(QRectF(page.left(), y + 6, tableWidth, rowHeight),
                         static_cast<int>(Qt::AlignLeft), "Nog geen uitslagen.");
    }
}

void CrossTablePage(QPainter& painter, const QRectF& page, const TShownLeague& league) {
    qreal y = TitleLine(painter, page, Text(league.Title) + " \u2013 Kruistabel", 12);
    const int count = static_cast<int>(league.Players.size());
    if (count == 0) {
        painter.setFont(Font(10));
        painter.drawText(QRectF(page.left(), y, page.width(), 20), static_cast<int>(Qt::AlignLeft),
                         "Nog geen spelers.");
        return;
    }
    const qreal nrWidth = 18;
    const qreal pointsWidth = 26;
    const qreal nameWidth = std::min<qreal>(110, page.width() / 6);
    const qreal cellWidth = std::min<qreal>(14, (page.width() - nrWidth - nameWidth - pointsWidth) /
                                                    (count * qordeclar::GamesPerPair));
    const qreal rowHeight = std::min<qreal>(16, (page.bottom() - y) / (count + 2));
    const qreal groupWidth = cellWidth * qordeclar::GamesPerPair;
    const qreal fontSize = std::clamp<qreal>(cellWidth * 0.8, 5.5, 9);
    const qreal nameSize = std::max<qreal>(fontSize, 7);
    const qreal left = page.left();
    const qreal cellsLeft = left + nrWidth + nameWidth;
    const qreal pointsLeft = cellsLeft + count * groupWidth;

    painter.setFont(Font(fontSize, true));
    Cell(painter, QRectF(left, y, nrWidth, 2 * rowHeight), "Nr", Qt::AlignRight, HeadingShade);
    Cell(painter, QRectF(left + nrWidth, y, nameWidth, 2 * rowHeight), "Naam", Qt::AlignLeft,
         HeadingShade);
    for (int i = 0; i < count; ++i) {
        const TShownPlayer& opponent = league.Players[static_cast<std::size_t>(i)];
        const qreal x = cellsLeft + i * groupWidth;
        Cell(painter, QRectF(x, y, groupWidth, rowHeight),
             QString::number(opponent.Number) + " " + Text(opponent.Name), Qt::AlignLeft,
             HeadingShade);
        for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
            Cell(painter, QRectF(x + (g - 1) * cellWidth, y + rowHeight, cellWidth, rowHeight),
                 GameHeading(g), Qt::AlignHCenter, HeadingShade);
        }
    }
    Cell(painter, QRectF(pointsLeft, y, pointsWidth, 2 * rowHeight), "Ptn", Qt::AlignRight,
         HeadingShade);
    y += 2 * rowHeight;

    for (int r = 0; r < count; ++r) {
        const TShownPlayer& player = league.Players[static_cast<std::size_t>(r)];
        painter.setFont(Font(fontSize));
        Cell(painter, QRectF(left, y, nrWidth, rowHeight), QString::number(player.Number),
             Qt::AlignRight);
        painter.setFont(Font(nameSize));
        Cell(painter, QRectF(left + nrWidth, y, nameWidth, rowHeight), Text(player.Name),
             Qt::AlignLeft);
        painter.setFont(Font(fontSize));
        for (int i = 0; i < count; ++i) {
            for (int g = 1; g <= qordeclar::GamesPerPair; ++g) {
                const QRectF box(cellsLeft + i * groupWidth + (g - 1) * cellWidth, y, cellWidth,
                                 rowHeight);
                Cell(painter, box, Text(MatrixCell(league, r, i, g)), Qt::AlignHCenter,
                     i == r ? OwnGroupShade : Qt::transparent);
            }
        }
        painter.setFont(Font(fontSize, true));
        Cell(painter, QRectF(pointsLeft, y, pointsWidth, rowHeight), Text(player.Points),
             Qt::AlignRight);
        y += rowHeight;
    }
    // The groups stand apart by a heavier line, as each opponent's six games belong together.
    painter.setPen(QPen(Qt::black, 1));
    const qreal top = y - (count + 2) * rowHeight;
    for (int i = 0; i <= count; ++i) {
        const qreal x = cellsLeft + i * groupWidth;
        painter.drawLine(QPointF(x, top), QPointF(x, y));
    }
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
        error = "the PDF writer did not start";
        return false;
    }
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
