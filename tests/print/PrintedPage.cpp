// Runs the poppler tools on a spooled document and parses what they print.
#include "PrintedPage.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace printtest {

namespace {

// Writes `output` only on success and `error` only on failure, so a caller must test the result
// before it parses the text.
bool RunTool(const QString& tool, const QStringList& arguments, QString* output, QString* error) {
    QProcess process;
    process.start(tool, arguments);
    // The wait also returns false when the tool cannot be started, so a missing program ends here
    // too. A tool still running after 60 seconds is killed when `process` is destroyed.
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

PdfSummary ReadSummary(const QString& pdf, QString* error) {
    QString text;
    PdfSummary summary;
    if (!RunTool("pdfinfo", {pdf}, &text, error)) {
        return summary;
    }
    // The multiline option lets ^ match at the start of each output line. A line that is not found
    // gives 0 pages or an empty size, without setting `error`.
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
        const QStringList field = lines[i].simplified().split(' ');
        // "object ID" fills two columns, 10 and 11, so the resolutions are fields 12 and 13 and a
        // row needs at least 14. An smask row is the transparency of another picture, not a
        // picture of its own.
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

QImage RenderPage(const QString& pdf, int dpi, QString* error) {
    QTemporaryDir folder;
    QString ignored;
    // With -singlefile the tool adds no page number to the name, so the result is exactly
    // page.png.
    if (!RunTool("pdftoppm",
                 {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", pdf,
                  folder.filePath("page")},
                 &ignored, error)) {
        return {};
    }
    // The pixels are loaded here, before `folder` deletes the file on return.
    QImage page(folder.filePath("page.png"));
    if (page.isNull()) {
        *error = "pdftoppm wrote no readable page";
    }
    // A null image stays null when converted, so callers can test for it.
    return page.convertToFormat(QImage::Format_RGB32);
}

} // namespace printtest
