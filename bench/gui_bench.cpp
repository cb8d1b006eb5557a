// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI benchmark: velkor against the floor (a bare Qt window of the same size with
// one plain 16 by 7 table), and the latency of typing, the spinner and the commands.
// Prints one table. Options: --runs N (start-ups of each program, default 30),
// --keys N (keystrokes, default 3000), --steps N (spinner steps, default 1000),
// --commands N (runs of each command, default 100); --pause MS (the wait between the main
// window's first frame and the first command, default 300); --only NAME measures the one figure
// of that name and no start-up (for a profile: callgrind with --collect-atstart=no then
// counts only what that figure times); --league DIR writes the sample league into DIR and
// ends; --platform NAME runs the session on that Qt platform (xcb: under the X server of
// DISPLAY) instead of offscreen.
//
// Start-up runs `velkor_frame` (velkor.cpp with first_frame.cpp linked in) and `floor`
// from this program's folder, alternately, in a folder holding a full league and then
// each in a new empty folder, from exec until the first frame painted after the main
// window's activation was handled, and on until the event loop is idle.
#include "CupsScheduler.h"
#include "TemporaryFolder.h"
#include "figures.h"
#include "gui_session.h"
#include "process_startup.h"
#include "sample_league.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

printtest::CupsScheduler* Scheduler = nullptr;

int JobCount() {
    return Scheduler->JobCount();
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? std::size_t(n) : 0);
    return self.substr(0, self.rfind('/'));
}

struct StartupFigures {
    struct Program {
        std::vector<double> frameMs, idleMs, peakMiB;
    } velkor, floor;
    std::string error;
};

// Start-ups of velkor and the floor in turn; `league` holds a full league, or is empty
// for a first start, in which case every run gets a new empty folder of its own.
StartupFigures MeasureStartup(int runs, const std::string& league) {
    const std::string bin = ProgramFolder();
    StartupFigures figures;
    // One run of each first, to have the libraries in the page cache for both.
    for (int i = -1; i < runs; ++i) {
        for (const bool isVelkor : {true, false}) {
            const TTemporaryFolder empty("velkor-bench-empty");
            const StartupRun run = RunStartup(bin + (isVelkor ? "/velkor_frame" : "/floor"),
                                              league.empty() ? empty.Path() : league);
            if (!run.ok) {
                figures.error = run.error;
                return figures;
            }
            if (i < 0)
                continue;
            StartupFigures::Program& program = isVelkor ? figures.velkor : figures.floor;
            program.frameMs.push_back(run.milliseconds);
            program.idleMs.push_back(run.idleMilliseconds);
            program.peakMiB.push_back(run.peakMiB);
        }
    }
    return figures;
}

void PrintRow(const char* name, const std::string& velkor, const std::string& floor,
              const std::string& ratio, const char* target) {
    std::printf("| %-28s | %-26s | %-26s | %-6s | %-10s |\n", name, velkor.c_str(), floor.c_str(),
                ratio.c_str(), target);
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string Spread(const std::vector<double>& values, const char* unit) {
    return Format("%.1f (%.1f-%.1f)", Median(values), Quantile(values, 0.25),
                  Quantile(values, 0.75)) +
           " " + unit;
}

// The start-up rows: wall time to the first frame and until idle, medians and quartiles
// of `runs` interleaved start-ups, and the peak memory until idle. The first frame's
// target is set in instructions (scripts/bench counts them with callgrind); its wall
// time is shown beside.
void PrintStartup(const char* where, int runs, const StartupFigures& figures) {
    if (!figures.error.empty()) {
        PrintRow(where, "not measured", "", "", "");
        std::fprintf(stderr, "gui_bench: %s\n", figures.error.c_str());
        return;
    }
    const auto& v = figures.velkor;
    const auto& f = figures.floor;
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return Format("%.2f", Median(a) / Median(b));
    };
    std::printf("| %s, %d start-ups of each, interleaved\n", where, runs);
    PrintRow("  first frame ms", Spread(v.frameMs, ""), Spread(f.frameMs, ""),
             ratio(v.frameMs, f.frameMs), "1.05 instr.");
    PrintRow("  until idle ms", Spread(v.idleMs, ""), Spread(f.idleMs, ""),
             ratio(v.idleMs, f.idleMs), "<= 1.15");
    PrintRow("  peak MiB until idle", Spread(v.peakMiB, ""), Spread(f.peakMiB, ""),
             Format("%+.2f", Median(v.peakMiB) - Median(f.peakMiB)), "<= +0.5");
}

