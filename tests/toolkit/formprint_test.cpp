// SPDX-License-Identifier: GPL-3.0-or-later
// The report print procedure against a private CUPS scheduler: one page per click with
// the window's white image at its on-screen size, placed at the printable area's
// top-left corner; the buttons and the colour come back; a missing or refusing printer
// shows the standard error box. Runs on a plain window of the toolkit, so that it
// depends on no report window.
#include "CupsScheduler.h"
#include "PrintedPage.h"
#include "programfixture.h"

#include "application.h"
#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "form.h"
#include "formprint.h"
#include "listbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace printtest;

namespace {

const QString Queue = "velkor-raw";
const int RenderDpi = 300;

// A window with the parts the procedure deals with: two buttons to hide, black corner
// marks that show where the image lands, a list with a selected row and an edit line.
class TPrintProbe : public TForm {
public:
    TPrintProbe() {
        SetColor(clSilver);
        List = new TListBox(this);
        List->setGeometry(20, 20, 120, 60);
        for (const char* text : {"een", "twee", "drie"}) {
            List->Add(QString::fromLatin1(text));
        }
        List->SetItemIndex(1);
        Line = new TEdit(this);
        Line->SetBounds(160, 20, 150, 21);
        Line->SetBorder(false);
        // Selected, the blanks would show as a highlighted block.
        Line->SetText("            vrij");
        PrintButton = new TBitBtn(this);
        PrintButton->SetCaption("Print");
        PrintButton->OnClick = [this] { PrintForm(*this, *PrintButton, *BackButton, clSilver); };
        BackButton = new TBitBtn(this);
        BackButton->SetCaption("Terug");
        // After the buttons the focus would go on to the edit line, which would select
        // its text, and then to the list.
        setTabOrder(PrintButton, BackButton);
        setTabOrder(BackButton, Line);
        setTabOrder(Line, List);
        for (QFrame*& mark : Marks) {
            mark = new QFrame(this);
            mark->setAutoFillBackground(true);
            QPalette black = mark->palette();
            black.setColor(QPalette::Window, Qt::black);
            mark->setPalette(black);
        }
    }

    void Lay(const QSize& size) {
        resize(size);
        Marks[0]->setGeometry(0, 0, 10, 10);
        Marks[1]->setGeometry(size.width() - 10, size.height() - 10, 10, 10);
        PrintButton->SetBounds(size.width() - 140, size.height() - 40, 59, 25);
        BackButton->SetBounds(size.width() - 74, size.height() - 40, 59, 25);
    }

    TListBox* List;
    TEdit* Line;
    TBitBtn* PrintButton;
    TBitBtn* BackButton;
    QFrame* Marks[2];
};

bool IsBlack(const QImage& page, QPointF at) {
    const QColor c = page.pixelColor(at.toPoint());
    return c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

} // namespace

class FormPrintTest : public QObject {
    Q_OBJECT
public:
    explicit FormPrintTest(CupsScheduler& scheduler) : Scheduler(scheduler) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void printsOnePageOfTheWhiteWindowAtItsScreenSize_data();
    void printsOnePageOfTheWhiteWindowAtItsScreenSize();
    void eachClickPrintsOneJob();
    void paperOfTheDefaultDestination_data();
    void paperOfTheDefaultDestination();
    void firstPrintOnANewQueue_data();
    void firstPrintOnANewQueue();
    void refusedPrintShowsTheErrorBoxAndRestoresTheWindow_data();
    void refusedPrintShowsTheErrorBoxAndRestoresTheWindow();

private:
    // One click on Print, with no box in its way: `pageSize` gets the paper of the one
    // document it spooled, as pdfinfo names it ("595 x 842 pts (A4)"). False once a check
    // has failed.
    bool PrintForPageSize(QString* pageSize);

    CupsScheduler& Scheduler;
    std::unique_ptr<TPrintProbe> Window;
};

void FormPrintTest::initTestCase() {
    QVERIFY2(Scheduler.Start(), qPrintable(Scheduler.Error()));
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
    // Qt must be talking to this scheduler and no other.
    QCOMPARE(QPrinterInfo::defaultPrinterName(), Queue);
    QCOMPARE(QPrinterInfo::availablePrinterNames(), QStringList{Queue});
}

void FormPrintTest::init() {
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
    Window = std::make_unique<TPrintProbe>();
    Window->Lay(QSize(400, 300));
    Window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
}

void FormPrintTest::cleanup() {
    Window.reset();
}

void FormPrintTest::cleanupTestCase() {
    Scheduler.Stop();
}

bool FormPrintTest::PrintForPageSize(QString* pageSize) {
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    [&] {
        {
            TBoxAnswerer unexpected(
                TBoxAnswerer::PressReturn()); // a box would otherwise wait for ever
            QTest::mouseClick(Window->PrintButton, Qt::LeftButton);
            QVERIFY2(unexpected.Seen.isEmpty(), qPrintable(unexpected.FirstText()));
        }
        const QStringList documents = Scheduler.SpooledDocuments();
        QCOMPARE(documents.size(), documentsBefore + 1);
        QString error;
        *pageSize = ReadSummary(documents.last(), &error).PageSize;
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }();
    return !QTest::currentTestFailed();
}

void FormPrintTest::printsOnePageOfTheWhiteWindowAtItsScreenSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(400, 300);
    QTest::newRow("enlarged") << QSize(760, 620);
    QTest::newRow("made smaller") << QSize(230, 120);
}

