// SPDX-License-Identifier: GPL-3.0-or-later
// The program fixture: the program as main starts it, in a fresh temporary working
// folder or one the test prepared (one league, the application object and the three
// windows), helpers that drive it by real key and mouse events, and a league record as
// the bytes of its file and back. With it come the leagues the tests start from
// (Leagues.h), the watcher that answers the program's message boxes and the counter of
// saves.
#pragma once

#include "BoxAnswerer.h"
#include "Leagues.h"
#include "SaveCounter.h"
#include "TemporaryFolder.h"

#include "application.h"
#include "qordeclar.h"
#include "startup.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class TForm1;
class TForm2;
class TForm3;
class TStringGrid;

// A working folder that the caller owns, for a program that must not make its own.
struct TInFolder {
    QString Path;
};

class TProgram {
public:
    // `file`, when given, becomes "qordata.dat" before the start.
    explicit TProgram(const std::optional<QByteArray>& file = std::nullopt);
    // `league` becomes "qordata.dat" before the start.
    explicit TProgram(const qordeclar::TLeagueRecord& league);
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
    // Opens the ranking window as the user does, "Berekenen" and then "Printen ranglijst",
    // and waits until it is the active window: the ranking just worked out, in Form3.
    bool ShowRanking();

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

// The bytes of a league record as the data file holds them.
QByteArray ImageBytes(const qordeclar::TLeagueRecord& record);
// The league record a data file's bytes hold: the first RecordSize of them, the rest of
// the record 0 where there are fewer.
qordeclar::TLeagueRecord RecordOf(const QByteArray& image);
