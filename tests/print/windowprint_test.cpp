// SPDX-License-Identifier: GPL-3.0-or-later
// Both report windows printed from the running program on a private CUPS scheduler: the
// page holds the window's white image at its on-screen size, without buttons, selection
// or greyed grids, with what the user typed; the windows come back in their colours.
#include "PrintedPage.h"
#include "SchedulerTestMain.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "listbox.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QTest>

#include <utility>

using namespace printtest;
using namespace qordeclar;

namespace {

const QString Queue = "velkor-raw";
const int RenderDpi = 300;

// A rectangle of a control in its window's client coordinates.
QRect InWindow(const QWidget* control, const QRect& rect) {
    return rect.translated(control->mapTo(control->window(), QPoint(0, 0)));
}

} // namespace

class WindowPrintTest : public QObject {
    Q_OBJECT
public:
    explicit WindowPrintTest(CupsScheduler& scheduler) : Scheduler(scheduler) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rankingPrintsWhiteWithoutButtonsOrSelection();
    void matrixPrintsWhiteWithGridsInTheirOwnColours();
    void rankingWithoutDefaultPrinterShowsTheErrorBox();

private:
    // Clicks "Print" and returns the page it produced, rendered; fails the test unless
    // exactly one job of one page with one picture of the window at 96 ppi came out.
    bool PrintOnePage(QWidget* printButton, QImage* page, QString* text);

    CupsScheduler& Scheduler;
};

void WindowPrintTest::initTestCase() {
    QVERIFY2(Scheduler.Start(), qPrintable(Scheduler.Error()));
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
    QCOMPARE(QPrinterInfo::defaultPrinterName(), Queue);
}

void WindowPrintTest::init() {
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
}

void WindowPrintTest::cleanupTestCase() {
    Scheduler.Stop();
}

