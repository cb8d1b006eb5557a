// SPDX-License-Identifier: GPL-3.0-or-later
// Work that waits for the main window's first frame: it runs once, only after the main
// window has been activated and has drawn itself (at once when asked after that frame),
// and not at all when the object it belongs to is gone by then.
#include "application.h"
#include "form.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// Counts the main window's paints, and what they were when the work ran.
class TPaintCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Paints;
        }
        return false;
    }
    int Paints = 0;
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void afterFirstFrameRunsOnceAfterThatFrame();
    void afterFirstFrameSkipsWorkWhoseOwnerIsGone();
};

void ApplicationTest::afterFirstFrameRunsOnceAfterThatFrame() {
    TApplication application;
    TForm* main = application.CreateForm<TForm>();
    main->resize(200, 100);
    TPaintCount count;
    main->installEventFilter(&count);
    int runs = 0;
    int paintsAtRun = -1;
    application.AfterFirstFrame(main, [&] {
        ++runs;
        paintsAtRun = count.Paints;
    });
    QTest::qWait(50);
    QCOMPARE(runs, 0); // nothing shown, nothing drawn
    application.ShowMainForm();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTRY_COMPARE(runs, 1);
    QVERIFY2(paintsAtRun >= 1, "the work ran before the main window's first frame");
    main->repaint();
    QTest::qWait(50);
    QCOMPARE(runs, 1);

    // Asked once that frame is past, it runs without waiting for another frame.
    int late = 0;
    application.AfterFirstFrame(main, [&late] { ++late; });
    QCOMPARE(late, 0);
    QTRY_COMPARE(late, 1);
    QCOMPARE(runs, 1);
}

void ApplicationTest::afterFirstFrameSkipsWorkWhoseOwnerIsGone() {
    TApplication application;
    TForm* main = application.CreateForm<TForm>();
    main->resize(200, 100);
    auto owner = std::make_unique<QObject>();
    int gone = 0, kept = 0;
    application.AfterFirstFrame(owner.get(), [&gone] { ++gone; });
    application.AfterFirstFrame(main, [&kept] { ++kept; });
    owner.reset();
    application.ShowMainForm();
    QTRY_COMPARE(kept, 1);
    QCOMPARE(gone, 0);
}

QTEST_MAIN(ApplicationTest)
#include "application_test.moc"
