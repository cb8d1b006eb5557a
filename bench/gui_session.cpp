// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process figures; see gui_session.h.
#include "gui_session.h"

#include "application.h"
#include "bitbtn.h"
#include "qordeclar.h"
#include "qorunit1.h"
#include "qorunit2.h"
#include "qorunit3.h"
#include "startup.h"
#include "stringgrid.h"
#include "updown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <valgrind/callgrind.h>

#include <chrono>
#include <functional>

namespace {

// Counts the paint events of every widget.
class PaintCounter : public QObject {
public:
    // A widget that has not painted yet reads as 0, and the lookup adds no entry for it.
    int Of(const QObject* widget) const { return Counts_.value(widget); }
    long long Total() const { return Total_; }

protected:
    // Installed on the application object, this sees a paint event before the widget does. It
    // counts deliveries, and returning false lets the event go on to be painted as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++Counts_[watched];
            ++Total_;
        }
        return false;
    }

private:
    // The keys serve as addresses only and entries are never removed, so a count means something
    // only against an earlier count of the same widget.
    QHash<const QObject*, int> Counts_;
    long long Total_ = 0;
};

// Set by MeasureSession to its own local counter for the length of the session. Settle and
// PaintedSince use it without a null check, so they may run only in that time.
PaintCounter* Paints = nullptr;

// Delivers what is queued until `done` holds and a whole pass paints nothing more;
// false when `done` does not come within two seconds.
bool Settle(const std::function<bool()>& done) {
    // The limit is checked after a pass, so `done` is asked at least once and one long pass can
    // overrun the two seconds. Painting that never stops also ends in false, even when `done`
    // holds.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Taken anew for each pass: if a pass makes `done` true but also paints two widgets, the
        // total has moved by 2 and another pass must follow.
        const long long before = Paints->Total();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (done() && Paints->Total() == before)
            return true;
        if (waited.elapsed() > 2000)
            return false;
    }
}

// `before` has to be read ahead of the action, since only a strictly higher count tells a new
// paint from an old one.
bool PaintedSince(const QWidget* widget, int before) {
    return Paints->Of(widget) > before;
}