// The offscreen platform remarks on every raise() and on a missing XDG_RUNTIME_DIR.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg &&
        (message.contains("raise()") || message.contains("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// "median, p99 (n)" or "median, max (n)" in milliseconds.
std::string Latency(const std::vector<double>& values, bool p99, const char* none) {
    if (values.empty())
        return none;
    return p99 ? Format("%.3f, p99 %.3f (%.0f)", Median(values), Quantile(values, 0.99),
                        double(values.size()))
               : Format("%.2f, max %.2f (%.0f)", Median(values), Quantile(values, 1.0),
                        double(values.size()));
}

// The value after option `name`, or null when it is not given.
const char* Option(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

int IntOption(int argc, char** argv, const char* name, int fallback) {
    const char* value = Option(argc, argv, name);
    return value ? std::atoi(value) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    // --platform xcb (with DISPLAY set): the session under a real X server, where a
    // window's showing includes its mapping by the window manager.
    const char* platform = Option(argc, argv, "--platform");
    setenv("QT_QPA_PLATFORM", platform ? platform : "offscreen", 1);
    qInstallMessageHandler(QuietHandler);
    // --league DIR: only writes the sample league there (for a profile of the start-up).
    if (const char* folder = Option(argc, argv, "--league"))
        return WriteSampleLeague(folder) ? 0 : 1;
    const int runs = IntOption(argc, argv, "--runs", 30);
    SessionOptions options;
    options.keystrokes = IntOption(argc, argv, "--keys", 3000);
    options.spinnerSteps = IntOption(argc, argv, "--steps", 1000);
    options.commandRuns = IntOption(argc, argv, "--commands", 100);
    options.pauseMs = IntOption(argc, argv, "--pause", 300);
    if (const char* only = Option(argc, argv, "--only"))
        options.only = only;

    const TTemporaryFolder league("velkor-bench");
    if (!league.Valid() || !WriteSampleLeague(league.Path())) {
        std::fprintf(stderr, "gui_bench: cannot write the sample league\n");
        return 1;
    }
    const StartupFigures startup =
        options.only.empty() ? MeasureStartup(runs, league.Path()) : StartupFigures{};
    const StartupFigures firstStart =
        options.only.empty() ? MeasureStartup(runs, std::string()) : StartupFigures{};

    // The print service is the benchmark's own CUPS scheduler; Qt must find it from
    // its first question for a printer on.
    printtest::CupsScheduler scheduler;
    Scheduler = &scheduler;
    setenv("CUPS_SERVER", scheduler.SocketPath().toLocal8Bit().constData(), 1);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    options.printerReady =
        scheduler.Start() && scheduler.AddQueue("bench") && scheduler.SetDefault("bench");
    if (!options.printerReady)
        std::fprintf(stderr, "gui_bench: %s\n", qPrintable(scheduler.Error()));
    QDir::setCurrent(QString::fromStdString(league.Path()));
    const std::vector<SessionFigure> session = MeasureSession(options, &JobCount);

    std::printf("\n| %-28s | %-26s | %-26s | %-6s | %-10s |\n", "GUI figure", "velkor", "floor",
                "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(28, '-').c_str(),
                std::string(28, '-').c_str(), std::string(8, '-').c_str(),
                std::string(12, '-').c_str());
    if (options.only.empty()) {
        PrintStartup("full league", runs, startup);
        PrintStartup("empty folder", runs, firstStart);
    }
    const struct {
        const char* name;
        const char* target;
        bool p99;
    } targets[] = {
        {"keystroke", "< 0.2 ms", true},         {"keystroke (floor)", "", true},
        {"spinner step", "< 0.5 ms", true},      {"matrix window frame", "< 5 ms", false},
        {"Berekenen", "< 20 ms", false},         {"Berekenen (changed)", "< 20 ms", false},
        {"Printen ranglijst", "< 20 ms", false}, {"Printen matrix", "< 20 ms", false},
        {"Print (ranglijst)", "< 20 ms", false}};
    for (const SessionFigure& figure : session) {
        const char* target = "";
        bool p99 = false;
        for (const auto& t : targets) {
            if (figure.name == t.name) {
                target = t.target;
                p99 = t.p99;
            }
        }
        const std::string value = Latency(figure.milliseconds, p99, "not measured");
        const std::string floor = Latency(figure.floorMilliseconds, p99, "");
        const std::string ratio =
            floor.empty()
                ? ""
                : Format("%.2f", Median(figure.milliseconds) / Median(figure.floorMilliseconds));
        PrintRow(figure.name.c_str(), value, floor, ratio, target);
        if (!figure.note.empty())
            std::printf("|   %-26s   %s\n", "", figure.note.c_str());
    }
    return 0;
}
