// The window base: design size, colour, non-modal showing with centring at the first
// showing, closing as hiding, and the activation and close events.
#include "form.h"

#include "application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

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

void TForm::Show() {
    if (!ShownBefore_) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desktop = screen->availableGeometry();
            const int outerWidth = width() + FrameWidth;
            const int outerHeight = height() + FrameHeight;
            move(desktop.x() + (desktop.width() - outerWidth) / 2,
                 desktop.y() + (desktop.height() - outerHeight) / 2);
        }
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

bool TForm::event(QEvent* event) {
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
