// The print procedure of the report windows. Qt draws the page; libcups is asked only
// whether the destination Qt chose can take a job, since Qt itself drops a job that the
// scheduler refuses without telling its caller.
#include "formprint.h"

#include "colors.h"
#include "form.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <cstring>

namespace {

const QWidget* WindowBeingPrinted = nullptr;

// Whether the scheduler knows the destination and accepts jobs for it.
bool DestinationTakesJobs(const QString& printerName) {
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        return false;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool takesJobs = !accepting || std::strcmp(accepting, "false") != 0;
    cupsFreeDests(1, dest);
    return takesJobs;
}

// The window's client area as the screen shows it, with what is hidden left out.
QImage ClientImage(TForm& window) {
    QImage image(window.size(), QImage::Format_RGB32);
    image.fill(window.Color());
    WindowBeingPrinted = &window;
    window.render(&image, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    WindowBeingPrinted = nullptr;
    return image;
}

void PrintClientArea(TForm& window) {
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    if (destination.isNull()) {
        throw EPrinter(NoDefaultPrinterMessage);
    }
    if (!DestinationTakesJobs(destination.printerName())) {
        throw EPrinter(PrinterNotValidMessage);
    }
    QPrinter printer(destination, QPrinter::HighResolution);
    printer.setDocName(QString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw EPrinter(PrinterNotValidMessage);
    }
    const QImage image = ClientImage(window);
    // Proportional scaling: the page shows the window at its on-screen size in inches.
    const QRect target(0, 0, image.width() * printer.logicalDpiX() / window.logicalDpiX(),
                       image.height() * printer.logicalDpiY() / window.logicalDpiY());
    // The painter's origin is the printable area's top-left corner; nothing goes beyond.
    painter.setClipRect(
        QRect(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize()));
    painter.drawImage(target, image);
    // The job is handed to the scheduler here; Qt ignores a refusal, libcups keeps it.
    painter.end();
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        throw EPrinter(PrinterNotValidMessage);
    }
}

// Focus stays off the window's controls while it is drawn for the printer, so that no
// caret, focus frame or selected text of a focused control shows on the page.
class TFocusAside {
public:
    explicit TFocusAside(TForm& window) : Window_(window), Focused_(window.focusWidget()) {
        if (Focused_ && Focused_ != &window) {
            window.setFocus(Qt::OtherFocusReason);
        }
    }
    ~TFocusAside() {
        if (Focused_ && Focused_ != &Window_ && Focused_->isVisible() &&
            Window_.focusWidget() == &Window_) {
            Focused_->setFocus(Qt::OtherFocusReason);
        }
    }
    TFocusAside(const TFocusAside&) = delete;
    TFocusAside& operator=(const TFocusAside&) = delete;

private:
    TForm& Window_;
    QPointer<QWidget> Focused_;
};

} // namespace

void PrintForm(TForm& window, QWidget& printButton, QWidget& backButton,
               const QColor& designColor) {
    TFocusAside focus(window);
    window.SetColor(clWhite);
    printButton.hide();
    backButton.hide();
    try {
        PrintClientArea(window);
    } catch (...) {
        printButton.show();
        backButton.show();
        window.SetColor(designColor);
        throw;
    }
    printButton.show();
    backButton.show();
    window.SetColor(designColor);
}

bool IsBeingPrinted(const QWidget* widget) {
    return WindowBeingPrinted && widget && widget->window() == WindowBeingPrinted;
}