bool WindowPrintTest::PrintOnePage(QWidget* printButton, QImage* page, QString* text) {
    const int jobsBefore = Scheduler.JobCount();
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    TBoxAnswerer unexpected(TBoxAnswerer::PressReturn()); // a box would otherwise wait for ever
    QTest::mouseClick(printButton, Qt::LeftButton);
    [&] {
        QVERIFY2(unexpected.Seen.isEmpty(), qPrintable(unexpected.FirstText()));
        QCOMPARE(Scheduler.JobCount(), jobsBefore + 1);
        const QStringList documents = Scheduler.SpooledDocuments();
        QCOMPARE(documents.size(), documentsBefore + 1);
        QString error;
        QCOMPARE(ReadSummary(documents.last(), &error).Pages, 1);
        // Drawn as texts and lines: no picture, so nothing compressed with loss.
        const QList<PdfPicture> pictures = ReadPictures(documents.last(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(pictures.size(), 0);
        *text = ReadText(documents.last(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        *page = RenderPage(documents.last(), RenderDpi, &error);
        QVERIFY2(!page->isNull(), qPrintable(error));
    }();
    return !QTest::currentTestFailed();
}

void WindowPrintTest::rankingPrintsWhiteWithoutButtonsOrSelection() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    QVERIFY(program.ShowRanking());
    TForm3* form = program.Form3;
    // The user completes the title and selects Chantal's row.
    TProgram::Click(form->Edit1);
    TProgram::Key(Qt::Key_End);
    TProgram::Type(" 12 seizoen herfst en winter");
    QTest::mouseClick(form->ListBox2, Qt::LeftButton, {}, QPoint(20, 22));
    QCOMPARE(form->ListBox2->ItemIndex(), 1);
    const QRect selectedTail = InWindow(form->ListBox2, QRect(150, 16, 60, 13));
    QCOMPARE(NonWhite(form->grab().toImage(), selectedTail),
             selectedTail.width() * selectedTail.height()); // highlighted on screen

    QImage page;
    QString text;
    QVERIFY(PrintOnePage(form->BitBtn1, &page, &text));
    for (const char* printed : {"Tavenor competitiestand na speelweek 12 seizoen herfst en winter",
                                "Gemiddeld", "Bram Jansen", "Chantal Bakker", "Anna de Vries"}) {
        QVERIFY2(text.contains(QString::fromUtf8(printed)), qPrintable(text));
    }
    const PagePlacement place = PagePlacement::Of(*form, RenderDpi);
    // White where the window is silver: between the labels, between lists and free
    // lines; and where the buttons stood.
    QCOMPARE(NonWhite(page, place.Inside(QRect(75, 37, 185, 13))), 0);
    QCOMPARE(NonWhite(page, place.Inside(QRect(8, 294, 585, 5))), 0);
    QCOMPARE(NonWhite(page, place.Inside(QRect(467, 405, 125, 25))), 0);
    // The selected row without highlight, its name printed.
    QCOMPARE(NonWhite(page, place.Inside(selectedTail)), 0);
    QVERIFY(Darkest(page, place.Inside(InWindow(form->ListBox2, QRect(0, 15, 120, 15)))) < 80);
    // The labels, the places and the typed end of the title are on the page.
    QVERIFY(Darkest(page, place.Inside(QRect(539, 37, 50, 13))) < 80); // "Gemiddeld"
    QVERIFY(Darkest(page, place.Inside(QRect(8, 53, 25, 225))) < 80);  // " 1" to "15"
    QVERIFY(Darkest(page, place.Inside(QRect(300, 8, 150, 21))) < 80); // "... seizoen ..."

    QCOMPARE(form->Color(), clSilver);
    QVERIFY(form->BitBtn1->isVisible());
    QVERIFY(form->BitBtn2->isVisible());
    QCOMPARE(form->Edit1->Text(),
             QString("Tavenor competitiestand na speelweek 12 seizoen herfst en winter"));
}

void WindowPrintTest::matrixPrintsWhiteWithGridsInTheirOwnColours() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn5); // "Printen matrix"
    TForm2* form = program.Form2;
    QVERIFY(TProgram::WaitActive(form));
    const QColor face = form->Color();

    QImage page;
    QString text;
    QVERIFY(PrintOnePage(form->BitBtn1, &page, &text));
    for (const char* printed :
         {"---speler 15---", "Anna de Vries", "Bram Jansen", "Chantal Bakker"}) {
        QVERIFY2(text.contains(QString::fromUtf8(printed)), qPrintable(text));
    }
    const PagePlacement place = PagePlacement::Of(*form, RenderDpi);
    // White where the window has its button face: left of the first label, right of the
    // lower grid; and where the buttons stood.
    QCOMPARE(NonWhite(page, place.Inside(QRect(0, 0, 100, 16))), 0);
    QCOMPARE(NonWhite(page, place.Inside(QRect(568, 250, 60, 130))), 0);
    QCOMPARE(NonWhite(page, place.Inside(QRect(568, 390, 59, 63))), 0);

    // The disabled grids are printed in their own colours, not greyed: black texts
    // ("X" of Anna's own group, Bram's "3" against Anna), white data cells, silver
    // fixed cells.
    TStringGrid* grid = form->StringGrid1;
    // The cell with its lines, measured from the grid's inner corner (inside its frame).
    auto cell = [&](int col, int row) {
        return InWindow(grid, grid->CellRect(col, row)
                                  .adjusted(0, 0, 1, 1)
                                  .translated(-grid->contentsRect().topLeft()));
    };
    QCOMPARE(grid->Cell(1, 1), QString("X"));
    QCOMPARE(grid->Cell(1, 2), QString("3"));
    // Inside each cell's lines, so that only the text can be dark there.
    for (const auto& [col, row] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{0, 1}}) {
        const int darkest = Darkest(page, place.Inside(cell(col, row).adjusted(2, 2, -2, -2)));
        QVERIFY2(darkest < 100,
                 qPrintable(QStringLiteral("cell %1,%2: %3").arg(col).arg(row).arg(darkest)));
    }
    QCOMPARE(NonWhite(page, place.Inside(cell(30, 10).adjusted(2, 2, -2, -2))), 0);
    const QRect fixedCell = place.Inside(cell(0, 0));
    const int silver = qGray(page.pixel(fixedCell.center()));
    QVERIFY2(qAbs(silver - 192) <= 8, qPrintable(QString::number(silver)));

    QCOMPARE(form->Color(), face);
    QCOMPARE(face, clBtnFace());
    QVERIFY(form->BitBtn1->isVisible());
    QVERIFY(form->BitBtn2->isVisible());
}

void WindowPrintTest::rankingWithoutDefaultPrinterShowsTheErrorBox() {
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn2);
    TForm3* form = program.Form3;
    QVERIFY(TProgram::WaitActive(form));
    QVERIFY2(Scheduler.DeleteQueue(Queue), qPrintable(Scheduler.Error()));
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();

    TBoxAnswerer box(TBoxAnswerer::PressReturn());
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    QVERIFY(!box.Seen.isEmpty());
    QCOMPARE(box.Seen.front().Text, QString("There is no default printer currently selected."));
    QCOMPARE(box.Seen.front().Title, program.Application->Title());
    QCOMPARE(form->Color(), clSilver);
    QVERIFY(form->BitBtn1->isVisible());
    QVERIFY(form->BitBtn2->isVisible());
    QVERIFY(form->isVisible());
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore);
}

int main(int argc, char** argv) {
    return RunWithScheduler<WindowPrintTest>(argc, argv);
}

#include "windowprint_test.moc"
