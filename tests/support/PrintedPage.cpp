// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the poppler tools on a spooled document and parses what they print.
#include "PrintedPage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace printtest {

namespace {

// Sets `output` only on success and `error` only on failure, so callers can return their empty
// values at once.
bool RunTool(const QString& tool, const QStringList& arguments, QString* output, QString* error) {
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished is also false when the tool could not be started, so no separate check is
    // needed. A crashed tool has finished too, hence the look at the exit status besides the exit
    // code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QString("%1 %2 failed: %3 %4")
                     .arg(tool, arguments.join(' '), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

} // namespace

// A tool that runs but prints no such line leaves 0 pages or an empty size, without an error.
PdfSummary ReadSummary(const QString& pdf, QString* error) {
    QString text;
    PdfSummary summary;
    if (!RunTool("pdfinfo", {pdf}, &text, error)) {
        return summary;
    }
    // The multiline option lets ^ match at the start of every line and not just at the start of
    // the text.
    const auto pages =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(text);
    const auto size =
        QRegularExpression("^Page size:\\s+(.+)$", QRegularExpression::MultilineOption).match(text);
    summary.Pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    summary.PageSize = size.hasMatch() ? size.captured(1).trimmed() : QString();
    return summary;
}

QList<PdfPicture> ReadPictures(const QString& pdf, QString* error) {
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QString text;
    QList<PdfPicture> pictures;
    if (!RunTool("pdfimages", {"-list", pdf}, &text, error)) {
        return pictures;
    }
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the heading and the rule
        // Columns are padded with runs of spaces; simplified() makes each run one space, so the
        // split gives one field per column. The object ID takes two fields, which puts x-ppi at 12
        // and y-ppi at 13.
        const QStringList field = lines[i].simplified().split(' ');
        // An smask row is the transparency mask of another picture, not a picture of its own.
        // Shorter rows lack the resolution fields read below.
        if (field.size() < 14 || field[2] == "smask") {
            continue;
        }
        PdfPicture picture;
        picture.Pixels = QSize(field[3].toInt(), field[4].toInt());
        picture.Encoding = field[8];
        picture.PpiX = field[12].toInt();
        picture.PpiY = field[13].toInt();
        pictures << picture;
    }
    return pictures;
}

QString ReadText(const QString& pdf, QString* error) {
    QString text;
    // The final "-" sends the text to standard output, where RunTool collects it.
    if (!RunTool("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"}, &text, error)) {
        return {};
    }
    return text;
}

QList<PdfWord> ReadWords(const QString& pdf, QString* error) {
    QString html;
    QList<PdfWord> words;
    if (!RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", "-enc", "UTF-8", pdf, "-"}, &html,
                 error)) {
        return words;
    }
    // Captures 1 to 4 are the left, top, right and bottom of the box, and 5 is the word. The
    // pattern is static so that it is compiled only once.
    static const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>");
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        words << PdfWord{
            found.captured(5),
            QRectF(QPointF(found.captured(1).toDouble(), found.captured(2).toDouble()),
                   QPointF(found.captured(3).toDouble(), found.captured(4).toDouble()))};
    }
    return words;
}

QImage RenderPage(const QString& pdf, int dpi, QString* error) {
    // The folder and the PNG in it go when this function returns; the image has been loaded into
    // memory by then.
    QTemporaryDir folder;
    QString ignored;
    // With -singlefile the tool adds only ".png" to the given name and no page number, so the file
    // is known to be page.png.
    if (!RunTool("pdftoppm",
                 {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", pdf,
                  folder.filePath("page")},
                 &ignored, error)) {
        return {};
    }
    QImage page(folder.filePath("page.png"));
    if (page.isNull()) {
        *error = "pdftoppm wrote no readable page";
    }
    // One fixed format without transparency serves the pixel helpers below. A null image stays
    // null, with the error set above.
    return page.convertToFormat(QImage::Format_RGB32);
}

// A window at 96 dots per inch on a page rendered at 300 gets a scale of 3.125.
PagePlacement PagePlacement::Of(const QWidget& window, int dpi) {
    // The test scheduler's queues are raw: CUPS knows no printable area for them, so it
    // is the whole sheet and the window lands at the sheet's corner.
    return {QPointF(0, 0), double(dpi) / window.logicalDpiX()};
}

// The far corner is x + width, because QRect::right() is one pixel less. At scale 3.125 a window
// rectangle at (10, 10) of 100 by 20 spans 31.25 to 343.75 across; the result runs from 33 to 341,
// one pixel in from the first and last whole ones. A very small rectangle gives an empty result.
QRect PagePlacement::Inside(const QRect& window) const {
    const QPointF a = At(window.topLeft());
    const QPointF b = At(QPointF(window.x() + window.width(), window.y() + window.height()));
    return QRect(QPoint(int(std::ceil(a.x())) + 1, int(std::ceil(a.y())) + 1),
                 QPoint(int(std::floor(b.x())) - 2, int(std::floor(b.y())) - 2));
}

// A pixel counts as soon as one channel is below 245, so pale colours count while faint shading
// near white does not. The area's edges are included, and it must lie on the page; an empty area
// gives 0.
int NonWhite(const QImage& page, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            count += (c.red() < 245 || c.green() < 245 || c.blue() < 245) ? 1 : 0;
        }
    }
    return count;
}

// qGray weighs the channels, so pure red comes out as 87 and not as 0 or 255. An empty area gives
// 255, the same as an all-white one.
int Darkest(const QImage& page, const QRect& area) {
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkest = std::min(darkest, qGray(page.pixel(x, y)));
        }
    }
    return darkest;
}

} // namespace printtest
