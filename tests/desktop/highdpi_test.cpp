// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a screen scaled by 2 (QT_SCALE_FACTOR=2, set by the test's registration):
// every window keeps its layout in logical pixels and so scales evenly, the button
// pictures are drawn with every pixel doubled rather than smoothed, and a printed report
// keeps the window's size in inches.
#include "PrintedPage.h"
#include "SchedulerTestMain.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "updown.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPrinterInfo>
#include <QTest>

using namespace printtest;

namespace {

const QString Queue = "velkor-highdpi";

// Whether `large` is `small` with every pixel made a `scale` by `scale` block.
bool PixelsMultiplied(const QImage& small, const QImage& large, int scale, QString* where) {
    if (large.size() != small.size() * scale) {
        *where = QString("size %1x%2").arg(large.width()).arg(large.height());
        return false;
    }
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            if (large.pixel(x, y) != small.pixel(x / scale, y / scale)) {
                *where = QString("pixel %1,%2").arg(x).arg(y);
                return false;
            }
        }
    }
    return true;
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT
public:
    explicit HighDpiTest(CupsScheduler& scheduler) : Scheduler(scheduler) {}

private slots:
    void initTestCase();
    void cleanup();
    void windowScalesEvenly_data();
    void windowScalesEvenly();
    void buttonPictureStaysSharp_data();
    void buttonPictureStaysSharp();
    void printedRankingKeepsItsSizeInInches();

private:
    CupsScheduler& Scheduler;
    std::unique_ptr<TProgram> Program;
};

void HighDpiTest::initTestCase() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QVERIFY2(Scheduler.Start(), qPrintable(Scheduler.Error()));
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
    QCOMPARE(QPrinterInfo::defaultPrinterName(), Queue);
    Program = std::make_unique<TProgram>();
    QVERIFY(Program->Start());
}

void HighDpiTest::cleanup() {
    for (TForm* report : {static_cast<TForm*>(Program->Form2), static_cast<TForm*>(Program->Form3)})
        report->hide();
}

void HighDpiTest::windowScalesEvenly_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QSize>("clientSize"); // the outer size less the frame, in logical pixels
    QTest::newRow("main window") << 1 << QSize(356 - 8, 371 - 27);
    QTest::newRow("ranking") << 3 << QSize(605 - 8, 465 - 27);
}

// The window keeps its design size and its controls their places in logical pixels,
// and its picture has twice as many pixels each way.
void HighDpiTest::windowScalesEvenly() {
    QFETCH(int, window);
    QFETCH(QSize, clientSize);
    TForm* form = window == 1 ? static_cast<TForm*>(Program->Form1) : Program->Form3;
    form->show();
    QCOMPARE(form->size(), clientSize);
    QCOMPARE(form->devicePixelRatio(), 2);
    QCOMPARE(form->grab().size(), clientSize * 2);
    if (window == 1) {
        QCOMPARE(Program->Form1->BitBtn1->geometry(), QRect(232, 264, 113, 25));
        QCOMPARE(Program->Form1->UpDown1->geometry(), QRect(146, 315, 79, 21));
    } else {
        QCOMPARE(Program->Form3->BitBtn1->geometry(), QRect(467, 405, 59, 25));
    }
}

void HighDpiTest::buttonPictureStaysSharp_data() {
    QTest::addColumn<QWidget*>("button");
    QTest::addColumn<int>("mode");
    const struct {
        const char* name;
        TBitBtn* button;
    } buttons[] = {
        {"Berekenen", Program->Form1->BitBtn1},
        {"Printen ranglijst", Program->Form1->BitBtn2},
        {"Bewaar + stop", Program->Form1->BitBtn4},
        {"Printen matrix", Program->Form1->BitBtn5},
        {"Wis alle uitslagen", Program->Form1->BitBtn6},
        {"matrix Print", Program->Form2->BitBtn1},
        {"matrix Terug", Program->Form2->BitBtn2},
        {"ranking Print", Program->Form3->BitBtn1},
        {"ranking Terug", Program->Form3->BitBtn2},
    };
    for (const auto& b : buttons) {
        QTest::addRow("%s", b.name) << static_cast<QWidget*>(b.button) << int(QIcon::Normal);
        QTest::addRow("%s greyed", b.name)
            << static_cast<QWidget*>(b.button) << int(QIcon::Disabled);
    }
}

// What the button draws at a device pixel ratio of 2 is its 16 by 16 picture with every
// pixel doubled, transparency included.
void HighDpiTest::buttonPictureStaysSharp() {
    QFETCH(QWidget*, button);
    QFETCH(int, mode);
    const QIcon icon = static_cast<TBitBtn*>(button)->icon();
    const QSize size(16, 16);
    const QImage picture =
        icon.pixmap(size, 1.0, QIcon::Mode(mode)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage scaled =
        icon.pixmap(size, 2.0, QIcon::Mode(mode)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), size);
    QString where;
    QVERIFY2(PixelsMultiplied(picture, scaled, 2, &where), qPrintable(where));
}

// Printing uses the window's size in logical pixels at the screen's logical 96 dots per
// inch, whatever the scale: the page shows the window as large, in inches, as at scale 1.
void HighDpiTest::printedRankingKeepsItsSizeInInches() {
    TProgram::Click(Program->Form1->BitBtn2); // "Printen ranglijst"
    QVERIFY(TProgram::WaitActive(Program->Form3));
    const qsizetype before = Scheduler.SpooledDocuments().size();
    TProgram::Click(Program->Form3->BitBtn1); // "Print"
    const QStringList documents = Scheduler.SpooledDocuments();
    QCOMPARE(documents.size(), before + 1);
    QString error;
    // Texts and lines, no picture; the words where the window has them, in inches.
    QCOMPARE(ReadPictures(documents.last(), &error).size(), 0);
    const QList<PdfWord> words = ReadWords(documents.last(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    auto box = [&words](const QString& text) {
        for (const PdfWord& word : words) {
            if (word.Text == text) {
                return word.Box;
            }
        }
        return QRectF();
    };
    const double pointsPerPixel = 72.0 / 96;
    const QRectF average = box("Gemiddeld"); // Label9 at 539, 37
    QVERIFY2(qAbs(average.left() - 539 * pointsPerPixel) < 3,
             qPrintable(QString::number(average.left())));
    QVERIFY2(qAbs(average.top() - 37 * pointsPerPixel) < 3,
             qPrintable(QString::number(average.top())));
    const QRectF last = box("15"); // the place in the fifteenth row of ListBox1, from 263 down
    QVERIFY2(qAbs(last.top() - 263 * pointsPerPixel) < 4, qPrintable(QString::number(last.top())));
    QVERIFY2(qAbs(last.left() - 10 * pointsPerPixel) < 3, qPrintable(QString::number(last.left())));
}

int main(int argc, char** argv) {
    return RunWithScheduler<HighDpiTest>(argc, argv);
}

#include "highdpi_test.moc"
