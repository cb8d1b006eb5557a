// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state of a print: cursor, the one print going on, the commands that wait for it.
#include "printwait.h"

#include "form.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>

#include <algorithm>
#include <vector>

namespace {

TPrintWait* Current = nullptr;
const QWidget* Printed = nullptr;
// The loops of the commands waiting for the print, innermost last.
std::vector<QEventLoop*> Waiting;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// While a command waits for the print: what the user does meanwhile would run inside it.
class TInputHold : public QObject {
public:
    TInputHold() { qApp->installEventFilter(this); }
    ~TInputHold() override { qApp->removeEventFilter(this); }
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType() || !IsUserInput(event->type()) ||
            !dynamic_cast<TForm*>(static_cast<QWidget*>(watched)->window())) {
            return false; // a message box, for one, takes its input
        }
        event->accept();
        return true;
    }
};

} // namespace

TPrintWait::TPrintWait(const QWidget& window) {
    Current = this;
    Printed = &window;
    // The arrow with the busy mark: the windows still take commands.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TPrintWait::~TPrintWait() {
    End();
}

void TPrintWait::End() {
    if (Current != this) {
        return;
    }
    Current = nullptr;
    Printed = nullptr;
    QApplication::restoreOverrideCursor();
    for (QEventLoop* loop : Waiting) {
        loop->quit();
    }
}

bool TPrintWait::Active() {
    return Current != nullptr;
}

bool TPrintWait::Printing(const QWidget* window) {
    return Current && window && window == Printed;
}

void TPrintWait::WaitUntilPrinted(const QWidget* window) {
    if (!Current || (window && window != Printed)) {
        return;
    }
    const TInputHold hold;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    Waiting.push_back(&loop);
    if (Current) {
        loop.exec();
    }
    Waiting.erase(std::find(Waiting.begin(), Waiting.end(), &loop));
    QApplication::restoreOverrideCursor();
}
