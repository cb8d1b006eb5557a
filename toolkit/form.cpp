// SPDX-License-Identifier: GPL-3.0-or-later
// The window base: design size, colour, non-modal showing with centring of the window
// manager's frame at the first showing, closing as hiding, and the activation and close
// events.
#include "form.h"

#include "application.h"
#include "printwait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAutoFillBackground(true);
}

TForm::~TForm() {
    if (TApplication* application = TApplication::Instance()) {
        application->NoteDestroyed(this);
    }
}

void TForm::SetColor(const QColor& color) {
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, color);
    }
    setPalette(palette);
}

QColor TForm::Color() const {
    return palette().color(QPalette::Active, QPalette::Window);
}

void TForm::SetDesignSize(int outerWidth, int outerHeight) {
    resize(outerWidth - FrameWidth, outerHeight - FrameHeight);
}

namespace {

// The frame that the window manager draws around a shown window; none while it has not
// drawn one (yet). The platform window's own figure, since QWidget keeps the first one it
// saw, which under X11 is taken before the window manager has added its frame.
QMargins FrameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

QMargins TForm::ExpectedFrame() const {
    if (!FrameOf(this).isNull()) {
        return FrameOf(this);
    }
    // The window manager draws the program's windows alike.
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != this && other->isVisible() && dynamic_cast<TForm*>(other) &&
            !FrameOf(other).isNull()) {
            return FrameOf(other);
        }
    }
    return {};
}

void TForm::PlaceCentred(const QMargins& frame) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect desktop = screen->availableGeometry();
    const QSize outer = size().grownBy(frame);
    // On a screen smaller than the window its title bar and its top-left controls stay
    // within reach.
    const int left = std::max(desktop.x(), desktop.x() + (desktop.width() - outer.width()) / 2);
    const int top = std::max(desktop.y(), desktop.y() + (desktop.height() - outer.height()) / 2);
    // A window's position is that of its frame's top-left corner.
    move(left, top);
}

void TForm::Show() {
    if (!ShownBefore_) {
        PlacedWithFrame_ = ExpectedFrame();
        PlaceCentred(PlacedWithFrame_);
        AwaitingFrame_ = true;
    }
    // A minimised window is restored, to the size it had (maximised or not).
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
    RaiseNestedFailure();
}

void TForm::Close() {
    close();
    RaiseNestedFailure();
}

void TForm::CentreWithDrawnFrame() {
    // Most window managers draw the frame only once the window is on the screen; the
    // first time it is known, a window placed with a wrong guess is centred again.
    const QMargins frame = FrameOf(this);
    if (frame.isNull()) {
        return;
    }
    AwaitingFrame_ = false;
    if (frame != PlacedWithFrame_) {
        PlacedWithFrame_ = frame;
        PlaceCentred(frame);
    }
}

bool TForm::event(QEvent* event) {
    if (AwaitingFrame_ && isVisible()) {
        CentreWithDrawnFrame();
    }
    if (event->type() == QEvent::WindowActivate) {
        // Without an application object every activation counts.
        TApplication* application = TApplication::Instance();
        const bool activation = !application || application->NoteActivated(this);
        if (activation && OnActivate) {
            Dispatch(OnActivate);
        }
    }
    return QWidget::event(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    TApplication* application = TApplication::Instance();
    if (application && application->Terminated()) {
        event->accept();
        return;
    }
    // Hiding the window being printed waits until the page is handed over.
    TPrintWait::WaitUntilPrinted(this);
    if (OnClose && !Dispatch(OnClose)) {
        // A failed close handler keeps the window open with its data.
        event->ignore();
        return;
    }
    event->accept();
    if (application && application->MainForm() == this) {
        application->Terminate();
    }
}

void TForm::showEvent(QShowEvent* event) {
    ShownBefore_ = true;
    if (TApplication* application = TApplication::Instance()) {
        application->NoteShown(this);
    }
    QWidget::showEvent(event);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    TApplication* application = TApplication::Instance();
    if (application && !event->spontaneous()) {
        application->NoteHidden(this);
    }
}
