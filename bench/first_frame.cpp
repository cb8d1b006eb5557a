// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the start-up benchmark's programs only (the floor and a copy of velkor
// built from velkor.cpp), never into velkor itself: when the application object is
// made, it starts watching for the first frame of a window that is painted after that
// window's activation has been handled (for velkor: after FormActivate has loaded the
// league and shown player 1). Once that frame is complete it writes the moment, in
// CLOCK_MONOTONIC nanoseconds, to standard output as "frame NS" and ends the process
// at once, so that every run ends at the same point.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstFrameWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (event->type() == QEvent::WindowActivate) {
            Activated_ = true;
        } else if (event->type() == QEvent::Paint && Activated_ && !Done_) {
            // The children are painted after the window itself, in the same frame; a
            // queued call runs once the whole frame has been handled.
            Done_ = true;
            QMetaObject::invokeMethod(this, &FirstFrameWatch::Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("frame %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        _exit(0);
    }

    bool Activated_ = false;
    bool Done_ = false;
};

void WatchFirstFrame() {
    QCoreApplication::instance()->installEventFilter(
        new FirstFrameWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchFirstFrame)
