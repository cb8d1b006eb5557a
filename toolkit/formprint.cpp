// SPDX-License-Identifier: GPL-3.0-or-later
// The print procedure of the report windows. Qt draws the page into a PDF document on the
// paper of the default destination; the print service (printservice.h) finds that
// destination and takes the document, every wait on it bounded, while the windows keep
// working (printwait.h).
#include "formprint.h"

#include "application.h"
#include "colors.h"
#include "form.h"

#include "printservice.h"
#include "printwait.h"
#include "workaside.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// The mark a window carries while its drawing goes to the page: the print's state lives on
// the window printed, set and cleared around its one render.
constexpr const char* BeingPrintedProperty = "velkorBeingPrinted";

// How long past a bound the print waits for libcups to give up by itself.
constexpr int GraceMilliseconds = 1500;

// Where the page's drawing is laid out: finer than any printer's dots, so that every
// line and letter lands where the printer puts its own.
constexpr int PageResolution = 1200;

// The window's client area as the screen shows it, with what is hidden left out: the
// controls' drawing commands, at the window's own pixels.
QPicture ClientDrawing(TForm& window) {
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(QPoint(0, 0), window.size()), window.Color());
    }
    window.setProperty(BeingPrintedProperty, true);
    window.render(&picture, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    window.setProperty(BeingPrintedProperty, QVariant());
    return picture;
}

// The page: the window's client area as the screen shows it, with what is hidden left
// out, at the window's on-screen size in inches, its top-left corner at the printable
// area's, cut where that area ends; not fitted to the page. The controls draw themselves
// onto it, so that texts stay texts and lines lines, which the printer renders at its own
// resolution; nothing is turned into a picture, so nothing is compressed with loss.
QByteArray PageDocument(TForm& window, const TPaper& paper) {
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QString());
    writer.setResolution(PageResolution);
    writer.setPageSize(paper.Size);
    writer.setPageMargins(paper.Margins, QPageLayout::Millimeter);
    QPainter painter(&writer);
    // The painter's origin is the printable area's top-left corner; nothing goes beyond.
    painter.setClipRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())));
    // Proportional scaling, by the page's and the screen's resolutions: the drawing
    // scales itself from its own resolution to the page's.
    const QPicture drawing = ClientDrawing(window);
    painter.scale(double(drawing.logicalDpiX()) / window.logicalDpiX(),
                  double(drawing.logicalDpiY()) / window.logicalDpiY());
    painter.drawPicture(0, 0, drawing);
    painter.end();
    return document;
}

struct TFound {
    bool Default = false;
    bool TakesJobs = false;
    TPaper Paper;
};

// Tells the print's steps from a thread of the print service that its call has returned,
// for as long as the steps are there: such a thread may outlive them.
class TStepsWake {
public:
    explicit TStepsWake(QObject* steps) : Steps_(steps) {}
    void Post() {
        const std::lock_guard<std::mutex> hold(Lock_);
        if (Steps_) {
            // Qt drops an event posted to an object that is gone before it is delivered.
            QCoreApplication::postEvent(Steps_, new QEvent(QEvent::User));
        }
    }
    void Forget() {
        const std::lock_guard<std::mutex> hold(Lock_);
        Steps_ = nullptr;
    }

private:
    std::mutex Lock_;
    QObject* Steps_;
};

// The print's steps, each call into the print service on a thread of its own: find the
// destination and its paper, draw the page, hand it over. The GUI thread goes on when a
// call returns, and a timer of its own looks in on the bounds, which end a call that does
// not return, in whatever event loop runs (a message box's as well); `finished` is told
// once, with the error's message or null.
class TPrintSteps : public QObject {
public:
    TPrintSteps(TForm& window, std::function<void(const char*)> finished)
        : Window_(window), Finished_(std::move(finished)),
          Service_(std::make_shared<TPrintService>()), Wake_(std::make_shared<TStepsWake>(this)) {
        Lookup_ = std::make_unique<TWorkAside<TFound>>(
            [service = Service_] {
                TFound found;
                found.Default = service->FindDefault();
                found.TakesJobs = found.Default && service->TakesJobs();
                if (found.TakesJobs) {
                    found.Paper = service->Paper();
                }
                return found;
            },
            [wake = Wake_] { wake->Post(); });
        connect(&Poll_, &QTimer::timeout, this, [this] { LookIn(); });
        Poll_.start(10);
    }
    ~TPrintSteps() override {
        Wake_->Forget();
        Service_->Abandon();
    }
    TPrintSteps(const TPrintSteps&) = delete;
    TPrintSteps& operator=(const TPrintSteps&) = delete;

    // Ends the print now, unfinished, with `message`.
    void GiveUp(const char* message) {
        Service_->Abandon();
        Finish(message);
    }

protected:
    // A call of the print service has returned (TStepsWake).
    void customEvent(QEvent*) override { LookIn(); }

private:
    void LookIn() {
        if (Lookup_ && Lookup_->Done()) {
            const TFound found = Lookup_->Take();
            Lookup_.reset();
            if (!found.Default) {
                return Finish(NoDefaultPrinterMessage);
            }
            if (!found.TakesJobs) {
                return Finish(PrinterNotValidMessage);
            }
            auto document = std::make_shared<const QByteArray>(PageDocument(Window_, found.Paper));
            HandOver_ = std::make_unique<TWorkAside<bool>>(
                [service = Service_, document] { return service->Submit(*document); },
                [wake = Wake_] { wake->Post(); });
        } else if (HandOver_ && HandOver_->Done()) {
            const bool handedOver = HandOver_->Take();
            HandOver_.reset();
            return Finish(handedOver ? nullptr : PrinterNotValidMessage);
        } else if (Service_->Overdue(GraceMilliseconds)) {
            // libcups has not given up by itself: its thread is left to end alone.
            return GiveUp(Lookup_ ? NoDefaultPrinterMessage : PrinterNotValidMessage);
        }
    }

    void Finish(const char* message) {
        Poll_.stop();
        if (Finished_) {
            std::exchange(Finished_, nullptr)(message);
        }
    }

    TForm& Window_;
    std::function<void(const char*)> Finished_;
    // Shared with the threads that wait on it, which may outlive this print when the
    // service hangs where libcups does not let go.
    const std::shared_ptr<TPrintService> Service_;
    const std::shared_ptr<TStepsWake> Wake_;
    std::unique_ptr<TWorkAside<TFound>> Lookup_;
    std::unique_ptr<TWorkAside<bool>> HandOver_;
    QTimer Poll_;
};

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
    // Everything the print changes comes back when its steps finish, not when this
    // handler returns: a message box opened meanwhile keeps the handler, not the print.
    TPrintWait wait(window);
    auto focus = std::make_unique<TFocusAside>(window);
    auto look = std::make_unique<TPrintLook>(window, printButton, backButton, designColor);
    QEventLoop loop;
    bool finished = false;
    const char* failure = nullptr;
    TPrintSteps steps(window, [&](const char* message) {
        finished = true;
        failure = message;
        look.reset();
        focus.reset();
        wait.End();
        loop.quit();
    });
    if (TApplication* application = TApplication::Instance()) {
        application->ExecBetweenHandlers(loop);
    } else {
        loop.exec();
    }
    if (!finished) {
        // The program is ending.
        steps.GiveUp(PrinterNotValidMessage);
    }
    if (failure) {
        throw EPrinter(failure);
    }
}

bool IsBeingPrinted(const QWidget* widget) {
    return widget && widget->window()->property(BeingPrintedProperty).toBool();
}
