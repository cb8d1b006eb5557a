// What the print tests read from a spooled document: its pages and page size
// (pdfinfo), the pictures drawn on it with their resolution (pdfimages), and the page
// rendered to an image (pdftoppm).
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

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
// The first page at `dpi` dots per inch.
QImage RenderPage(const QString& pdf, int dpi, QString* error);

} // namespace printtest
