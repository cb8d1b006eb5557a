// SPDX-License-Identifier: GPL-3.0-or-later
// The message-box watcher: a timer that looks for the active modal box.
#include "BoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

// The timer fires inside whatever event loop is running, including the box's own exec loop, so the
// code under test may stay blocked in the call that opened the box.
TBoxAnswerer::TBoxAnswerer(TAnswer answer) : Answer(std::move(answer)) {
    Poll.setInterval(5);
    QObject::connect(&Poll, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) {
            return;
        }
        // Marked before the answer runs, since an answer may leave the box open and the next look,
        // 5 ms later, would record it again.
        box->setProperty("answered", true);
        TBoxSeen seen{box->windowTitle(), box->text(), box->icon(), {}, {}, {}};
        for (QAbstractButton* button : box->buttons()) {
            seen.Buttons << button->text();
        }
        if (box->defaultButton()) {
            seen.DefaultButton = box->defaultButton()->text();
        }
        if (box->escapeButton()) {
            seen.EscapeButton = box->escapeButton()->text();
        }
        // Stored before the answer is called, so that the answer can read its own box as
        // Seen.back().
        Seen << seen;
        if (Answer) {
            Answer(*box);
        } else {
            QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        }
    });
    Poll.start();
}

// An exact caption wins wherever it stands: it replaces an accepting button found earlier, while
// an accepting button is taken only when nothing has been chosen yet.
TBoxAnswerer::TAnswer TBoxAnswerer::Press(const QString& caption) {
    return [caption](QMessageBox& box) {
        QAbstractButton* press = nullptr;
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == caption ||
                (!press && box.buttonRole(button) == QMessageBox::AcceptRole)) {
                press = button;
            }
        }
        if (press) {
            QTest::mouseClick(press, Qt::LeftButton);
        } else {
            box.done(0);
        }
    };
}

TBoxAnswerer::TAnswer TBoxAnswerer::PressReturn(std::function<void()> whileShown) {
    return [whileShown = std::move(whileShown)](QMessageBox& box) {
        if (whileShown) {
            whileShown();
        }
        // The key goes to the box itself, which passes Return on to its default button.
        QTest::keyClick(&box, Qt::Key_Return);
    };
}

QList<TBoxSeen> TBoxAnswerer::Errors() const {
    QList<TBoxSeen> errors;
    for (const TBoxSeen& box : Seen) {
        if (box.Icon == QMessageBox::Critical) {
            errors << box;
        }
    }
    return errors;
}