// Times `action` until `done` and the repaints after it. Under callgrind started with
// --collect-atstart=no, only what is timed here is counted: a client request, which
// holds where the compiler has inlined this function (a --toggle-collect on its name
// then finds nothing to toggle).
double Timed(const std::function<void()>& action, const std::function<bool()>& done, bool* ok) {
    // The two requests flip the collecting state rather than set it, so both must be reached; a
    // return between them would leave the state flipped for all that follows.
    CALLGRIND_TOGGLE_COLLECT;
    const auto start = std::chrono::steady_clock::now();
    // Settle stands to the left of *ok in the next statement so that the repaints are waited for
    // even after an earlier failure, while a false *ok stays false.
    action();
    *ok = Settle(done) && *ok;
    // The time includes the last pass of Settle, which found nothing more to paint. A wait that
    // fails is returned as a time as well; only *ok tells the caller.
    const auto end = std::chrono::steady_clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Waits for the activation but does not ask for it: the caller shows or activates the form first.
bool Active(QWidget* form) {
    return Settle([form] { return QApplication::activeWindow() == form; });
}

// Each round closes the editor, moves to another cell and lets the repaints run out, all untimed,
// then times one key. The first key without a repaint ends the series.
SessionFigure Keystrokes(const TStartup& w, int count) {
    SessionFigure figure{
        "keystroke", {}, "a character into a closed cell: editor, scan, repaint", {}};
    TStringGrid* grid = w.Form1->StringGrid1;
    grid->setFocus();
    bool ok = true;
    // The column follows i % 6 and the character i % 3, so a column gets the same character each
    // time: 3 in columns 1 and 4, 1 in 2 and 5, 0 in 3 and 6.
    const char keys[] = {'3', '1', '0'};
    for (int i = 0; i < count && ok; ++i) {
        // The key of the round before left its editor open; closing it here keeps that cost out of
        // the next time.
        if (grid->EditorOpen())
            QTest::keyClick(grid->Editor(), Qt::Key_Return);
        // Every data cell of the players other than the selected one, in turn.
        grid->SetCurrentCell(1 + i % 6, 2 + (i / 6) % 14);
        // Works off the repaints of the move first; otherwise one of them could pass for the
        // repaint of the key.
        Settle([] { return true; });
        const int before = Paints->Of(grid);
        figure.milliseconds.push_back(
            Timed([grid, key = keys[i % 3]] { QTest::keyClick(grid, key); },
                  [grid, before] { return PaintedSince(grid, before); }, &ok));
    }
    // Leaves no editor open for the figures measured after this one.
    if (grid->EditorOpen())
        QTest::keyClick(grid->Editor(), Qt::Key_Return);
    if (!ok)
        figure.note = "the grid did not repaint";
    return figure;
}

// The same keystrokes into a plain QTableWidget of the same size in a bare window: what
// Qt's own editing costs.
SessionFigure FloorKeystrokes(int count) {
    // Cells and characters come in the same order as in Keystrokes, so the two medians can be
    // divided by each other.
    SessionFigure figure{"keystroke (floor)", {}, "the same into a plain QTableWidget", {}};
    QWidget window;
    window.resize(348, 344);
    auto* table = new QTableWidget(16, 7, &window);
    table->setGeometry(0, 32, 223, 275);
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 7; ++col)
            table->setItem(row, col, new QTableWidgetItem(col == 0 ? "Speler" : "3"));
    }
    window.show();
    // If the window does not become active, the loop runs no key at all and the figure carries
    // only its note.
    bool ok = Active(&window);
    table->setFocus();
    const char keys[] = {'3', '1', '0'};
    for (int i = 0; i < count && ok; ++i) {
        // Moving the current cell closes an open editor, as it does for the user.
        table->setCurrentCell(2 + (i / 6) % 14, 1 + i % 6);
        // QTableWidget takes the row first, the grid in Keystrokes the column: i = 6 is row 3,
        // column 1 in both.
        Settle([] { return true; });
        // A QTableWidget draws its cells on its viewport, so the paint events to count arrive
        // there and not at the table.
        const int before = Paints->Of(table->viewport());
        figure.milliseconds.push_back(
            Timed([table, key = keys[i % 3]] { QTest::keyClick(table, key); },
                  [table, before] { return PaintedSince(table->viewport(), before); }, &ok));
    }
    if (!ok)
        figure.note = "the table did not repaint";
    return figure;
}

SessionFigure SpinnerSteps(const TStartup& w, int count) {
    SessionFigure figure{
        "spinner step", {}, "matrix window open: three grids written, changed cells repainted", {}};
    QTest::mouseClick(w.Form1->BitBtn5, Qt::LeftButton); // "Printen matrix"
    // The matrix window has just been opened and may be the active one; the main window is
    // activated again while the other stays visible, so that each step has both to update.
    w.Form1->activateWindow();
    bool ok = Active(w.Form1) && w.Form2->isVisible();
    TUpDown* spinner = w.Form1->UpDown1;
    int direction = 1;
    for (int i = 0; i < count && ok; ++i) {
        // Turns round at the ends of 1 to 15: at 15 going up, 16 is out of range, so the left
        // arrow is pressed and the position goes to 14.
        if (spinner->Position() + direction < 1 || spinner->Position() + direction > 15)
            direction = -direction;
        QToolButton* arrow = direction > 0 ? spinner->RightButton() : spinner->LeftButton();
        const int before = Paints->Of(w.Form1->StringGrid1);
        figure.milliseconds.push_back(
            Timed([arrow] { QTest::mouseClick(arrow, Qt::LeftButton); },
                  [&w, before] { return PaintedSince(w.Form1->StringGrid1, before); }, &ok));
    }
    QTest::mouseClick(w.Form2->BitBtn2, Qt::LeftButton); // "Terug"
    // Active comes first so that the return to the main window is waited for even when a step
    // failed.
    ok = Active(w.Form1) && ok;
    if (!ok)
        figure.note = "the main grid did not repaint";
    return figure;
}

