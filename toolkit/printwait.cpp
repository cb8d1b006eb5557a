// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state of a print: cursor, event filter on the whole application, refusal.
#include "printwait.h"

#include "application.h"
#include "form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TPrintWait* Current = nullptr;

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

// The enabled button that the event would press, if any.
QAbstractButton* PressedButton(QWidget* widget, QEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || !button->isEnabled() || !button->isVisible()) {
        return nullptr;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton &&
                       button->rect().contains(mouse->position().toPoint())
                   ? button
                   : nullptr;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ? button
                                                                                     : nullptr;
    }
    return nullptr;
}

} // namespace

TPrintWait::TPrintWait() {
    Current = this;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

TPrintWait::~TPrintWait() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    Current = nullptr;
}

bool TPrintWait::Active() {
    return Current != nullptr;
}

void TPrintWait::Idle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TPrintWait::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !IsUserInput(event->type())) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!dynamic_cast<TForm*>(widget->window())) {
        return false; // a message box, for one
    }
    if (PressedButton(widget, event)) {
        if (TApplication* application = TApplication::Instance()) {
            application->ShowError(QString::fromLatin1(PrintingInProgressMessage));
        }
    }
    event->accept();
    return true;
}