void FormPrintTest::printsOnePageOfTheWhiteWindowAtItsScreenSize() {
    QFETCH(QSize, size);
    Window->Lay(size);
    QCOMPARE(Window->size(), size);
    const int jobsBefore = Scheduler.JobCount();
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    const PagePlacement place = PagePlacement::Of(*Window, RenderDpi);

    // On screen the list shows its current row in the highlight colour with a focus
    // frame round it; right of its text the row is highlight only.
    const QRect row(90, 35, 50, 15);
    const QRect rowInside = row.adjusted(1, 1, -2, -2);
    QCOMPARE(NonWhite(Window->grab().toImage(), rowInside), rowInside.width() * rowInside.height());

    {
        TBoxAnswerer unexpected(TBoxAnswerer::PressReturn()); // a box would otherwise wait for ever
        QTest::mouseClick(Window->PrintButton, Qt::LeftButton);
        QVERIFY2(unexpected.Seen.isEmpty(), qPrintable(unexpected.FirstText()));
    }

    QCOMPARE(Scheduler.JobCount(), jobsBefore + 1);
    const QStringList documents = Scheduler.SpooledDocuments();
    QCOMPARE(documents.size(), documentsBefore + 1);
    QString error;
    const PdfSummary summary = ReadSummary(documents.last(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(summary.Pages, 1);

    // The controls' own texts and lines: no picture, nothing compressed with loss.
    const QList<PdfPicture> pictures = ReadPictures(documents.last(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pictures.size(), 0);

    const QImage page = RenderPage(documents.last(), RenderDpi, &error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    // The corner marks sit at the printable area's corner and the window's far corner:
    // placed there, not fitted to the page.
    QVERIFY(IsBlack(page, place.At({1, 1})));
    if (place.Origin.x() >= 3 && place.Origin.y() >= 3) { // a margin left of and above it
        QVERIFY(!IsBlack(page, place.At({0, 0}) - QPointF(3, 3)));
    }
    QVERIFY(IsBlack(page, place.At(QPointF(size.width(), size.height()) - QPointF(1, 1))));
    QVERIFY(!IsBlack(page, place.At(QPointF(size.width(), size.height())) + QPointF(3, 3)));
    // White where the window is silver and where the buttons stood.
    QCOMPARE(NonWhite(page, place.Inside(QRect(150, 45, 60, 30))), 0);
    QCOMPARE(NonWhite(page, place.Inside(Window->PrintButton->geometry())), 0);
    QCOMPARE(NonWhite(page, place.Inside(Window->BackButton->geometry())), 0);
    // The selected row is printed plain, without highlight or focus frame.
    QCOMPARE(NonWhite(page, place.Inside(row)), 0);
    // The edit line, to which the focus would pass from the hidden buttons, is printed
    // without selection or caret: its blanks stay white, its word is there.
    const QRect line = Window->Line->geometry();
    QCOMPARE(NonWhite(page, place.Inside(QRect(line.topLeft(), QSize(22, line.height())))), 0);
    QVERIFY(NonWhite(page, place.Inside(line)) > 0);
    QVERIFY(NonWhite(page, place.Inside(QRect(20, 30, 60, 15))) > 0); // its text is there

    QCOMPARE(Window->Color(), clSilver);
    QVERIFY(Window->PrintButton->isVisible());
    QVERIFY(Window->BackButton->isVisible());
}

void FormPrintTest::eachClickPrintsOneJob() {
    const int jobsBefore = Scheduler.JobCount();
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    for (int click = 1; click <= 3; ++click) {
        {
            TBoxAnswerer unexpected(
                TBoxAnswerer::PressReturn()); // a box would otherwise wait for ever
            QTest::mouseClick(Window->PrintButton, Qt::LeftButton);
            QVERIFY2(unexpected.Seen.isEmpty(), qPrintable(unexpected.FirstText()));
        }
        QCOMPARE(Scheduler.JobCount(), jobsBefore + click);
        const QStringList documents = Scheduler.SpooledDocuments();
        QCOMPARE(documents.size(), documentsBefore + click);
        QString error;
        QCOMPARE(ReadSummary(documents.last(), &error).Pages, 1);
    }
}

// Where the paper comes from: the queue's own default, the user's lpoptions (for the
// default queue, or naming another queue as the user's default), or nothing (A4).
void FormPrintTest::paperOfTheDefaultDestination_data() {
    QTest::addColumn<QString>("queueMedia"); // the queue's media-default, if any
    QTest::addColumn<QString>("lpoptions");  // $HOME/.cups/lpoptions, if any
    QTest::addColumn<QString>("queue");      // where the job must go
    QTest::addColumn<QString>("pageSize");   // pdfinfo's page size, in points
    QTest::newRow("nothing set") << ""
                                 << "" << Queue << "595 x 842";
    QTest::newRow("queue default Letter") << "na_letter_8.5x11in"
                                          << "" << Queue << "612 x 792";
    QTest::newRow("user default Letter") << ""
                                         << "Default " + Queue + " media=Letter\n"
                                         << Queue << "612 x 792";
    QTest::newRow("user default over the queue's") << "na_letter_8.5x11in"
                                                   << "Default " + Queue + " media=A5\n"
                                                   << Queue << "420 x 595";
    QTest::newRow("user's own default queue") << ""
                                              << "Default velkor-letter media=na_letter_8.5x11in\n"
                                              << "velkor-letter"
                                              << "612 x 792";
}

void FormPrintTest::paperOfTheDefaultDestination() {
    QFETCH(QString, queueMedia);
    QFETCH(QString, lpoptions);
    QFETCH(QString, queue);
    QFETCH(QString, pageSize);
    const QString home = qEnvironmentVariable("HOME");
    const QString userOptions = home + "/.cups/lpoptions";
    struct TUndo {
        QString Options;
        QString Queue;
        CupsScheduler& Scheduler;
        ~TUndo() {
            QFile::remove(Options);
            Scheduler.Run("lpadmin", {"-p", ::Queue, "-R", "media-default"});
            if (Queue != ::Queue) {
                Scheduler.DeleteQueue(Queue);
            }
        }
    } undo{userOptions, queue, Scheduler};
    if (!queueMedia.isEmpty()) {
        QVERIFY2(Scheduler.Run("lpadmin", {"-p", Queue, "-o", "media-default=" + queueMedia}),
                 qPrintable(Scheduler.Error()));
    }
    if (queue != Queue) {
        QVERIFY2(Scheduler.AddQueue(queue), qPrintable(Scheduler.Error()));
    }
    // A queue being changed may refuse a job for a moment: wait until it takes jobs again
    // and the jobs before have gone through.
    for (const QString& name : QStringList{Queue, queue}) {
        QVERIFY2(Scheduler.Run("cupsenable", {name}) && Scheduler.Run("cupsaccept", {name}),
                 qPrintable(Scheduler.Error()));
        QString state;
        QTRY_VERIFY_WITH_TIMEOUT(Scheduler.Run("lpstat", {"-p", name}, &state) &&
                                     state.contains(QStringLiteral("idle")),
                                 10000);
    }
    if (!lpoptions.isEmpty()) {
        QVERIFY(QDir().mkpath(home + "/.cups"));
        QFile file(userOptions);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lpoptions.toUtf8());
    }
    QString printed;
    QVERIFY(PrintForPageSize(&printed));
    QVERIFY2(printed.startsWith(pageSize), qPrintable(printed));
    QString jobs;
    QVERIFY(Scheduler.Run("lpstat", {"-W", "all", "-o", queue}, &jobs));
    QVERIFY2(!jobs.trimmed().isEmpty(), qPrintable(jobs));
}

// A driver description as a PDF printer's (CUPS-PDF) has: A4 by default, Letter as well;
// the PDF goes through unchanged.
const char* const PdfPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VPDF.PPD"
*Manufacturer: "Velkor"
*Product: "(Velkor PDF)"
*ModelName: "Velkor PDF"
*ShortNickName: "Velkor PDF"
*NickName: "Velkor PDF"
*PSVersion: "(3010.000) 0"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
)ppd";

// A queue made just now and made the default, printed on at once, with no options of the
// user's: the first page, as every later one, is on the queue's own paper.
void FormPrintTest::firstPrintOnANewQueue_data() {
    QTest::addColumn<QStringList>("made"); // how lpadmin makes the queue, after its device
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("PDF printer") << QStringList{"-P", "pdf.ppd"} << "595 x 842";
    QTest::newRow("PDF printer set to Letter")
        << QStringList{"-P", "pdf.ppd", "-o", "PageSize=Letter"} << "612 x 792";
    QTest::newRow("raw queue") << QStringList{"-m", "raw", "-o", "media-default=iso_a4_210x297mm"}
                               << "595 x 842";
}

void FormPrintTest::firstPrintOnANewQueue() {
    QFETCH(QStringList, made);
    QFETCH(QString, pageSize);
    const QString fresh = QStringLiteral("velkor-fresh");
    QTemporaryDir folder;
    const QString ppd = folder.filePath("pdf.ppd");
    {
        QFile file(ppd);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PdfPrinterPpd);
    }
    struct TUndo {
        CupsScheduler& Scheduler;
        QString Fresh;
        ~TUndo() {
            Scheduler.DeleteQueue(Fresh);
            Scheduler.SetDefault(::Queue);
        }
    } undo{Scheduler, fresh};
    made.replaceInStrings(QRegularExpression("^pdf\\.ppd$"), ppd);
    made = QStringList{"-p", fresh, "-v", "file:///dev/null", "-E"} + made;
    for (int print = 1; print <= 2; ++print) {
        if (print == 1) {
            QVERIFY2(Scheduler.Run("lpadmin", made), qPrintable(Scheduler.Error()));
            QVERIFY2(Scheduler.SetDefault(fresh), qPrintable(Scheduler.Error()));
        }
        QString printed;
        QVERIFY(PrintForPageSize(&printed));
        QVERIFY2(printed.startsWith(pageSize),
                 qPrintable(QStringLiteral("print %1: %2").arg(print).arg(printed)));
    }
}

enum class Refusal { NoDefault, Rejecting, DeletedWhilePrinting };

void FormPrintTest::refusedPrintShowsTheErrorBoxAndRestoresTheWindow_data() {
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("text");
    QTest::newRow("no default destination")
        << Refusal::NoDefault << "There is no default printer currently selected.";
    QTest::newRow("destination rejects jobs")
        << Refusal::Rejecting << "Printer selected is not valid.";
    QTest::newRow("destination deleted while printing")
        << Refusal::DeletedWhilePrinting << "Printer selected is not valid.";
}

void FormPrintTest::refusedPrintShowsTheErrorBoxAndRestoresTheWindow() {
    QFETCH(Refusal, refusal);
    QFETCH(QString, text);
    TPrintProbe& window = *Window;

    struct TWatch : QObject {
        std::function<void()> OnPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && OnPaint) {
                OnPaint();
            }
            return false;
        }
    } watch;
    bool deleted = false;
    switch (refusal) {
    case Refusal::NoDefault:
        // Deleting the default destination leaves the scheduler without a default.
        QVERIFY2(Scheduler.DeleteQueue(Queue), qPrintable(Scheduler.Error()));
        QVERIFY(QPrinterInfo::defaultPrinter().isNull());
        break;
    case Refusal::Rejecting:
        QVERIFY2(Scheduler.Run("cupsreject", {Queue}), qPrintable(Scheduler.Error()));
        break;
    case Refusal::DeletedWhilePrinting:
        // The queue goes away once the window is being drawn for the page, after the
        // procedure has found it as the default.
        watch.OnPaint = [&] {
            if (IsBeingPrinted(window.List) && !deleted) {
                deleted = Scheduler.DeleteQueue(Queue);
            }
        };
        window.List->installEventFilter(&watch);
        break;
    }
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();

    bool restoredWhileShown = false;
    TBoxAnswerer box(TBoxAnswerer::PressReturn([&] {
        restoredWhileShown = window.Color() == clSilver && window.PrintButton->isVisible() &&
                             window.BackButton->isVisible();
    }));
    QTest::mouseClick(window.PrintButton, Qt::LeftButton);

    QVERIFY(!box.Seen.isEmpty());
    QCOMPARE(deleted, refusal == Refusal::DeletedWhilePrinting);
    QCOMPARE(box.Seen.front().Text, text);
    QCOMPARE(box.Seen.front().Title, Application().Title());
    QCOMPARE(box.Seen.front().Icon, QMessageBox::Critical);
    QVERIFY(restoredWhileShown);
    QCOMPARE(window.Color(), clSilver);
    QVERIFY(window.PrintButton->isVisible());
    QVERIFY(window.BackButton->isVisible());
    QVERIFY(window.isVisible());
    // Nothing reached the scheduler.
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore);
}

int main(int argc, char** argv) {
    // A home of its own, for the user's printer options in ~/.cups/lpoptions; before
    // anything asks CUPS, which reads HOME once.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    CupsScheduler scheduler;
    // Before the application exists, so that Qt's print support finds this scheduler.
    qputenv("CUPS_SERVER", scheduler.SocketPath().toLocal8Bit());
    QApplication app(argc, argv);
    TApplication application;
    FormPrintTest test(scheduler);
    return QTest::qExec(&test, argc, argv);
}

#include "formprint_test.moc"
