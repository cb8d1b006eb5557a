// What the GUI tests share: the program as start-up builds it, in a fresh temporary
// working folder or one the test prepared (one league, the application object and the
// three windows), helpers that drive it by real key and mouse events, the one watcher
// that answers its message boxes, and the leagues the tests start from.
#pragma once

#include "Leagues.h"
#include "TemporaryFolder.h"

#include "application.h"
#include "qordeclar.h"
#include "startup.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TForm1;
class TForm2;
class TForm3;
class TStringGrid;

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

// A working folder that the caller owns, for a program that must not make its own.
struct TInFolder {
    QString Path;
};

class TProgram {
public:
    // `file`, when given, becomes "qordata.dat" before the start.
    explicit TProgram(const std::optional<QByteArray>& file = std::nullopt);
    // Runs in `folder.Path`, which the caller made and prepared, instead of a temporary one.
    explicit TProgram(const TInFolder& folder);
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;
    ~TProgram();

    // Shows the main window and waits for its first activation.
    bool Start();

    QString Folder() const { return Path; }
    QString DataPath() const;
    QByteArray FileBytes() const;
    void WriteFile(const QByteArray& bytes) const;

    // Waits until `form` is the active window.
    static bool WaitActive(QWidget* form);

    // Real input: a click in the middle of a grid cell, keys to the focused widget.
    static void ClickCell(TStringGrid* grid, int col, int row);
    static void Type(const QString& text);
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void Click(QWidget* widget);

    // Selects a player with the spinner's arrows, from the current one.
    void SpinTo(int player);

    qordeclar::TLeague League;
    // What StartProgram made, as for main; the four names below are its parts.
    TStartup Started;
    std::unique_ptr<TApplication>& Application = Started.Application;
    TForm1*& Form1 = Started.Form1;
    TForm2*& Form2 = Started.Form2;
    TForm3*& Form3 = Started.Form3;
    int Activations = 0; // runs of FormActivate

private:
    void Build();

    QString OldFolder;
    std::optional<TTemporaryFolder> Dir; // none when the caller gave the folder
    QString Path;
};

// A league image with results set from both sides, for fixtures.
QByteArray LeagueImage(const std::function<void(qordeclar::TLeagueRecord&)>& fill = {});
// Bram won all six games against Anna; Anna and Chantal drew the three games in which
// Anna had White. Everyone else is nameless and has played nothing.
QByteArray ThreePlayers();
// The bytes of a league record as the data file holds them.
QByteArray ImageBytes(const qordeclar::TLeagueRecord& record);

// Counts the saves of "qordata.dat" in a folder as they happen: each save puts a new
// file in place under that name.
class TSaveCounter {
public:
    explicit TSaveCounter(const QString& folder);
    ~TSaveCounter();
    int Count();

private:
    int Fd;
    int Watch;
    int Seen = 0;
};
