// SPDX-License-Identifier: GPL-3.0-or-later
// The three windows and both printed pages, pixel for pixel against the committed
// pictures in reference/: a fixed league, fixed states (current cell, a selected block,
// an open cell editor, a selected ranking row), the screen scale the registration sets
// (QT_SCALE_FACTOR 1 or 2), the pages from a private CUPS scheduler rendered by pdftoppm.
// And what the screen shows after the grids' partial repaints against a whole repaint.
// A differing picture is written beside the test with a diff image (red where it
// differs). VELKOR_UPDATE_PIXELS=1 writes the pictures into reference/ instead.
#include "PrintedPage.h"
#include "SchedulerTestMain.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "edit.h"
#include "listbox.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QPrinterInfo>
#include <QStyleHints>
#include <QTest>

using namespace printtest;
using namespace qordeclar;

namespace {

const QString Queue = "velkor-pixels";
// The pages as a printer of 300 dots per inch puts them on the paper.
const int PageDpi = 300;

QString ReferenceFolder() {
    return QStringLiteral(VELKOR_SOURCE_DIR "/tests/pixels/reference");
}

bool Updating() {
    return qEnvironmentVariableIntValue("VELKOR_UPDATE_PIXELS") == 1;
}

// The centre of a cell of the main grid from its design: a 2-pixel frame, the name
// column 117 and the game columns 16 wide, every row 16 high, a line after each cell.
QPoint MainGridCell(int col, int row) {
    const int left = 2 + (col == 0 ? 0 : 118 + (col - 1) * 17);
    const int width = col == 0 ? 117 : 16;
    return {left + width / 2, 2 + row * 17 + 8};
}

// A click at a point of `widget`, delivered to the child that lies there, as the window
// system would deliver it.
void ClickAt(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = widget->childAt(at);
    if (!target) {
        target = widget;
    }
    QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(widget, at));
}

// The pointer goes to an empty corner, so that no control is drawn hovered.
void PointerAside(QWidget* window) {
    QTest::mouseMove(window, QPoint(window->width() - 1, window->height() - 1));
}

QImage Normalised(const QImage& image) {
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setDevicePixelRatio(1);
    return plain;
}

// Red where the two differ, the reference faded elsewhere.
QImage DiffImage(const QImage& reference, const QImage& actual) {
    const QSize size = reference.size().expandedTo(actual.size());
    QImage diff(size, QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool inBoth = reference.rect().contains(x, y) && actual.rect().contains(x, y);
            if (!inBoth || reference.pixel(x, y) != actual.pixel(x, y)) {
                diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                const int grey = 192 + qGray(reference.pixel(x, y)) / 4;
                diff.setPixel(x, y, qRgb(grey, grey, grey));
            }
        }
    }
    return diff;
}

int DifferingPixels(const QImage& reference, const QImage& actual) {
    if (reference.size() != actual.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            count += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
        }
    }
    return count;
}

} // namespace

class PixelsTest : public QObject {
    Q_OBJECT
public:
    explicit PixelsTest(CupsScheduler& scheduler) : Scheduler(scheduler) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsAndPages();
    void screenShowsAWholeRepaint();

private:
    // Compares `image` with the reference picture `name` at this scale; records a
    // failure (and writes the picture and its diff) when a pixel differs.
    void Compare(const QString& name, const QImage& image);
    void CompareWindow(const QString& name, TForm* window);
    // Clicks "Print" and compares the page it produced.
    void ComparePage(const QString& name, QWidget* printButton);

    CupsScheduler& Scheduler;
    QStringList Differences;
    // Where differing pictures go: the test's own folder, since the program runs in a
    // temporary one.
    QString OutputFolder;
};

void PixelsTest::initTestCase() {
    OutputFolder = QDir::currentPath();
    QVERIFY2(Scheduler.Start(), qPrintable(Scheduler.Error()));
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
    QCOMPARE(QPrinterInfo::defaultPrinterName(), Queue);
    // A steady caret, so that an open editor looks the same at every moment.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void PixelsTest::cleanupTestCase() {
    Scheduler.Stop();
}

