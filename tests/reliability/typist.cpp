// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into velkor_typist only: velkor's own start-up (velkor.cpp) with this file, which
// plays the user of a real velkor process for the endings tests. Once the main window
// has been activated and shows the league, it types a name and a result with real key
// and mouse events, without saving, and writes "typed" to standard output. Then it takes
// commands on standard input, one a line:
//   close           the main window's close box
//   click BitBtn1   a click on "Berekenen" (BitBtn4: "Bewaar + stop")
//   press CAPTION   a click on the button CAPTION of the message box now open
//   windows         writes "windows " and the captions of the shown windows in the
//                   order of the alphabet, the active one marked with "*"
// Every message box is written out as it appears:
//   box critical|question TEXT|BUTTON,BUTTON|DEFAULT|ESCAPE
#include "Driving.h"
#include "programfixture.h"

#include "application.h"
#include "bitbtn.h"
#include "edit.h"
#include "form.h"
#include "qordeclar.h"
#include "qorunit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void Say(const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

TForm1* MainWindow() {
    TApplication* application = TApplication::Instance();
    return application ? dynamic_cast<TForm1*>(application->MainForm()) : nullptr;
}

class TTypist : public QObject {
public:
    TTypist() : QObject(QCoreApplication::instance()) {
        Poll.setInterval(10);
        connect(&Poll, &QTimer::timeout, this, &TTypist::Look);
        Poll.start();
        // Commands are read on the timer that watches for boxes, so that they reach a box
        // whatever loop shows it.
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    }

private:
    void Look() {
        TForm1* form = MainWindow();
        if (!Typed && form && form->isActiveWindow() && !QApplication::activeModalWidget() &&
            !form->Edit1->isReadOnly()) {
            Typed = true;
            TypeName(form, QStringLiteral("Ingrid"));
            // Player 2 won the first game in which he had White against player 1.
            TypeIntoCell(form->StringGrid1, 1, 2, QStringLiteral("3"));
            Say(QStringLiteral("typed"));
        }
        // A box before the league shows (a second velkor on a held league) takes its
        // "press" too.
        if (Typed || QApplication::activeModalWidget()) {
            ReadCommands();
        }
    }

    // Told of every box as it appears; the box stays open for a "press" command.
    void Report() {
        const TBoxSeen& box = Boxes.Seen.back();
        Say(QStringLiteral("box %1 %2|%3|%4|%5")
                .arg(box.Icon == QMessageBox::Critical ? "critical" : "question", box.Text,
                     box.Buttons.join(u','), box.DefaultButton, box.EscapeButton));
    }

    void ReadCommands() {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        Pending += QString::fromLocal8Bit(buffer, n);
        qsizetype end;
        while ((end = Pending.indexOf(u'\n')) >= 0) {
            const QString command = Pending.left(end);
            Pending.remove(0, end + 1);
            // Out of this look first: the command may open a box with a loop of its own.
            QTimer::singleShot(0, this, [this, command] { Run(command); });
        }
    }

    void Run(const QString& command) {
        TForm1* form = MainWindow();
        if (command == QLatin1String("close") && form) {
            form->windowHandle()->close();
        } else if (command.startsWith(QLatin1String("click ")) && form) {
            const struct {
                const char* Name;
                TBitBtn* TForm1::*Button;
            } buttons[] = {{"BitBtn1", &TForm1::BitBtn1}, {"BitBtn4", &TForm1::BitBtn4}};
            for (const auto& button : buttons) {
                if (command.mid(6) == QLatin1String(button.Name)) {
                    QTest::mouseClick(form->*button.Button, Qt::LeftButton);
                }
            }
        } else if (command == QLatin1String("windows")) {
            QStringList shown;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* shownForm = dynamic_cast<TForm*>(window);
                    shownForm && window->isVisible()) {
                    shown << QString(window->isActiveWindow() ? "*" : "") + shownForm->Caption();
                }
            }
            shown.sort();
            Say(QStringLiteral("windows ") + shown.join(u'|'));
        } else if (command.startsWith(QLatin1String("press "))) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>()) {
                if (button->text() == command.mid(6)) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    break;
                }
            }
        }
    }

    QTimer Poll;
    TBoxAnswerer Boxes{[this](QMessageBox&) { Report(); }};
    QString Pending;
    bool Typed = false;
};

void StartTypist() {
    new TTypist;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartTypist)
