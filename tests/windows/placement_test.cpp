// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows appear at their first showing: the frame as the window manager draws
// it (the offscreen platform draws one too) centred on the screen's available area, or,
// on a screen smaller than the window, with its top-left corner inside that area; later
// showings keep the place the user gave. Run on an ordinary screen and on a 240 by 160
// one (small-screen.json).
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

QTEST_MAIN(PlacementTest)
#include "placement_test.moc"
