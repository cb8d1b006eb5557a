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
#include <dlfcn.h>

namespace {

const QWidget* WindowBeingPrinted = nullptr;

// libcups is opened at the first print rather than linked: linked, it would load some
// twenty libraries (TLS, Kerberos, Avahi) before the first window shows. By the time it
// is needed Qt's print support has loaded it already, so this finds that same library,
// with the state cupsLastError() reads.
struct TCups {
    decltype(&cupsGetNamedDest) GetNamedDest = nullptr;
    decltype(&cupsGetOption) GetOption = nullptr;
    decltype(&cupsFreeDests) FreeDests = nullptr;
    decltype(&cupsLastError) LastError = nullptr;
};

template <class F> void Resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

// Null when libcups cannot be opened; then Qt cannot print either.
const TCups* Cups() {
    static const TCups cups = [] {
        TCups found;
        if (void* library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            Resolve(library, "cupsGetNamedDest", found.GetNamedDest);
            Resolve(library, "cupsGetOption", found.GetOption);
            Resolve(library, "cupsFreeDests", found.FreeDests);
            Resolve(library, "cupsLastError", found.LastError);
        }
        return found;
    }();
    const bool complete = cups.GetNamedDest && cups.GetOption && cups.FreeDests && cups.LastError;
    return complete ? &cups : nullptr;
}

// Whether the scheduler knows the destination and accepts jobs for it.
bool DestinationTakesJobs(const QString& printerName) {
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toLocal8Bit();
    const TCups* cups = Cups();
    if (!cups) {
        return false;
    }
    cups_dest_t* dest = cups->GetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                           instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        return false;
    }
    const char* accepting =
        cups->GetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool takesJobs = !accepting || std::strcmp(accepting, "false") != 0;
    cups->FreeDests(1, dest);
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
    if (Cups()->LastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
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

// The window as the page shows it, white and without its two buttons, for as long as
// it is drawn; afterwards as the screen showed it, whether the page was printed or not.
class TPrintLook {
public:
    TPrintLook(TForm& window, QWidget& printButton, QWidget& backButton, const QColor& designColor)
        : Window_(window), PrintButton_(printButton), BackButton_(backButton),
          DesignColor_(designColor) {
        Window_.SetColor(clWhite);
        PrintButton_.hide();
        BackButton_.hide();
    }
    ~TPrintLook() {
        PrintButton_.show();
        BackButton_.show();
        Window_.SetColor(DesignColor_);
    }
    TPrintLook(const TPrintLook&) = delete;
    TPrintLook& operator=(const TPrintLook&) = delete;

private:
    TForm& Window_;
    QWidget& PrintButton_;
    QWidget& BackButton_;
    const QColor DesignColor_;
};

} // namespace

void PrintForm(TForm& window, QWidget& printButton, QWidget& backButton,
               const QColor& designColor) {
    const TFocusAside focus(window);
    const TPrintLook look(window, printButton, backButton, designColor);
    PrintClientArea(window);
}

bool IsBeingPrinted(const QWidget* widget) {
    return WindowBeingPrinted && widget && widget->window() == WindowBeingPrinted;
}