// A command of the main window that shows a report window, which "Terug" hides again.
SessionFigure ReportCommand(const char* name, TBitBtn* command, TForm* report, TBitBtn* back,
                            TForm1* main, int count) {
    // Only the press and the frame it leads to are timed; hiding the report and waiting for the
    // main window happen between the samples.
    SessionFigure figure{name, {}, "fill, show, first frame of the window", {}};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const int before = Paints->Of(report);
        // Both conditions are needed: a window counts as visible before its first paint event has
        // been delivered.
        figure.milliseconds.push_back(Timed(
            [command] { QTest::mouseClick(command, Qt::LeftButton); },
            [report, before] { return report->isVisible() && PaintedSince(report, before); }, &ok));
        QTest::mouseClick(back, Qt::LeftButton);
        ok = Active(main) && ok;
    }
    // The first sample stays in the figure and is also quoted. to_string makes 12.345678 of it,
    // and five characters leave 12.34, cut and not rounded.
    if (!ok)
        figure.note = "the window did not show, or the main window did not come back";
    else if (!figure.milliseconds.empty())
        figure.note = "the first of the process: " +
                      std::to_string(figure.milliseconds.front()).substr(0, 5) + " ms";
    return figure;
}

// The matrix window shown from hidden until its last grid is painted: the first showing
// of the process (fonts and pictures not yet loaded) and then warm ones.
SessionFigure MatrixFrames(const TStartup& w, int count, int pauseMs) {
    // Calls Show directly instead of pressing the button, so the command's own work is left out.
    SessionFigure figure{"matrix window frame", {}, "", {}};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const int before = Paints->Of(w.Form2->StringGrid2);
        figure.milliseconds.push_back(
            Timed([&w] { w.Form2->Show(); },
                  [&w, before] { return PaintedSince(w.Form2->StringGrid2, before); }, &ok));
        w.Form2->hide();
        ok = Active(w.Form1) && ok;
    }
    if (!ok)
        figure.note = "the matrix window did not paint";
    else if (!figure.milliseconds.empty())
        figure.note = "the first showing of the process, " + std::to_string(pauseMs) +
                      " ms after the first frame: " +
                      std::to_string(figure.milliseconds.front()).substr(0, 5) + " ms";
    return figure;
}

// With a `done` that is true at once, Settle waits only for a pass without paints. The click is
// handled inside mouseClick, so what its handler does directly falls within the time.
SessionFigure Calculate(const TStartup& w, int count) {
    SessionFigure figure{"Berekenen", {}, "save, standings, ranking order", {}};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
        figure.milliseconds.push_back(
            Timed([&w] { QTest::mouseClick(w.Form1->BitBtn1, Qt::LeftButton); },
                  [] { return true; }, &ok));
    return figure;
}

// "Berekenen" after a result was changed, outside the timing, before each press: the save
// then writes the league and keeps a backup of the one it replaces, as at a real evening.
SessionFigure CalculateChanged(const TStartup& w, qordeclar::TLeague& league, int count) {
    SessionFigure figure{
        "Berekenen (changed)", {}, "a result changed before each: save with backup", {}};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // Even rounds set a win and odd ones a draw, so from the second press on the result
        // differs from the one before. Both directions of the game are set together, which keeps
        // Won opposite Lost.
        const bool won = i % 2 == 0;
        league.LeagueRecord.SetResult(1, 2, 1, won ? qordeclar::Won : qordeclar::Drawn);
        league.LeagueRecord.SetResult(2, 1, 1, won ? qordeclar::Lost : qordeclar::Drawn);
        figure.milliseconds.push_back(
            Timed([&w] { QTest::mouseClick(w.Form1->BitBtn1, Qt::LeftButton); },
                  [] { return true; }, &ok));
    }
    return figure;
}

