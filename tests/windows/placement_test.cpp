// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows appear at their first showing: the frame as the window manager draws
// it (the offscreen platform draws one too) centred on the screen's available area, or,
// on a screen smaller than the window, with its top-left corner inside that area; later
// showings keep the place the user gave. Run on an ordinary screen and on a 240 by 160
// one (small-screen.json). A minimised report window that its command shows again is
// restored and comes to the front.
#include "programfixture.h"

#include "bitbtn.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

bool Fits(const QRect& frame, const QRect& area) {
    return frame.width() <= area.width() && frame.height() <= area.height();
}

// Checks the placement rule for a window at its first showing.
void CheckPlaced(QWidget* window) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(frame != window->geometry(), "the platform draws no frame to centre");
    if (Fits(frame, area)) {
        const int left = frame.left() - area.left();
        const int right = area.right() - frame.right();
        const int top = frame.top() - area.top();
        const int bottom = area.bottom() - frame.bottom();
        QVERIFY2(std::abs(left - right) <= 1,
                 qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        QVERIFY2(std::abs(top - bottom) <= 1,
                 qPrintable(QStringLiteral("top %1, bottom %2").arg(top).arg(bottom)));
    } else {
        QVERIFY(area.contains(frame.topLeft()));
        // A window that fits in one direction is centred in it.
        if (frame.width() <= area.width()) {
            QVERIFY(std::abs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1);
        } else {
            QCOMPARE(frame.left(), area.left());
        }
        if (frame.height() <= area.height()) {
            QVERIFY(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1);
        } else {
            QCOMPARE(frame.top(), area.top());
        }
    }
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void firstShowing();
    void laterShowingsKeepThePlace();
    void minimisedReportComesBack_data();
    void minimisedReportComesBack();
};

void PlacementTest::firstShowing() {
    TProgram program;
    QVERIFY(program.Start());
    CheckPlaced(program.Form1);
    TProgram::Click(program.Form1->BitBtn5);
    QVERIFY(TProgram::WaitActive(program.Form2));
    CheckPlaced(program.Form2);
    TProgram::Click(program.Form2->BitBtn2);
    QVERIFY(TProgram::WaitActive(program.Form1));
    TProgram::Click(program.Form1->BitBtn2);
    QVERIFY(TProgram::WaitActive(program.Form3));
    CheckPlaced(program.Form3);
}

void PlacementTest::laterShowingsKeepThePlace() {
    TProgram program;
    QVERIFY(program.Start());
    TProgram::Click(program.Form1->BitBtn2);
    QVERIFY(TProgram::WaitActive(program.Form3));
    program.Form3->move(program.Form3->pos() + QPoint(7, 5));
    const QPoint moved = program.Form3->pos();
    TProgram::Click(program.Form3->BitBtn2);
    QVERIFY(TProgram::WaitActive(program.Form1));
    TProgram::Click(program.Form1->BitBtn2);
    QVERIFY(TProgram::WaitActive(program.Form3));
    QCOMPARE(program.Form3->pos(), moved);
}

void PlacementTest::minimisedReportComesBack_data() {
    QTest::addColumn<bool>("matrix"); // else the ranking window
    QTest::addColumn<bool>("maximised");
    QTest::newRow("ranking") << false << false;
    QTest::newRow("matrix") << true << false;
    QTest::newRow("maximised ranking") << false << true;
}

void PlacementTest::minimisedReportComesBack() {
    QFETCH(bool, matrix);
    QFETCH(bool, maximised);
    TProgram program;
    QVERIFY(program.Start());
    QWidget* command = matrix ? static_cast<QWidget*>(program.Form1->BitBtn5)
                              : static_cast<QWidget*>(program.Form1->BitBtn2);
    TForm* report = matrix ? static_cast<TForm*>(program.Form2) : program.Form3;
    TProgram::Click(command);
    QVERIFY(TProgram::WaitActive(report));
    if (maximised) {
        report->showMaximized();
        QTRY_VERIFY(report->isMaximized());
    }
    report->showMinimized();
    QTRY_VERIFY(report->isMinimized());
    program.Form1->activateWindow();
    QVERIFY(TProgram::WaitActive(program.Form1));

    TProgram::Click(command);
    QVERIFY(report->isVisible());
    QVERIFY(!report->isMinimized());
    QCOMPARE(report->isMaximized(), maximised);
    QVERIFY(TProgram::WaitActive(report));
}

QTEST_MAIN(PlacementTest)
#include "placement_test.moc"
