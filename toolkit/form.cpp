// SPDX-License-Identifier: GPL-3.0-or-later
// The window base: design size, colour, non-modal showing with centring of the window
// manager's frame at the first showing, closing as hiding, and the activation and close
// events.
#include "form.h"

#include "application.h"
#include "dynamicsymbol.h"
#include "printwait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <xcb/xcb.h>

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

// The X functions that reading a window's frame needs, from the libxcb that Qt's X11
// platform has loaded already; null on any other platform.
struct TXcb {
    decltype(&xcb_intern_atom) InternAtom = nullptr;
    decltype(&xcb_intern_atom_reply) InternAtomReply = nullptr;
    decltype(&xcb_get_property) GetProperty = nullptr;
    decltype(&xcb_get_property_reply) GetPropertyReply = nullptr;
    decltype(&xcb_get_property_value) PropertyValue = nullptr;
    decltype(&xcb_get_property_value_length) PropertyValueLength = nullptr;
};

const TXcb* Xcb() {
    static const TXcb* xcb = []() -> const TXcb* {
        static TXcb found;
        void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (!library) {
            return nullptr;
        }
        const bool complete =
            ResolveSymbol(library, "xcb_intern_atom", found.InternAtom) &&
            ResolveSymbol(library, "xcb_intern_atom_reply", found.InternAtomReply) &&
            ResolveSymbol(library, "xcb_get_property", found.GetProperty) &&
            ResolveSymbol(library, "xcb_get_property_reply", found.GetPropertyReply) &&
            ResolveSymbol(library, "xcb_get_property_value", found.PropertyValue) &&
            ResolveSymbol(library, "xcb_get_property_value_length", found.PropertyValueLength);
        return complete ? &found : nullptr;
    }();
    return xcb;
}

// The frame in the screen's own pixels as the window manager announces it
// (_NET_FRAME_EXTENTS); none where there is no such announcement. On a scaled screen the
// window's frame margins come in logical pixels, rounded, which can place the frame a
// device pixel or two off the centre.
std::optional<QMargins> DeviceFrameOf(const QWidget* window) {
    // (The offscreen platform answers for X11 too, without a connection of its own.)
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const TXcb* xcb = connection ? Xcb() : nullptr;
    if (!xcb || !window->windowHandle()) {
        return std::nullopt;
    }
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb->InternAtomReply(
        connection, xcb->InternAtom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) {
        return std::nullopt;
    }
    const xcb_atom_t extents = atom->atom;
    std::free(atom);
    if (extents == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_get_property_reply_t* reply =
        xcb->GetPropertyReply(connection,
                              xcb->GetProperty(connection, 0, xcb_window_t(window->winId()),
                                               extents, XCB_ATOM_CARDINAL, 0, 4),
                              nullptr);
    if (!reply) {
        return std::nullopt;
    }
    std::optional<QMargins> frame;
    if (reply->format == 32 && xcb->PropertyValueLength(reply) == 16) {
        const auto* edge = static_cast<const std::uint32_t*>(xcb->PropertyValue(reply));
        frame = QMargins(int(edge[0]), int(edge[2]), int(edge[1]), int(edge[3]));
    }
    std::free(reply);
    return frame;
}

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
    // With the frame in device pixels the client area is placed so that the frame's
    // device pixels are centred, to the device pixel.
    const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : 1;
    if (const std::optional<QMargins> device = ratio != 1 ? DeviceFrameOf(this) : std::nullopt) {
        const auto place = [ratio](int start, int extent, int inner, int before, int after) {
            const qreal frameStart =
                start * ratio + (extent * ratio - (inner * ratio + before + after)) / 2;
            return int(std::lround((std::max(frameStart, start * ratio) + before) / ratio));
        };
        setGeometry(QRect(
            QPoint(place(desktop.x(), desktop.width(), width(), device->left(), device->right()),
                   place(desktop.y(), desktop.height(), height(), device->top(), device->bottom())),
            size()));
        return;
    }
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
    // On a scaled screen the frame is known to the device pixel only now that it is drawn.
    const bool scaled = windowHandle() && windowHandle()->devicePixelRatio() != 1;
    if (frame != PlacedWithFrame_ || scaled) {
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
