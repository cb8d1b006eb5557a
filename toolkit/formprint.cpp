// SPDX-License-Identifier: GPL-3.0-or-later
// The print procedure of the report windows. Qt draws the page into a PDF document on the
// paper of the default destination; the print service (printservice.h) finds that
// destination and takes the document, every wait on it bounded, while the windows stay
// painted and take no commands (printwait.h).
#include "formprint.h"

#include "colors.h"
#include "form.h"

#include "printservice.h"
#include "printwait.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <memory>
#include <optional>

namespace {

const QWidget* WindowBeingPrinted = nullptr;

// How long past a bound the print waits for libcups to give up by itself.
constexpr int GraceMilliseconds = 1500;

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

// The page: the image at the window's on-screen size in inches, its top-left corner at
// the printable area's, cut where that area ends. The image is not fitted to the page.
QByteArray PageDocument(const QImage& image, const TForm& window, const TPaper& paper) {
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString());
    writer.setResolution(1200);
    writer.setPageSize(paper.Size);
    writer.setPageMargins(paper.Margins, QPageLayout::Millimeter);
    QPainter painter(&writer);
    // Proportional scaling, by the page's and the screen's resolutions.
    const QRect target(0, 0, image.width() * writer.logicalDpiX() / window.logicalDpiX(),
                       image.height() * writer.logicalDpiY() / window.logicalDpiY());
    // The painter's origin is the printable area's top-left corner; nothing goes beyond.
    painter.setClipRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())));
    painter.drawImage(target, image);
    painter.end();
    return document;
}

void PrintClientArea(TForm& window) {
    const TPrintWait wait;
    // Shared with the threads that wait on it, which may outlive this print when the
    // service hangs where libcups does not let go.
    const auto service = std::make_shared<TPrintService>();
    const auto overdue = [service] {
        const bool overdue = service->Overdue(GraceMilliseconds);
        if (overdue) {
            service->Abandon();
        }
        return overdue;
    };
    struct TFound {
        bool Default = false;
        bool TakesJobs = false;
        TPaper Paper;
    };
    const std::optional<TFound> found = RunWhileWaiting<TFound>(
        [service] {
            TFound found;
            found.Default = service->FindDefault();
            found.TakesJobs = found.Default && service->TakesJobs();
            if (found.TakesJobs) {
                found.Paper = service->Paper();
            }
            return found;
        },
        overdue);
    if (!found || !found->Default) {
        throw EPrinter(NoDefaultPrinterMessage);
    }
    if (!found->TakesJobs) {
        throw EPrinter(PrinterNotValidMessage);
    }
    auto document =
        std::make_shared<const QByteArray>(PageDocument(ClientImage(window), window, found->Paper));
    const std::optional<bool> handedOver =
        RunWhileWaiting<bool>([service, document] { return service->Submit(*document); }, overdue);
    if (!handedOver || !*handedOver) {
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
    if (TPrintWait::Active()) {
        throw EPrinter(PrintingInProgressMessage);
    }
    const TFocusAside focus(window);
    const TPrintLook look(window, printButton, backButton, designColor);
    PrintClientArea(window);
}

bool IsBeingPrinted(const QWidget* widget) {
    return WindowBeingPrinted && widget && widget->window() == WindowBeingPrinted;
}
