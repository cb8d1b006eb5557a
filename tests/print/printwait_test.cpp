// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a report window while the print service is slow or hangs: every wait is
// bounded (5 s to find the default destination, 30 s without progress while the page is
// handed over), the windows keep working under the busy cursor meanwhile, a second
// "Print" is answered "Printing in progress", a command that would refill or hide the
// window being printed waits until the print has ended, and a box shown meanwhile holds
// neither the hand-over nor its bounds up. The services: a socket that accepts
// connections and never answers, this test's own scheduler stopped (SIGSTOP) during the
// hand-over, for good or for 3 seconds, and that scheduler in short pulses.
// These tests wait for the program's bounds and pauses, about 80 seconds in all.
#include "SchedulerTestMain.h"
#include "programfixture.h"

#include "bitbtn.h"
#include "colors.h"
#include "edit.h"
#include "formprint.h"
#include "listbox.h"
#include "printservice.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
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

// Stops the scheduler once `watched`, a control of the window to be printed, is drawn for
// the page (the destination and its paper are found by then; the hand-over follows), and
// lets it go on `pause` later, or at the end when there is no pause.
class TStopAtPage : public QObject {
public:
    TStopAtPage(qint64 pid, QWidget* watched, std::optional<std::chrono::milliseconds> pause)
        : Pid_(pid), Watched_(watched), Pause_(pause) {
        watched->installEventFilter(this);
    }
    ~TStopAtPage() override {
        Watched_->removeEventFilter(this);
        if (Resume_.joinable()) {
            Resume_.join();
        }
        kill(pid_t(Pid_), SIGCONT);
    }
    TStopAtPage(const TStopAtPage&) = delete;
    TStopAtPage& operator=(const TStopAtPage&) = delete;
    bool Stopped() const { return Stopped_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && IsBeingPrinted(Watched_) && !Stopped_) {
            Stopped_ = kill(pid_t(Pid_), SIGSTOP) == 0;
            if (Stopped_ && Pause_) {
                // On a thread of its own, which no event loop of the program can hold up.
                Resume_ = std::thread([pid = Pid_, pause = *Pause_] {
                    std::this_thread::sleep_for(pause);
                    kill(pid_t(pid), SIGCONT);
                });
            }
        }
        return false;
    }

private:
    qint64 Pid_;
    QWidget* Watched_;
    std::optional<std::chrono::milliseconds> Pause_;
    bool Stopped_ = false;
    std::thread Resume_;
};

// The report window `name` ("ranking", "matrix") with its two buttons and a control that
// the page shows.
struct TReport {
    TForm* Window;
    TBitBtn* Print;
    TBitBtn* Back;
    QWidget* Content;
    QColor Design;
};

TReport Report(TProgram& program, const QString& name) {
    if (name == "ranking") {
        TForm3* ranking = program.Form3;
        return {ranking, ranking->BitBtn1, ranking->BitBtn2, ranking->ListBox2, clSilver};
    }
    TForm2* matrix = program.Form2;
    return {matrix, matrix->BitBtn1, matrix->BitBtn2, matrix->StringGrid1, clBtnFace()};
}

bool LooksAsDesigned(const TReport& report) {
    return report.Window->Color() == report.Design && !report.Print->isHidden() &&
           !report.Back->isHidden();
}

// Both report windows open, the ranking on top.
bool OpenBoth(TProgram& program) {
    TProgram::Click(program.Form1->BitBtn5);
    if (!TProgram::WaitActive(program.Form2)) {
        return false;
    }
    TProgram::Click(program.Form1->BitBtn2);
    return TProgram::WaitActive(program.Form3);
}

// The error boxes are answered by Return; while one is up the test waits (at most a
// minute) for the print to end, and notes whether it did and when.
struct TBoxesHeldOpen {
    explicit TBoxesHeldOpen(const TReport& printed)
        : Boxes(TBoxAnswerer::PressReturn([this, printed] {
              if (!EndedUnderBox) {
                  EndedUnderBox =
                      QTest::qWaitFor([&] { return LooksAsDesigned(printed); }, Patience);
                  EndedAfter = Clock.elapsed();
              }
          })) {
        Clock.start();
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TBoxSeen& box : Boxes.Seen) {
            texts << box.Text;
        }
        return texts;
    }
    static constexpr int Patience = 60000;
    QElapsedTimer Clock; // from the click on "Print"
    bool EndedUnderBox = false;
    qint64 EndedAfter = -1;
    TBoxAnswerer Boxes;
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

    void commandDuringPrint_data();
    void commandDuringPrint();
    void boundsEndThePrintUnderABox_data();
    void boundsEndThePrintUnderABox();
    void slowServicePrintsThePage();

