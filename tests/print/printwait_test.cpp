// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the ranking window while the print service is slow or hangs: every wait is
// bounded (5 s to find the default destination, 30 s without progress while the page is
// handed over), the windows keep being painted under the busy cursor meanwhile, they take
// no input, and a second "Print" is answered "Printing in progress". The services: a
// socket that accepts connections and never answers, this test's own scheduler stopped
// (SIGSTOP) for good during the hand-over, and that scheduler in short pulses.
// These tests wait for the program's bounds, about 40 seconds in all.
#include "SchedulerTestMain.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "formprint.h"
#include "listbox.h"
#include "printservice.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace printtest;
using namespace qordeclar;

namespace {

const QString Queue = "velkor-raw";

// A Unix socket that takes connections (the kernel completes them into its backlog) and
// never reads or answers.
class TSilentService {
public:
    TSilentService() {
        Path_ = Folder_.filePath("silent.sock");
        Fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = Path_.toLocal8Bit();
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        Listening_ = Fd_ >= 0 &&
                     bind(Fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(Fd_, 64) == 0;
    }
    ~TSilentService() {
        if (Fd_ >= 0) {
            close(Fd_);
        }
    }
    TSilentService(const TSilentService&) = delete;
    TSilentService& operator=(const TSilentService&) = delete;
    bool Listening() const { return Listening_; }
    QString Path() const { return Path_; }

private:
    QTemporaryDir Folder_;
    QString Path_;
    int Fd_ = -1;
    bool Listening_ = false;
};

// The scheduler in pulses: stopped for `stopped`, running for `running`, until the end,
// after which it runs.
class TPulses {
public:
    TPulses(qint64 pid, std::chrono::milliseconds stopped, std::chrono::milliseconds running)
        : Thread_([this, pid, stopped, running] {
              while (!Done_) {
                  kill(pid_t(pid), SIGSTOP);
                  std::this_thread::sleep_for(stopped);
                  kill(pid_t(pid), SIGCONT);
                  std::this_thread::sleep_for(running);
              }
          }) {}
    ~TPulses() {
        Done_ = true;
        Thread_.join();
    }
    TPulses(const TPulses&) = delete;
    TPulses& operator=(const TPulses&) = delete;

private:
    std::atomic<bool> Done_{false};
    std::thread Thread_;
};

// What the program did while a print was waiting, seen from a timer of the test that
// runs only when the program handles events.
struct TWhileWaiting {
    int Ticks = 0;          // timer events handled while the window was white
    int Paints = 0;         // paints of the main window in that time
    bool BusyCursor = true; // the busy cursor each time
    bool SecondPrintTried = false;
    bool TypingIgnored = true;
};

class TPaintCounter : public QObject {
public:
    int* Count = nullptr;
    bool Counting = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (Counting && event->type() == QEvent::Paint) {
            ++*Count;
        }
        return false;
    }
};

} // namespace

class PrintWaitTest : public QObject {
    Q_OBJECT
public:
    explicit PrintWaitTest(CupsScheduler& scheduler) : Scheduler(scheduler) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void silentServiceMeansNoDefaultPrinter();
    void handOverStoppedForGood();
    void slowServicePrintsThePage();

private:
    // Opens the ranking and the matrix window, clicks the ranking's "Print" and, while it
    // waits, watches the program and tries the matrix's "Print" and typing into the main
    // grid once. `whilePrinting` runs when the window has turned white for the page.
    void PrintWatched(TProgram& program, TWhileWaiting& seen,
                      const std::function<void()>& whilePrinting, qint64* elapsed);

    CupsScheduler& Scheduler;
};

void PrintWaitTest::initTestCase() {
    QVERIFY2(Scheduler.Start(), qPrintable(Scheduler.Error()));
}

void PrintWaitTest::init() {
    qputenv("CUPS_SERVER", Scheduler.SocketPath().toLocal8Bit());
    QVERIFY2(Scheduler.EnsureDefaultQueue(Queue), qPrintable(Scheduler.Error()));
}

void PrintWaitTest::cleanupTestCase() {
    qputenv("CUPS_SERVER", Scheduler.SocketPath().toLocal8Bit());
    Scheduler.Stop();
}

