// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: window ownership, the event loop, the dispatch point with its
// error box, the question box and the program's own bookkeeping of window activation.
#include "application.h"

#include "abort.h"
#include "form.h"
#include "printwait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

TApplication* Current = nullptr;

// Counts a dispatch for as long as its handler runs, however that ends.
class TDispatchDepth {
public:
    explicit TDispatchDepth(int& depth) : Depth_(++depth) {}
    ~TDispatchDepth() { --Depth_; }
    TDispatchDepth(const TDispatchDepth&) = delete;
    TDispatchDepth& operator=(const TDispatchDepth&) = delete;

private:
    int& Depth_;
};

QString MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// EAbort ends a handler that has told the user already: no box, no message.
bool IsAbort(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Runs `handler`; what it throws is returned, not passed on.
std::exception_ptr FailureOf(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

TApplication& Application() {
    if (!Current) {
        qFatal("No application object: a window of the program needs one");
    }
    return *Current;
}

bool Dispatch(const std::function<void()>& handler) {
    if (TApplication* application = TApplication::Instance()) {
        return application->Dispatch(handler);
    }
    if (!handler) {
        return true;
    }
    if (const std::exception_ptr failure = FailureOf(handler)) {
        if (IsAbort(failure)) {
            return false;
        }
        qCritical("%s", qUtf8Printable(TApplication::ErrorBoxText(MessageOf(failure))));
        return false;
    }
    return true;
}

void RaiseNestedFailure() {
    if (TApplication* application = TApplication::Instance()) {
        application->RaiseNestedFailure();
    }
}
TApplication* TApplication::Instance() {
    return Current;
}

TApplication::TApplication() {
    Current = this;
    // The program ends when its main window closes, not when the last window does.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    // Windows are destroyed without raising further events of the program.
    Terminated_ = true;
    while (!Forms_.empty()) {
        Forms_.pop_back();
    }
    if (Current == this) {
        Current = nullptr;
    }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    Forms_.push_back(std::move(form));
}

void TApplication::ShowMainForm() {
    if (TForm* main = MainForm()) {
        main->Show();
    }
}

int TApplication::Run() {
    ShowMainForm();
    if (Terminated_) {
        return ExitCode_;
    }
    Running_ = true;
    QApplication::exec();
    Running_ = false;
    return ExitCode_;
}

void TApplication::Terminate(int exitCode) {
    // Ending hides the window being printed: the print is handed over first.
    if (!Terminated_) {
        TPrintWait::WaitUntilPrinted(nullptr);
    }
    if (!Terminated_) {
        ExitCode_ = exitCode;
    }
    Terminated_ = true;
    // exit(), not quit(): quit() would first try to close every window, raising the
    // main window's close event. Outside the loop exit() would make every later modal
    // loop of the thread end at once, so it is only told while the loop runs, or while
    // a box's own loop does (the first activation's error box comes before the loop).
    if (Running_ || QApplication::activeModalWidget()) {
        QCoreApplication::exit(exitCode);
    }
}

bool TApplication::Dispatch(const std::function<void()>& handler) {
    if (Terminated_ || !handler) {
        return !Terminated_;
    }
    const bool nested = DispatchDepth_ > 0;
    std::exception_ptr failure;
    {
        const TDispatchDepth depth(DispatchDepth_);
        failure = FailureOf(handler);
    }
    if (nested) {
        // Kept for the outer handler, which Qt has to return to first; the first
        // failure is the one that ends it.
        if (failure && !NestedFailure_) {
            NestedFailure_ = failure;
        }
        return !failure;
    }
    // A failure inside that the outer handler never got back to ends it all the same.
    if (!failure) {
        failure = std::exchange(NestedFailure_, nullptr);
    }
    NestedFailure_ = nullptr;
    if (!failure) {
        return true;
    }
    if (!IsAbort(failure)) {
        ShowError(MessageOf(failure));
    }
    return false;
}

void TApplication::RaiseNestedFailure() {
    if (NestedFailure_) {
        std::rethrow_exception(std::exchange(NestedFailure_, nullptr));
    }
}

void TApplication::ExecBetweenHandlers(QEventLoop& loop) {
    const int depth = std::exchange(DispatchDepth_, 0);
    std::exception_ptr failure = std::exchange(NestedFailure_, nullptr);
    loop.exec();
    DispatchDepth_ = depth;
    NestedFailure_ = std::move(failure);
}

QString TApplication::ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.')) {
        return message + u'.';
    }
    return message;
}

void TApplication::ShowError(const QString& message) {
    QMessageBox box(QMessageBox::Critical, Title(), ErrorBoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
    ReactivateAfterBox();
}

bool TApplication::Confirm(const QString& question) {
    QMessageBox box(QMessageBox::Question, Title(), question, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nee"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    ReactivateAfterBox();
    return box.clickedButton() == yes;
}

void TApplication::ReactivateAfterBox() {
    // A closed message box leaves no window active; the window that last held the focus
    // takes it back, which is no activation since it held it last.
    if (!Terminated_ && LastFocused_ && LastFocused_->isVisible()) {
        LastFocused_->activateWindow();
    }
}

QString TApplication::Title() const {
    return TitleFromPath(QCoreApplication::applicationFilePath());
}

QString TApplication::TitleFromPath(const QString& filePath) {
    QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

bool TApplication::NoteActivated(TForm* form) {
    auto at = std::find(ZOrder_.begin(), ZOrder_.end(), form);
    if (at != ZOrder_.end()) {
        ZOrder_.erase(at);
    }
    ZOrder_.insert(ZOrder_.begin(), form);
    const bool activation = LastFocused_ != form;
    LastFocused_ = form;
    return activation && !Terminated_;
}

void TApplication::NoteShown(TForm* form) {
    auto at = std::find(ZOrder_.begin(), ZOrder_.end(), form);
    if (at != ZOrder_.end()) {
        ZOrder_.erase(at);
    }
    ZOrder_.insert(ZOrder_.begin(), form);
}

void TApplication::NoteHidden(TForm* form) {
    if (Terminated_ || form != LastFocused_) {
        return;
    }
    for (TForm* other : ZOrder_) {
        if (other != form && other->isVisible()) {
            other->raise();
            other->activateWindow();
            return;
        }
    }
}

void TApplication::NoteDestroyed(TForm* form) {
    ZOrder_.erase(std::remove(ZOrder_.begin(), ZOrder_.end(), form), ZOrder_.end());
    if (LastFocused_ == form) {
        LastFocused_ = nullptr;
    }
}