void PixelsTest::Compare(const QString& name, const QImage& picture) {
    const QString file = QString("%1@%2x.png").arg(name).arg(qRound(qApp->devicePixelRatio()));
    const QImage image = Normalised(picture);
    if (Updating()) {
        QVERIFY(QDir().mkpath(ReferenceFolder()));
        QVERIFY(image.save(ReferenceFolder() + "/" + file));
        qInfo("written %s", qPrintable(file));
        return;
    }
    const QImage reference(ReferenceFolder() + "/" + file);
    QVERIFY2(!reference.isNull(), qPrintable("no reference picture " + file));
    const QImage wanted = Normalised(reference);
    const int differing = DifferingPixels(wanted, image);
    if (differing != 0) {
        image.save(OutputFolder + "/" + file);
        DiffImage(wanted, image)
            .save(OutputFolder + "/" + QString(file).replace(".png", "-diff.png"));
        Differences << QString("%1: %2").arg(
            file, differing < 0 ? QString("size %1x%2 instead of %3x%4")
                                      .arg(image.width())
                                      .arg(image.height())
                                      .arg(wanted.width())
                                      .arg(wanted.height())
                                : QString("%1 pixels differ").arg(differing));
    }
}

void PixelsTest::CompareWindow(const QString& name, TForm* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    PointerAside(window);
    QCoreApplication::processEvents();
    Compare(name, window->grab().toImage());
}

