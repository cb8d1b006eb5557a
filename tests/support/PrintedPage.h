// SPDX-License-Identifier: GPL-3.0-or-later
// What the print tests read from a spooled document: its pages and page size
// (pdfinfo), the pictures drawn on it with their resolution (pdfimages), its texts
// (pdftotext), and the page
// rendered to an image (pdftoppm) with the place of a printed window on it.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QWidget;

namespace printtest {

struct PdfSummary {
    int Pages = 0;
    QString PageSize; // as pdfinfo gives it, "595 x 842 pts (A4)"
};

struct PdfPicture {
    QSize Pixels;
    int PpiX = 0; // the picture's pixels per inch on the page
    int PpiY = 0;
    QString Encoding;
};

// Empty values and Error set when the tool fails.
PdfSummary ReadSummary(const QString& pdf, QString* error);
QList<PdfPicture> ReadPictures(const QString& pdf, QString* error);
// The texts of the document as pdftotext finds them, laid out as on the page.
QString ReadText(const QString& pdf, QString* error);
// A word of the first page and its box, in points from the sheet's top-left corner.
struct PdfWord {
    QString Text;
    QRectF Box;
};
QList<PdfWord> ReadWords(const QString& pdf, QString* error);
// The first page at `dpi` dots per inch.
QImage RenderPage(const QString& pdf, int dpi, QString* error);

// Where the points of a window printed on the default printer land on its page rendered
// at `dpi`: from the printable area's top-left corner (for the raw queues of the test
// scheduler the sheet's corner), at the window's size in inches.
struct PagePlacement {
    static PagePlacement Of(const QWidget& window, int dpi);

    QPointF Origin;
    double Scale; // page pixels per window pixel

    QPointF At(QPointF window) const { return Origin + window * Scale; }
    // The page pixels wholly inside a rectangle of the window, a little in from its edges.
    QRect Inside(const QRect& window) const;
};

// Pixels of `area` that are not white.
int NonWhite(const QImage& page, const QRect& area);
// The darkest grey in `area`, 0 black to 255 white.
int Darkest(const QImage& page, const QRect& area);

} // namespace printtest
