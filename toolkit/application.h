// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: owns the program's windows, runs the event loop, is the one
// dispatch point through which every event handler runs, shows the standard error box
// and the question box, and decides when the main window counts as activated.
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEventLoop;
class TForm;

class TApplication : public QObject {
public:
    // Needs a QApplication to exist already; there is one TApplication at a time,
    // reachable through Application().
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    static TApplication* Instance();

    // Creates a window owned by the application. The first window created is the main
    // window: closing it ends the program, whatever other window is still open.
    template <class T, class... Args> T* CreateForm(Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = form.get();
        Adopt(std::move(form));
        return raw;
    }
    TForm* MainForm() const { return Forms_.empty() ? nullptr : Forms_.front().get(); }

    // Shows the main window (its first activation runs from here) and runs the event
    // loop until Terminate(). Tests call ShowMainForm() and drive the loop themselves.
    int Run();
    void ShowMainForm();

    // Ends the program: the event loop stops, Run() returns `exitCode` and no handler of
    // the program runs any more; no close event is raised. A message box open at that
    // moment closes as well.
    void Terminate(int exitCode = 0);
    bool Terminated() const { return Terminated_; }

    // Runs one event handler; false when it failed. An exception ends the handler; the
    // outermost dispatch shows its message in the error box (none for EAbort). A handler raised
    // inside another one (a change event raised by a handler's own write) runs here as well, and no
    // exception leaves here into Qt: a failure waits until the Qt call that raised it is back in
    // the outer handler (RaiseNestedFailure), and ends that one there. After Terminate() no handler
    // runs.
    bool Dispatch(const std::function<void()>& handler);
    // Throws what a handler raised inside the running one threw, if any did.
    void RaiseNestedFailure();
    // Runs `loop` as if no handler were running: for a handler that waits for work that
    // goes on outside it (a print being handed over) while the windows take commands.
    // Each command then runs as one of its own and shows its own error box.
    void ExecBetweenHandlers(QEventLoop& loop);

    // The standard error box: the message, a full stop added when its last character
    // sorts after ".", a stop icon, one OK button, the application title.
    void ShowError(const QString& message);
    static QString ErrorBoxText(const QString& message);

    // A question with the buttons "Ja" and "Nee"; "Nee" is the default and Escape
    // answers it. True for "Ja".
    bool Confirm(const QString& question);

    // The program file's name without folder, cut at its first full stop, the first
    // character kept and the rest in lower case.
    QString Title() const;
    static QString TitleFromPath(const QString& filePath);

    // Called by TForm. A window of the program counts as activated when it takes the
    // focus while another program window, or none, held it last; message boxes and
    // other applications do not count. When the active window hides, the topmost
    // remaining visible window is activated here rather than left to the window manager.
    bool NoteActivated(TForm* form); // true when this is an activation of `form`
    void NoteShown(TForm* form);
    void NoteHidden(TForm* form);
    void NoteDestroyed(TForm* form);

private:
    void Adopt(std::unique_ptr<TForm> form);
    void ReactivateAfterBox();

    std::vector<std::unique_ptr<TForm>> Forms_;
    std::vector<TForm*> ZOrder_; // topmost first
    TForm* LastFocused_ = nullptr;
    int DispatchDepth_ = 0;
    std::exception_ptr NestedFailure_;
    bool Terminated_ = false;
    bool Running_ = false;
    int ExitCode_ = 0;
};

// The current application object. There must be one: without it this reports on
// standard error and ends the process. Instance() is null while there is none.
TApplication& Application();

// The dispatch point of every entry from Qt into a handler of the program: the
// application object's Dispatch. Without an application object (a control used on its
// own, as in a widget test or a tool) the handler runs alone, and the message of an
// error it raises goes to standard error.
bool Dispatch(const std::function<void()>& handler);

// After a Qt call that may raise a handler: that handler's failure ends the caller
// here, as if the handler had been called directly.
void RaiseNestedFailure();