void PixelsTest::ComparePage(const QString& name, QWidget* printButton) {
    const qsizetype before = Scheduler.SpooledDocuments().size();
    TBoxAnswerer unexpected(TBoxAnswerer::PressReturn());
    QTest::mouseClick(printButton, Qt::LeftButton);
    QVERIFY2(unexpected.Seen.isEmpty(), qPrintable(unexpected.FirstText()));
    QTRY_COMPARE(Scheduler.SpooledDocuments().size(), before + 1);
    QString error;
    const QImage page = RenderPage(Scheduler.SpooledDocuments().last(), PageDpi, &error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    Compare(name, page);
}

void PixelsTest::windowsAndPages() {
    TProgram program(EightPlayersWithAccentAndForeignCode());
    QVERIFY(program.Start());
    TForm1* main = program.Form1;

    // At start: player 1, the grid focused with its current cell at column 1, row 1.
    CompareWindow("main-start", main);

    // Player 3 chosen; a block of four cells selected from row 2, column 2.
    program.SpinTo(3);
    QCOMPARE(program.League.SelectedPlayer, 3);
    ClickAt(main->StringGrid1, MainGridCell(2, 2));
    TProgram::Key(Qt::Key_Right, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Down, Qt::ShiftModifier);
    CompareWindow("main-block", main);

    // The cell editor open on row 5, column 4 after a typed "1".
    ClickAt(main->StringGrid1, MainGridCell(4, 5));
    TProgram::Type("1");
    QVERIFY(main->StringGrid1->EditorOpen());
    CompareWindow("main-editor", main);

    // The focus in the name field, the editor closed by it.
    TProgram::Click(main->Edit1);
    QVERIFY(!main->StringGrid1->EditorOpen());
    CompareWindow("main-name", main);

    TProgram::Click(main->BitBtn5); // "Printen matrix"
    QVERIFY(TProgram::WaitActive(program.Form2));
    CompareWindow("matrix", program.Form2);
    ComparePage("matrix-page", program.Form2->BitBtn1);
    TProgram::Click(program.Form2->BitBtn2); // "Terug"
    QVERIFY(TProgram::WaitActive(main));

    QVERIFY(program.ShowRanking());
    TForm3* ranking = program.Form3;
    // The second row of the names selected, with the focus frame.
    ClickAt(ranking->ListBox2, QPoint(20, 22));
    CompareWindow("ranking", ranking);
    ComparePage("ranking-page", ranking->BitBtn1);

    QVERIFY2(Differences.isEmpty(), qPrintable(Differences.join("; ")));
}

// What the window shows on the screen, once every repaint that is due has been done: the
// offscreen platform's backing store is an image (its own grabWindow is read at the
// unscaled size, so it cannot serve at scale 2).
QImage OnScreen(QWidget* window) {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const auto* image = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
    return image ? Normalised(*image) : QImage();
}

// The grids repaint only the cells that change, with the lines around them: after every
// keystroke, spinner step, move and selection what is on the screen is what a whole
// repaint of the window draws.
void PixelsTest::screenShowsAWholeRepaint() {
    TProgram program(EightPlayersWithAccentAndForeignCode());
    QVERIFY(program.Start());
    TForm1* main = program.Form1;
    QVERIFY(QTest::qWaitForWindowExposed(main));
    PointerAside(main);
    int step = 0;
    // Empty when the screen shows the whole repaint, else what differs.
    const auto differs = [this, &step](QWidget* window, const char* what) {
        ++step;
        const QImage screen = OnScreen(window);
        const QImage whole = Normalised(window->grab().toImage());
        const int differing = DifferingPixels(whole, screen);
        if (differing == 0) {
            return QString();
        }
        const QString file = QString("%1/partial-%2@%3x")
                                 .arg(OutputFolder)
                                 .arg(step)
                                 .arg(qRound(qApp->devicePixelRatio()));
        screen.save(file + ".png");
        DiffImage(whole, screen).save(file + "-diff.png");
        return QString("step %1 (%2): %3")
            .arg(step)
            .arg(what)
            .arg(differing < 0 ? QString("size %1x%2 on the screen, %3x%4 repainted")
                                     .arg(screen.width())
                                     .arg(screen.height())
                                     .arg(whole.width())
                                     .arg(whole.height())
                               : QString("%1 pixels differ").arg(differing));
    };
#define CHECK_SCREEN(window, what)                                                                 \
    do {                                                                                           \
        const QString difference = differs(window, what);                                          \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)
    CHECK_SCREEN(main, "start");
    ClickAt(main->StringGrid1, MainGridCell(3, 4));
    CHECK_SCREEN(main, "cell clicked");
    TProgram::Type("3");
    CHECK_SCREEN(main, "digit typed");
    TProgram::Key(Qt::Key_Right);
    TProgram::Type("1");
    TProgram::Key(Qt::Key_Down);
    CHECK_SCREEN(main, "digits and arrows");
    TProgram::Key(Qt::Key_Backspace);
    TProgram::Key(Qt::Key_Return);
    CHECK_SCREEN(main, "cell emptied");
    TProgram::Key(Qt::Key_Left, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Up, Qt::ShiftModifier);
    TProgram::Key(Qt::Key_Up, Qt::ShiftModifier);
    CHECK_SCREEN(main, "block selected");
    TProgram::Key(Qt::Key_Tab);
    TProgram::Key(Qt::Key_End);
    CHECK_SCREEN(main, "block dropped");
    for (const int player : {2, 3, 9, 8}) {
        program.SpinTo(player);
        CHECK_SCREEN(main, "spinner step");
    }
    TProgram::Click(main->Edit1);
    CHECK_SCREEN(main, "focus to the name field");
    TProgram::Type("x");
    CHECK_SCREEN(main, "name typed");
    ClickAt(main->StringGrid1, MainGridCell(6, 15));
    TProgram::Type("0");
    CHECK_SCREEN(main, "last cell typed");
    TProgram::Click(main->BitBtn5); // "Printen matrix"
    QVERIFY(TProgram::WaitActive(program.Form2));
    PointerAside(program.Form2);
    CHECK_SCREEN(program.Form2, "matrix shown");
    TProgram::Click(program.Form2->BitBtn2); // "Terug"
    QVERIFY(TProgram::WaitActive(main));
    program.SpinTo(4);
    CHECK_SCREEN(main, "back from the matrix, spinner step");
#undef CHECK_SCREEN
}

int main(int argc, char** argv) {
    return RunWithScheduler<PixelsTest>(argc, argv);
}

#include "pixels_test.moc"