private:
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

// What a command does while a print waits for the stopped scheduler, which goes on 3 s
// later: "refused" shows "Printing in progress" (its box stays up until the print has
// ended), "waits" returns once the print has ended and then does its work, "runs" does
// its work at once.
void PrintWaitTest::commandDuringPrint_data() {
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("ranking, Print of the matrix") << "ranking"
                                                  << "other Print"
                                                  << "refused";
    QTest::newRow("matrix, Print of the ranking") << "matrix"
                                                  << "other Print"
                                                  << "refused";
    QTest::newRow("ranking, Printen ranglijst") << "ranking"
                                                << "Printen ranglijst"
                                                << "waits";
    QTest::newRow("ranking, close box") << "ranking"
                                        << "close box"
                                        << "waits";
    QTest::newRow("matrix, spinner") << "matrix"
                                     << "spinner"
                                     << "waits";
    QTest::newRow("matrix, Bewaar + stop") << "matrix"
                                           << "Bewaar + stop"
                                           << "waits";
    QTest::newRow("ranking, spinner") << "ranking"
                                      << "spinner"
                                      << "runs";
    QTest::newRow("ranking, Berekenen") << "ranking"
                                        << "Berekenen"
                                        << "runs";
    QTest::newRow("ranking, typing a result") << "ranking"
                                              << "typing"
                                              << "runs";
    QTest::newRow("matrix, Printen ranglijst") << "matrix"
                                               << "Printen ranglijst"
                                               << "runs";
}

void PrintWaitTest::commandDuringPrint() {
    QFETCH(QString, printed);
    QFETCH(QString, command);
    QFETCH(QString, outcome);
    using namespace std::chrono_literals;
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    QVERIFY(OpenBoth(program));
    const TReport report = Report(program, printed);
    const TReport other = Report(program, printed == "ranking" ? "matrix" : "ranking");
    TForm1* main = program.Form1;
    report.Window->Show();
    QVERIFY(TProgram::WaitActive(report.Window));
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    TBoxesHeldOpen boxes(report);
    const TStopAtPage stop(Scheduler.ProcessId(), report.Content, 3000ms);

    bool done = false;
    bool printGoingOn = false; // when the command had returned
    qint64 commandReturned = -1;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done || !stop.Stopped()) {
            return;
        }
        done = true;
        if (command == "other Print") {
            TProgram::Click(other.Print);
        } else if (command == "Printen ranglijst") {
            TProgram::Click(main->BitBtn2);
        } else if (command == "close box") {
            report.Window->windowHandle()->close();
        } else if (command == "spinner") {
            TProgram::Click(main->UpDown1->RightButton());
        } else if (command == "Bewaar + stop") {
            TProgram::Click(main->BitBtn4);
        } else if (command == "Berekenen") {
            TProgram::Click(main->BitBtn1);
        } else if (command == "typing") {
            main->activateWindow();
            TProgram::WaitActive(main);
            TProgram::ClickCell(main->StringGrid1, 1, 3);
            TProgram::Type("3");
            TProgram::Key(Qt::Key_Return);
        }
        commandReturned = boxes.Clock.elapsed();
        printGoingOn = report.Window->Color() == clWhite;
    });
    watch.start();
    TProgram::Click(report.Print);
    const qint64 printReturned = boxes.Clock.elapsed();
    watch.stop();

    QVERIFY(stop.Stopped());
    QVERIFY(done);
    QVERIFY(LooksAsDesigned(report));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(boxes.Texts().join('|'),
             outcome == "refused" ? QStringLiteral("Printing in progress.") : QString());
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore + 1);
    // The scheduler's pause, not a bound, decided when the print ended.
    QVERIFY2(printReturned >= 3000 && printReturned < 3000 + 10000,
             qPrintable(QString::number(printReturned)));
    if (outcome == "refused") {
        QVERIFY(boxes.EndedUnderBox);
        QVERIFY2(boxes.EndedAfter >= 3000 && boxes.EndedAfter < 3000 + 10000,
                 qPrintable(QString::number(boxes.EndedAfter)));
        return;
    }
    QCOMPARE(printGoingOn, outcome == "runs");
    QVERIFY2(outcome == "runs" ? commandReturned < 2500 : commandReturned >= 3000,
             qPrintable(QString::number(commandReturned)));
    // And the command did its work.
    if (command == "Printen ranglijst") {
        QCOMPARE(program.Form3->ListBox1->Count(), 15);
        QVERIFY(program.Form3->isVisible());
    } else if (command == "close box") {
        QVERIFY(!report.Window->isVisible());
    } else if (command == "spinner") {
        QCOMPARE(main->Edit2->Text(), QStringLiteral("2"));
        QCOMPARE(program.League.SelectedPlayer, 2);
    } else if (command == "Bewaar + stop") {
        QVERIFY(program.Application->Terminated());
    } else if (command == "Berekenen") {
        QCOMPARE(QString::fromStdString(program.League.RankingTable.RankName[1]),
                 QStringLiteral("Bram Jansen"));
    } else if (command == "typing") {
        QCOMPARE(main->StringGrid1->Cell(1, 3), QStringLiteral("3"));
    }
}