SessionFigure Print(const TStartup& w, int count, bool printerReady, int (*jobs)()) {
    SessionFigure figure{"Print (ranglijst)", {}, "page drawn and the job handed to CUPS", {}};
    // Returns without samples, which the table shows as "not measured" with this note below it.
    if (!printerReady) {
        figure.note = "not measured: the benchmark's CUPS scheduler did not start";
        return figure;
    }
    // The ranking window is opened once, untimed, and stays open for all the prints.
    QTest::mouseClick(w.Form1->BitBtn2, Qt::LeftButton); // "Printen ranglijst"
    bool ok = Settle([&w] { return w.Form3->isVisible(); });
    for (int i = 0; i < count && ok; ++i) {
        const int before = jobs();
        figure.milliseconds.push_back(
            Timed([&w] { QTest::mouseClick(w.Form3->BitBtn1, Qt::LeftButton); },
                  [] { return true; }, &ok));
        // Exactly one job more must have arrived by the time the repaints have settled; none or
        // two ends the series. The count is asked outside the timing.
        ok = jobs() == before + 1 && ok;
    }
    QTest::mouseClick(w.Form3->BitBtn2, Qt::LeftButton);
    ok = Active(w.Form1) && ok;
    if (!ok)
        figure.note = "a print did not reach the scheduler";
    return figure;
}

} // namespace

// Needs the QApplication to exist. The counter is in place before the program starts, because
// Active already relies on it for the main window's first showing.
std::vector<SessionFigure> MeasureSession(const SessionOptions& options, int (*jobs)()) {
    PaintCounter counter;
    Paints = &counter;
    qApp->installEventFilter(&counter);

    qordeclar::TLeague league;
    const TStartup w = StartProgram(league);
    w.Application->ShowMainForm();

    std::vector<SessionFigure> figures;
    // An empty cell in column 0 of row 1 is taken as no league loaded; the one figure returned
    // then says so, and the clean-up at the end still runs.
    if (!Active(w.Form1) || w.Form1->StringGrid1->Cell(0, 1).isEmpty()) {
        figures.push_back(
            {"session", {}, "not measured: the main window did not load the league", {}});
    } else {
        // qWait keeps handling events, so what the program still does after its first frame can
        // finish before the first command is timed.
        QTest::qWait(options.pauseMs);
        const auto wanted = [&options](const char* name) {
            return options.only.empty() || options.only == name;
        };
        // First, while the matrix window has never been shown.
        const SessionFigure matrix = wanted("matrix window frame")
                                         ? MatrixFrames(w, options.commandRuns, options.pauseMs)
                                         : SessionFigure{};
        if (wanted("keystroke")) {
            figures.push_back(Keystrokes(w, options.keystrokes));
        }
        if (wanted("keystroke (floor)")) {
            SessionFigure floor = FloorKeystrokes(options.keystrokes);
            // Measured together, the floor becomes a column of the keystroke row; asked for alone,
            // it gets a row of its own. The check for empty guards back().
            if (!figures.empty() && figures.back().name == "keystroke") {
                figures.back().floorMilliseconds = floor.milliseconds;
            } else {
                figures.push_back(floor);
            }
        }
        // The floor's window has been active and is gone by now, so the main window is made active
        // again before its buttons are pressed.
        w.Form1->activateWindow();
        Active(w.Form1);
        if (wanted("spinner step")) {
            figures.push_back(SpinnerSteps(w, options.spinnerSteps));
        }
        // Measured first but listed here, after the spinner; an empty name means it was not
        // wanted.
        if (!matrix.name.empty()) {
            figures.push_back(matrix);
        }
        if (wanted("Berekenen")) {
            figures.push_back(Calculate(w, options.commandRuns));
        }
        if (wanted("Berekenen (changed)")) {
            figures.push_back(CalculateChanged(w, league, options.commandRuns));
        }
        if (wanted("Printen ranglijst")) {
            figures.push_back(ReportCommand("Printen ranglijst", w.Form1->BitBtn2, w.Form3,
                                            w.Form3->BitBtn2, w.Form1, options.commandRuns));
        }
        if (wanted("Printen matrix")) {
            figures.push_back(ReportCommand("Printen matrix", w.Form1->BitBtn5, w.Form2,
                                            w.Form2->BitBtn2, w.Form1, options.commandRuns));
        }
        if (wanted("Print (ranglijst)")) {
            figures.push_back(Print(w, options.prints, options.printerReady, jobs));
        }
    }
    // The counter lives on this function's stack, so neither the application nor Paints may keep
    // hold of it after the return.
    qApp->removeEventFilter(&counter);
    Paints = nullptr;
    return figures;
}
