// The box watcher: looks for an open message box whenever the event loop is idle,
// which is also while a box runs its own loop, and presses a button with the mouse.
#include "BoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

BoxWatcher::BoxWatcher(QString answer) : Answer_(std::move(answer)) {
    connect(&Timer_, &QTimer::timeout, this, &BoxWatcher::Look);
    Timer_.start(0);
}

std::vector<SeenBox> BoxWatcher::Errors() const {
    std::vector<SeenBox> errors;
    for (const SeenBox& box : Seen_) {
        if (box.Icon == QMessageBox::Critical) {
            errors.push_back(box);
        }
    }
    return errors;
}

void BoxWatcher::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        return;
    }
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}};
    QAbstractButton* press = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        seen.Buttons << button->text();
        if (button->text() == Answer_ ||
            (!press && box->buttonRole(button) == QMessageBox::AcceptRole)) {
            press = button;
        }
    }
    Seen_.push_back(seen);
    if (press) {
        QTest::mouseClick(press, Qt::LeftButton);
    } else {
        box->done(0);
    }
}