// The 5 s bound of the lookup (a service that never answers) and the 30 s bound of the
// hand-over (the scheduler stopped for good) end the print while the box of a second
// "Print" is still up: the window has its colour and buttons back, no page is spooled,
// and the print's error follows once the box is answered.
void PrintWaitTest::boundsEndThePrintUnderABox_data() {
    QTest::addColumn<bool>("silent"); // else stopped for good
    QTest::newRow("lookup, a silent service") << true;
    QTest::newRow("hand-over, stopped for good") << false;
}

void PrintWaitTest::boundsEndThePrintUnderABox() {
    QFETCH(bool, silent);
    TSilentService silentService;
    QVERIFY(silentService.Listening());
    if (silent) {
        qputenv("CUPS_SERVER", silentService.Path().toLocal8Bit());
    }
    TProgram program(ThreePlayers());
    QVERIFY(program.Start());
    QVERIFY(OpenBoth(program));
    const TReport report = Report(program, "ranking");
    const TReport other = Report(program, "matrix");
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    TBoxesHeldOpen boxes(report);
    std::optional<TStopAtPage> stop;
    if (!silent) {
        stop.emplace(Scheduler.ProcessId(), report.Content, std::nullopt);
    }

    // A tick of the test's timer runs only when the program handles events.
    int ticks = 0;
    int paints = 0;
    bool busyCursor = true;
    struct TPaintCounter : QObject {
        int* Count = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            *Count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    counter.Count = &paints;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (report.Window->Color() != clWhite) {
            return;
        }
        ++ticks;
        const QCursor* cursor = QApplication::overrideCursor();
        busyCursor = busyCursor && cursor && cursor->shape() == Qt::BusyCursor;
        program.Form1->update();
        if (ticks == 3) {
            program.Form1->installEventFilter(&counter);
            // From a timer of its own: this one goes on ticking while the box is up.
            QTimer::singleShot(0, [&] { TProgram::Click(other.Print); });
        }
    });
    watch.start();
    TProgram::Click(report.Print);
    watch.stop();
    program.Form1->removeEventFilter(&counter);

    const int bound =
        silent ? TPrintService::LookupMilliseconds : TPrintService::HandOverMilliseconds;
    QVERIFY(stop ? stop->Stopped() : true);
    QVERIFY(boxes.EndedUnderBox);
    QVERIFY2(boxes.EndedAfter >= bound && boxes.EndedAfter < bound + 6000,
             qPrintable(QString::number(boxes.EndedAfter)));
    QCOMPARE(boxes.Texts(), QStringList({"Printing in progress.",
                                         silent ? "There is no default printer currently selected."
                                                : "Printer selected is not valid."}));
    QVERIFY(LooksAsDesigned(report));
    QVERIFY(busyCursor);
    QVERIFY(ticks >= bound / 200);
    // Painted while the box was up.
    QVERIFY(paints >= 5);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore);
}

void PrintWaitTest::slowServicePrintsThePage() {
    TProgram program(ThreePlayers());
    TBoxAnswerer boxes(TBoxAnswerer::PressReturn());
    QVERIFY(program.Start());
    QVERIFY(OpenBoth(program));
    const qsizetype documentsBefore = Scheduler.SpooledDocuments().size();
    {
        using namespace std::chrono_literals;
        const TPulses pulses(Scheduler.ProcessId(), 300ms, 60ms);
        TProgram::Click(program.Form3->BitBtn1);
    }
    QCOMPARE(boxes.FirstText(), QString());
    QVERIFY(LooksAsDesigned(Report(program, "ranking")));
    QCOMPARE(Scheduler.SpooledDocuments().size(), documentsBefore + 1);
}

int main(int argc, char** argv) {
    return RunWithScheduler<PrintWaitTest>(argc, argv);
}

#include "printwait_test.moc"
