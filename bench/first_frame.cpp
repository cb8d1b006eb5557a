// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the start-up benchmark's programs only (the floor and a copy of velkor
// built from velkor.cpp), never into velkor itself: when the application object is
// made, it starts watching for the first frame of a window that is painted after that
// window's activation has been handled (for velkor: after FormActivate has loaded the
// league and shown player 1). Once that frame is complete it writes the moment, in
// CLOCK_MONOTONIC nanoseconds, to standard output as "frame NS" and ends the process
// at once, so that every run ends at the same point.
//
// With FIRST_FRAME_UNTIL=idle in the environment it goes on after the frame until the
// event loop has nothing left to do (no posted event, no due timer, no window-system
// event waiting: what the program does of its own accord after its first frame is
// done), writes that moment as "idle NS" and ends there.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {

void Print(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", what, now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

[[noreturn]] void ReportIdle() {
    Print("idle");
    _exit(0);
}

// Qt's event loop on Linux is GLib's main loop: a source of GLib's lowest priority runs
// only once no source of Qt's (posted events, timers, including zero-time ones, which Qt
// runs at idle priority, the window system's socket) is ready. GLib is already loaded
// with Qt Core, so it is looked up rather than linked.
bool WhenIdle() {
    using TSourceFunction = int (*)(void*);
    using TIdleAdd = unsigned (*)(int, TSourceFunction, void*, void (*)(void*));
    auto* add = reinterpret_cast<TIdleAdd>(dlsym(RTLD_DEFAULT, "g_idle_add_full"));
    if (!add) {
        return false;
    }
    constexpr int LowestPriority = 300; // G_PRIORITY_LOW
    add(
        LowestPriority, [](void*) -> int { ReportIdle(); }, nullptr, nullptr);
    return true;
}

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
        Print("frame");
        const char* until = std::getenv("FIRST_FRAME_UNTIL");
        if (until && std::strcmp(until, "idle") == 0) {
            if (WhenIdle()) {
                return;
            }
            std::fprintf(stderr, "first_frame: not on GLib's event loop\n");
            _exit(1);
        }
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
