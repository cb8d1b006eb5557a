// SPDX-License-Identifier: GPL-3.0-or-later
// The one watcher of the program's message boxes: records each box as it appears and
// answers it, also while a test's click runs inside the box's own event loop.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// What a message box showed, and which button answered it.
struct TBoxSeen {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString DefaultButton;
    QString EscapeButton;
};

// Answers every message box of the program as it appears, also while a test's click
// runs inside the box's own event loop: records it, then runs `answer` on it (by default
// a click on its first button).
class TBoxAnswerer : public QObject {
public:
    using TAnswer = std::function<void(QMessageBox&)>;
    explicit TBoxAnswerer(TAnswer answer = {});

    // A mouse click on the button captioned `caption` where the box has one ("Ja",
    // "Nee"), else on its accepting button; a box without either is closed.
    static TAnswer Press(const QString& caption);
    // Runs `whileShown` while the box is on the screen, then closes it with a real press
    // of Return, as a user would.
    static TAnswer PressReturn(std::function<void()> whileShown = {});

    QList<TBoxSeen> Seen;
    // The boxes with a stop icon, which is the error box.
    QList<TBoxSeen> Errors() const;
    // The text of the first box, or an empty one when none came.
    QString FirstText() const { return Seen.isEmpty() ? QString() : Seen.front().Text; }

private:
    QTimer Poll;
    TAnswer Answer;
};