void PrintWaitTest::PrintWatched(TProgram& program, TWhileWaiting& seen,
                                 const std::function<void()>& whilePrinting, qint64* elapsed) {
    TForm1* main = program.Form1;
    TForm3* ranking = program.Form3;
    TProgram::Click(main->BitBtn5);
    QVERIFY(TProgram::WaitActive(program.Form2));
    TProgram::Click(main->BitBtn2);
    QVERIFY(TProgram::WaitActive(ranking));
    const QString cell = main->StringGrid1->Cell(1, 2);

    TPaintCounter paints;
    paints.Count = &seen.Paints;
    main->installEventFilter(&paints);
    bool started = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ranking->Color() != clWhite) {
            return;
        }
        if (!started) {
            started = true;
            if (whilePrinting) {
                whilePrinting();
            }
        }
        ++seen.Ticks;
        paints.Counting = true;
        main->update();
        const QCursor* cursor = QApplication::overrideCursor();
        seen.BusyCursor = seen.BusyCursor && cursor && cursor->shape() == Qt::WaitCursor;
        if (seen.Ticks == 3) {
            seen.SecondPrintTried = true;
            QTest::mouseClick(program.Form2->BitBtn1, Qt::LeftButton);
            QTest::keyClick(main->StringGrid1, Qt::Key_3);
            seen.TypingIgnored = main->StringGrid1->Cell(1, 2) == cell;
        }
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(ranking->BitBtn1, Qt::LeftButton);
    *elapsed = clock.elapsed();
    watch.stop();
    main->removeEventFilter(&paints);

    // Back as it was, also while the error box is up.
    QCOMPARE(ranking->Color(), clSilver);
    QVERIFY(ranking->BitBtn1->isVisible());
    QVERIFY(ranking->BitBtn2->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void PrintWaitTest::silentServiceMeansNoDefaultPrinter() {
    TSilentService silent;
    QVERIFY(silent.Listening());
    qputenv("CUPS_SERVER", silent.Path().toLocal8Bit());
    TProgram program(ThreePlayers());
    TBoxAnswerer boxes(TBoxAnswerer::PressReturn());
    QVERIFY(program.Start());
    TWhileWaiting seen;
    qint64 elapsed = 0;
    PrintWatched(program, seen, {}, &elapsed);
    QVERIFY2(elapsed >= TPrintService::LookupMilliseconds &&
                 elapsed < TPrintService::LookupMilliseconds + 4000,
             qPrintable(QString::number(elapsed)));
    QStringList texts;
    for (const TBoxSeen& box : boxes.Seen) {
        texts << box.Text;
    }
    QCOMPARE(texts, QStringList({"Printing in progress.",
                                 "There is no default printer currently selected."}));
    QVERIFY(seen.SecondPrintTried);
    QVERIFY(seen.Ticks >= 10);
    QVERIFY(seen.Paints >= 5);
    QVERIFY(seen.BusyCursor);
    QVERIFY(seen.TypingIgnored);
}

void PrintWaitTest::handOverStoppedForGood() {
    TProgram program(ThreePlayers());
    TBoxAnswerer boxes(TBoxAnswerer::PressReturn());
    QVERIFY(program.Start());
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    const qint64 pid = Scheduler.ProcessId();
    bool stopped = false;
    struct TContinue {
        qint64 Pid;
        ~TContinue() { kill(pid_t(Pid), SIGCONT); }
    } resume{pid};
    TWhileWaiting seen;
    qint64 elapsed = 0;
    // The destination and its paper are found before the window is drawn for the page;
    // the hand-over follows.
    struct TStopWhenDrawn : QObject {
        std::function<void()> OnPaint;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                OnPaint();
            }
            return false;
        }
    } stopWhenDrawn;
    TListBox* list = program.Form3->ListBox2;
    stopWhenDrawn.OnPaint = [&] {
        if (IsBeingPrinted(list) && !stopped) {
            stopped = kill(pid_t(pid), SIGSTOP) == 0;
        }
    };
    list->installEventFilter(&stopWhenDrawn);
    PrintWatched(program, seen, {}, &elapsed);
    list->removeEventFilter(&stopWhenDrawn);
    kill(pid_t(pid), SIGCONT);
    QVERIFY(stopped);
    QVERIFY2(elapsed >= TPrintService::HandOverMilliseconds &&
                 elapsed < TPrintService::HandOverMilliseconds + 6000,
             qPrintable(QString::number(elapsed)));
    QCOMPARE(boxes.Seen.size(), qsizetype(2));
    QCOMPARE(boxes.Seen[0].Text, QStringLiteral("Printing in progress."));
    QCOMPARE(boxes.Seen[1].Text, QStringLiteral("Printer selected is not valid."));
    QVERIFY(seen.Ticks >= 50);
    QVERIFY(seen.BusyCursor);
    QVERIFY(seen.TypingIgnored);
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore);
}

void PrintWaitTest::slowServicePrintsThePage() {
    TProgram program(ThreePlayers());
    TBoxAnswerer boxes(TBoxAnswerer::PressReturn());
    QVERIFY(program.Start());
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    TWhileWaiting seen;
    qint64 elapsed = 0;
    {
        using namespace std::chrono_literals;
        const TPulses pulses(Scheduler.ProcessId(), 300ms, 60ms);
        PrintWatched(program, seen, {}, &elapsed);
    }
    // How long each answer takes is up to the pulses: a second "Print" may or may not
    // have come in time to be refused; nothing else is said.
    for (const TBoxSeen& box : boxes.Seen) {
        QCOMPARE(box.Text, QStringLiteral("Printing in progress."));
    }
    QVERIFY(seen.BusyCursor);
    QVERIFY(seen.TypingIgnored);
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore + 1);
}

int main(int argc, char** argv) {
    return RunWithScheduler<PrintWaitTest>(argc, argv);
}

#include "printwait_test.moc"
